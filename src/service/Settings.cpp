/*
 * Reads and writes the user's preferences through the UserDefaults store on every call, falling
 * back to fixed defaults when a value is absent or has the wrong type. The lists are stored as
 * single strings joined by line feeds. The vocabulary text under "keywords" is parsed two ways:
 * strictly by keywords() for transcription, and leniently by vocabulary() for display and sync.
 * synced() collects the stored values into a SettingsSynced record, and setSynced() writes back
 * only the fields that record holds.
 */
#include "Settings.h"

#include <QSet>

#include "Graphemes.h"
#include "UserDefaults.h"

namespace {

const QString standardModel = QStringLiteral("standard");
const QString extendedModel = QStringLiteral("extended");

// Horizontal white space: the space separators (Unicode Zs) and the tab; never a line break.
bool isHorizontalSpace(QChar c) {
    // Line feed and carriage return are not in the space category, so trimming never removes them;
    // a no-break space is in it and is trimmed.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The vocabulary is split at commas and line feeds only; a carriage return stays in the piece.
QStringList vocabularyPieces(const QString& text) {
    // Because the loop runs up to i == size, the last piece is always emitted: "a,b\nc" gives "a",
    // "b", "c", "a,," gives "a", "", "", and empty text gives one empty piece.
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('\n')) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

qsizetype wordCount(const QString& text) {
    // Only the plain space separates words here, so "New  York" counts 2 and a tab does not split
    // a word.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

// Adds the entry unless an entry differing only in case came before it.
bool appendUnlessRepeated(QStringList& list, QSet<QString>& seen, const QString& entry) {
    // Lower-casing is the case rule, and the first spelling seen is the one kept: "API" then "api"
    // keeps "API".
    const QString folded = entry.toLower();
    if (seen.contains(folded)) {
        return false;
    }
    seen.insert(folded);
    list.append(entry);
    return true;
}

QStringList lines(const std::optional<QString>& text) {
    // Empty lines are dropped and an absent value gives an empty list; carriage returns are kept
    // inside entries.
    return text.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool covers(const QString& domain, const QString& host) {
    // The match is exact and case-sensitive. "example.com" covers "example.com" and
    // "a.example.com" but not "badexample.com", because the character before the suffix must be a
    // dot.
    return host == domain || (host.size() > domain.size() && host.endsWith(domain) &&
                              host.at(host.size() - domain.size() - 1) == QLatin1Char('.'));
}

QString normalisedModel(const std::optional<QString>& model) {
    // Anything other than exactly "extended", including absent or a different case, becomes
    // "standard".
    return model == extendedModel ? extendedModel : standardModel;
}

// A stored Boolean, or a number 0 or 1; anything else, or nothing, reads as true.
bool boolDefaultingToTrue(const UserDefaults& defaults, const QString& key) {
    // A stored 0 reads false, 1 reads true, and 2, a string or a missing key all read true.
    const QJsonValue value = defaults.object(key);
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == 0 || number == 1) {
            return number == 1;
        }
    }
    return true;
}

}  // namespace

double Settings::holdDelay() const {
    const QJsonValue value = m_defaults.object(SettingsKey::holdDelay);
    // A numeric string or any other non-number falls back to 0.3 rather than being converted.
    return value.isDouble() ? value.toDouble() : 0.3;
}

bool Settings::playSounds() const {
    return boolDefaultingToTrue(m_defaults, SettingsKey::playSounds);
}

bool Settings::cleanupEnabled() const {
    return boolDefaultingToTrue(m_defaults, SettingsKey::cleanupEnabled);
}

bool Settings::polishSelectionEnabled() const {
    return boolDefaultingToTrue(m_defaults, SettingsKey::polishSelectionEnabled);
}

bool Settings::shiftTogglesPromptMode() const {
    return m_defaults.boolValue(SettingsKey::shiftTogglesPromptMode);
}

QString Settings::cleanupModel() const {
    return normalisedModel(m_defaults.string(SettingsKey::cleanupModel));
}

void Settings::setCleanupModel(const QString& model) {
    m_defaults.setValue(SettingsKey::cleanupModel, normalisedModel(model));
}

QString Settings::languageCode() const {
    return m_defaults.string(SettingsKey::languageCode).value_or(QString());
}

QStringList Settings::keywords() const {
    // These characters are removed anywhere in a piece, before trimming, so "[Qt]" becomes "Qt".
    static const QString removed = QStringLiteral("<>{}[]\\");
    QStringList result;
    QSet<QString> seen;
    for (QString piece :
         vocabularyPieces(m_defaults.string(SettingsKey::keywords).value_or(QString()))) {
        piece.removeIf([](QChar c) { return removed.contains(c); });
        piece = trimmedHorizontally(piece);
        // Oversized pieces are skipped, not truncated. Filtering happens before the repeat check,
        // so a rejected piece never blocks a later, acceptable one.
        if (piece.isEmpty() || Graphemes::count(piece) >= 50 || wordCount(piece) > 5) {
            continue;
        }
        // The cap counts accepted entries only; a repeat returns false and never triggers the
        // break.
        if (appendUnlessRepeated(result, seen, piece) && result.size() == 100) {
            break;
        }
    }
    return result;
}

QStringList Settings::vocabulary(const QString& text) {
    QStringList result;
    QSet<QString> seen;
    // No character removal, size limit or cap applies here, so the synchronised vocabulary can
    // hold entries that keywords() drops.
    for (const QString& piece : vocabularyPieces(text)) {
        const QString entry = trimmedHorizontally(piece);
        if (!entry.isEmpty()) {
            appendUnlessRepeated(result, seen, entry);
        }
    }
    return result;
}

QStringList Settings::disabledApps() const {
    return lines(m_defaults.string(SettingsKey::disabledApps));
}

QStringList Settings::disabledSites() const {
    return lines(m_defaults.string(SettingsKey::disabledSites));
}

bool Settings::isDisabled(const std::optional<QString>& host) const {
    if (!host) {
        return false;
    }
    const QStringList sites = disabledSites();
    return std::any_of(sites.begin(), sites.end(),
                       [&](const QString& domain) { return covers(domain, *host); });
}

void Settings::setDisabledApp(bool disabled, const QString& bundleID) {
    QStringList apps = disabledApps();
    // Removing before appending moves an existing id to the end and keeps at most one copy;
    // enabling only removes it.
    apps.removeAll(bundleID);
    if (disabled) {
        apps.append(bundleID);
    }
    m_defaults.setValue(SettingsKey::disabledApps, apps.join(QLatin1Char('\n')));
}

void Settings::setDisabledSite(bool disabled, const QString& host) {
    QStringList sites = disabledSites();
    if (disabled) {
        // Disabling stores the exact host once. Enabling removes every stored domain that covers
        // the host, so enabling "a.example.com" also removes "example.com".
        sites.removeAll(host);
        sites.append(host);
    } else {
        sites.removeIf([&](const QString& domain) { return covers(domain, host); });
    }
    m_defaults.setValue(SettingsKey::disabledSites, sites.join(QLatin1Char('\n')));
}

Settings::Synced Settings::synced() const {
    // holdDelay, the Booleans, the model and the three lists are always present here, filled in
    // with their defaults. languageCode is absent when nothing is stored.
    Synced record;
    record.holdDelay = holdDelay();
    record.languageCode = m_defaults.string(SettingsKey::languageCode);
    record.playSounds = playSounds();
    record.cleanupEnabled = cleanupEnabled();
    record.cleanupModel = cleanupModel();
    record.shiftTogglesPromptMode = shiftTogglesPromptMode();
    record.vocabulary = vocabulary(m_defaults.string(SettingsKey::keywords).value_or(QString()));
    record.disabledApps = disabledApps();
    record.disabledSites = disabledSites();
    return record;
}

void Settings::setSynced(const Synced& record) {
    // An absent field leaves its stored value untouched, so this can never erase a key.
    const auto joined = [](const QStringList& list) {
        return list.join(QLatin1Char('\n'));
    };
    if (record.holdDelay) {
        m_defaults.setValue(SettingsKey::holdDelay, *record.holdDelay);
    }
    if (record.languageCode) {
        m_defaults.setValue(SettingsKey::languageCode, *record.languageCode);
    }
    if (record.playSounds) {
        m_defaults.setValue(SettingsKey::playSounds, *record.playSounds);
    }
    if (record.cleanupEnabled) {
        m_defaults.setValue(SettingsKey::cleanupEnabled, *record.cleanupEnabled);
    }
    if (record.cleanupModel) {
        // This goes through setCleanupModel so the stored model is normalised like a local write.
        setCleanupModel(*record.cleanupModel);
    }
    if (record.shiftTogglesPromptMode) {
        m_defaults.setValue(SettingsKey::shiftTogglesPromptMode, *record.shiftTogglesPromptMode);
    }
    if (record.vocabulary) {
        m_defaults.setValue(SettingsKey::keywords, joined(*record.vocabulary));
    }
    if (record.disabledApps) {
        m_defaults.setValue(SettingsKey::disabledApps, joined(*record.disabledApps));
    }
    if (record.disabledSites) {
        m_defaults.setValue(SettingsKey::disabledSites, joined(*record.disabledSites));
    }
}

QString Settings::trimmedHorizontally(const QString& text) {
    // Example: "\t word \n " loses the tab, the space before "word" and the final space. It then
    // stops at the line feed, giving "word \n".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isHorizontalSpace(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}
