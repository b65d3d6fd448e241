/*
 * Edits the vocabulary stored under the keywords key. add() splits the draft into cleaned
 * candidates, rejects the whole draft on one too-long entry, skips case-insensitive duplicates and
 * stops at the entry limit. It then writes the list back joined by line breaks. Any change to that
 * key re-notifies the list, which is parsed from the store on every read. Entries just added stay
 * marked for 1 s.
 */
#include "VocabularyPageModel.h"

#include <QSet>

#include "platform/Clock.h"
#include "service/Graphemes.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

// Characters that could read as markup to the transcription service.
const QString removedCharacters = QStringLiteral("<>{}[]\\");
// Starts with the closing quote that matches the opening one add() puts before the quoted entry.
const QString tooLongEnd =
    QStringLiteral("” is too long. Keep entries to 5 words and under 50 characters.");
const QString fullMessage =
    QStringLiteral("Your vocabulary is full. Remove a word to add another.");
const QString alreadyOne = QStringLiteral("That's already in your vocabulary.");
const QString alreadySeveral = QStringLiteral("Those are already in your vocabulary.");
constexpr int quotedCharacters = 30;
constexpr double justAddedLifetime = 1.0;

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The draft's pieces, cleaned, in order; a pasted "\r\n" only leaves an empty piece between.
QStringList candidates(const QString& draft) {
    QStringList result;
    qsizetype start = 0;
    // i runs one past the end so the last piece is cut too; commas, \n and \r all split. For
    // example, "cat, [dog]\r\nfox" gives cat, dog, an empty piece that is dropped, and fox.
    for (qsizetype i = 0; i <= draft.size(); ++i) {
        if (i < draft.size() && draft.at(i) != QLatin1Char(',') && !isLineBreak(draft.at(i))) {
            continue;
        }
        QString piece = draft.mid(start, i - start);
        piece.removeIf([](QChar c) { return removedCharacters.contains(c); });
        piece = Settings::trimmedHorizontally(piece);
        if (!piece.isEmpty()) {
            result.append(piece);
        }
        start = i + 1;
    }
    return result;
}

// An entry is too long above 49 graphemes or above 5 words. Words split only on spaces, skipping
// empty parts, so "a  b" counts 2.
bool isTooLong(const QString& entry) {
    return Graphemes::count(entry) > VocabularyPageModel::maximumCharacters ||
           entry.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >
               VocabularyPageModel::maximumWords;
}

}  // namespace

VocabularyPageModel::VocabularyPageModel(Settings& settings, Clock& clock, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(clock) {
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKey::keywords) {
            emit entriesChanged();
        }
    });
}

VocabularyPageModel::~VocabularyPageModel() = default;

QString VocabularyPageModel::keywordsText() const {
    return m_settings.defaults().string(SettingsKey::keywords).value_or(QString());
}

QStringList VocabularyPageModel::entries() const {
    return Settings::vocabulary(keywordsText());
}

void VocabularyPageModel::setDraft(const QString& draft) {
    if (draft == m_draft) {
        return;
    }
    m_draft = draft;
    emit draftChanged();
    // An empty draft, as after an add, keeps the message shown.
    if (!draft.isEmpty()) {
        setProblem({});
    }
}

bool VocabularyPageModel::canAdd() const {
    // A draft of only commas or removed characters passes this check, yet add() finds no candidate
    // and returns unchanged.
    return std::any_of(m_draft.begin(), m_draft.end(),
                       [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

void VocabularyPageModel::add() {
    const QStringList pieces = candidates(m_draft);
    if (pieces.isEmpty()) {
        return;
    }
    setProblem({});
    QStringList current = entries();
    const qsizetype originalCount = current.size();
    QSet<QString> seen;
    // Lower-case keys make duplicates case-insensitive: a stored "Qt" blocks "qt".
    for (const QString& entry : current) {
        seen.insert(entry.toLower());
    }
    QStringList added;
    for (const QString& candidate : pieces) {
        if (isTooLong(candidate)) {
            // Nothing of this draft is kept, not even the entries before this one.
            setProblem(QStringLiteral("“") + Graphemes::leading(candidate, quotedCharacters) +
                       tooLongEnd);
            return;
        }
        // This is checked before duplicates. At 99 entries the draft "a, b" adds a, then b sets
        // the full message, and a is still saved below.
        if (current.size() >= maximumEntries) {
            setProblem(fullMessage);
            break;
        }
        const QString folded = candidate.toLower();
        if (seen.contains(folded)) {
            continue;
        }
        current.append(candidate);
        seen.insert(folded);
        added.append(candidate);
    }
    // When nothing is new, a message already set (the full one) stays. Otherwise it says the
    // entries exist, singular when the draft held one piece.
    if (current.size() <= originalCount) {
        if (m_problem.isEmpty()) {
            setProblem(pieces.size() == 1 ? alreadyOne : alreadySeveral);
        }
        return;
    }
    setJustAdded(added);
    m_settings.defaults().setValue(SettingsKey::keywords, current.join(QLatin1Char('\n')));
    setDraft({});
    emit focusEntryField();
    // Timers no longer valid are dropped before a new one is added, so finished clearers do not
    // pile up.
    std::erase_if(m_clearers, [](const auto& timer) { return !timer->isValid(); });
    m_clearers.push_back(m_clock.singleShot(justAddedLifetime, this, [this] { setJustAdded({}); }));
}

void VocabularyPageModel::remove(const QString& word) {
    // removeAll matches exactly, case included; the store is rewritten from the parsed list joined
    // by line breaks.
    QStringList rest = entries();
    rest.removeAll(word);
    m_settings.defaults().setValue(SettingsKey::keywords, rest.join(QLatin1Char('\n')));
    setProblem({});
}

double VocabularyPageModel::chipDelay(const QString& word) const {
    const qsizetype place = m_justAdded.indexOf(word);
    // With justAdded [a, b, c], c waits 0.1 s; words not marked wait 0.
    return place < 0 ? 0.0 : 0.05 * static_cast<double>(place);
}

void VocabularyPageModel::appear() {
    setDraft({});
    setProblem({});
}

void VocabularyPageModel::setProblem(const QString& problem) {
    if (problem == m_problem) {
        return;
    }
    m_problem = problem;
    emit problemChanged();
}

void VocabularyPageModel::setJustAdded(const QStringList& words) {
    if (words == m_justAdded) {
        return;
    }
    m_justAdded = words;
    emit justAddedChanged();
}
