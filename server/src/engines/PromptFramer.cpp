/*
 * Decides whether cleaned text already reads as a request to an AI and, when it does not, puts a
 * fixed lead-in before it. The text is tokenised once. The first word is checked against a list of
 * imperative verbs, then the start against polite request openings, then the first sentence for a
 * closing question mark.
 */
#include "PromptFramer.h"

#include "TextTokens.h"

namespace {

using T = TextTokens;

bool isInstruction(const QString& w) {
    return T::oneOf(
        w, {u"write",    u"make",      u"create",    u"explain",    u"summarize", u"summarise",
            u"list",     u"give",      u"tell",      u"show",       u"draft",     u"fix",
            u"find",     u"translate", u"rewrite",   u"generate",   u"compare",   u"describe",
            u"suggest",  u"help",      u"add",       u"remove",     u"convert",   u"check",
            u"review",   u"plan",      u"outline",   u"design",     u"build",     u"implement",
            u"refactor", u"debug",     u"calculate", u"prepare",    u"answer",    u"analyze",
            u"analyse",  u"edit",      u"proofread", u"correct",    u"improve",   u"shorten",
            u"expand",   u"format",    u"sort",      u"brainstorm", u"recommend", u"teach",
            u"define",   u"research",  u"compose",   u"update",     u"turn",      u"change",
            u"imagine",  u"act",       u"pretend",   u"provide",    u"estimate",  u"identify",
            u"organize", u"organise",  u"simplify",  u"optimize",   u"optimise",  u"test",
            u"extract",  u"classify",  u"solve",     u"evaluate",   u"critique",  u"continue",
            u"complete", u"please",    u"let's",     u"draw",       u"name",      u"send"});
}

bool asksAlready(const QList<TextToken>& tokens) {
    for (const QStringView opening :
         {u"i want you to", u"i need you to", u"i'd like you to", u"i would like you to",
          u"can you", u"could you", u"would you", u"will you"}) {
        // Each opening is matched as a token sequence from the first token, so text beginning
        // "could you" is passed through unchanged.
        if (T::startsWith(tokens, 0, opening)) {
            return true;
        }
    }
    const qsizetype end = T::sentenceEnd(tokens, 0);
    // Only the first sentence's final token counts, so a question later in the text does not stop
    // the lead-in from being added.
    return tokens.at(end - 1).text == u"?";
}

}  // namespace

QString PromptFramer::frame(const QString& cleaned) {
    const QList<TextToken> tokens = TextTokens::split(cleaned);
    if (tokens.isEmpty()) {
        return {};
    }
    if (isInstruction(T::lowerWord(tokens, 0)) || asksAlready(tokens)) {
        // The cleaned text is returned exactly as given, with no lead-in and no changes.
        return cleaned;
    }
    // Example: "meeting notes from today" starts with no listed verb or opening and has no
    // question mark, so it becomes "Help me with the following: meeting notes from today".
    return QStringLiteral("Help me with the following: ") + cleaned;
}
