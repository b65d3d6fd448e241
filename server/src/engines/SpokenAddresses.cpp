#include "SpokenAddresses.h"

#include "TextTokens.h"

namespace {

using T = TextTokens;

// The endings a spoken address must have, so that "dot" in ordinary speech stays a word.
bool isTopLevel(const QString& w) {
    return T::oneOf(w, {u"com", u"org",  u"net", u"edu", u"gov", u"io",  u"co", u"uk", u"us",
                        u"de",  u"fr",   u"es",  u"it",  u"nl",  u"be",  u"ch", u"at", u"se",
                        u"no",  u"dk",   u"fi",  u"ie",  u"eu",  u"ca",  u"au", u"nz", u"jp",
                        u"in",  u"info", u"biz", u"me",  u"dev", u"app", u"ai", u"tv"});
}

bool isPart(const QList<TextToken>& tokens, qsizetype i) {
    const QString w = T::lowerWord(tokens, i);
    if (w.isEmpty() || T::oneOf(w, {u"dot", u"at", u"underscore", u"dash", u"hyphen"})) {
        return false;
    }
    for (const QChar c : w) {
        if (!c.isLetterOrNumber()) {
            return false;
        }
    }
    return true;
}

QString separator(const QString& w) {
    if (w == u"dot") {
        return QStringLiteral(".");
    }
    if (w == u"underscore") {
        return QStringLiteral("_");
    }
    if (w == u"dash" || w == u"hyphen") {
        return QStringLiteral("-");
    }
    return {};
}

// Words before "at" that make it a place ("look at example dot com"), not an address.
bool isPlace(const QString& w) {
    return T::oneOf(
        w, {u"look", u"looking", u"is",   u"are",    u"was",       u"were", u"me",   u"us",
            u"them", u"him",     u"her",  u"it",     u"you",       u"be",   u"here", u"there",
            u"site", u"website", u"page", u"online", u"available", u"live", u"up"});
}

// A domain from index: part (dot part)+ ending with a known ending. Returns its end, or
// from when there is none.
qsizetype domainEnd(const QList<TextToken>& tokens, qsizetype from, QString& domain) {
    if (!isPart(tokens, from)) {
        return from;
    }
    QString text = T::lowerWord(tokens, from);
    qsizetype end = from;
    qsizetype i = from + 1;
    while (i + 1 < tokens.size() && !separator(T::lowerWord(tokens, i)).isEmpty() &&
           isPart(tokens, i + 1)) {
        text += separator(T::lowerWord(tokens, i)) + T::lowerWord(tokens, i + 1);
        if (T::lowerWord(tokens, i) == u"dot" && isTopLevel(T::lowerWord(tokens, i + 1))) {
            end = i + 2;
            domain = text;
        }
        i += 2;
    }
    return end;
}

// The start of the local part that ends just before index ("john dot smith" before "at").
qsizetype localStart(const QList<TextToken>& tokens, qsizetype index) {
    qsizetype start = index - 1;
    while (start >= 2 && !separator(T::lowerWord(tokens, start - 1)).isEmpty() &&
           isPart(tokens, start - 2)) {
        start -= 2;
    }
    return start;
}

QString localText(const QList<TextToken>& tokens, qsizetype from, qsizetype to) {
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        const QString w = T::lowerWord(tokens, i);
        const QString sep = separator(w);
        text += sep.isEmpty() ? w : sep;
    }
    return text;
}

}  // namespace

void SpokenAddresses::apply(QList<TextToken>& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QString domain;
        if (T::lowerWord(tokens, i) == u"at" && i > 0 && isPart(tokens, i - 1) &&
            !isPlace(T::lowerWord(tokens, i - 1))) {
            const qsizetype end = domainEnd(tokens, i + 1, domain);
            if (end > i + 1) {
                const qsizetype start = localStart(tokens, i);
                T::replace(tokens, start, end, localText(tokens, start, i) + u'@' + domain);
                i = start;
                continue;
            }
        }
        if (const qsizetype end = domainEnd(tokens, i, domain); end > i) {
            T::replace(tokens, i, end, domain);
        }
    }
}
