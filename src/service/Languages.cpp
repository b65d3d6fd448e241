/*
 * Builds the offered spoken languages once: each ISO 639-1 code from a fixed table takes the name
 * Qt's locale data gives it, falling back to the table's English name, and the list is sorted by
 * that name. all() keeps the result in a function-local static, so build() runs on first use only.
 */
#include "Languages.h"

#include <QLocale>
#include <algorithm>

namespace {

// The offered codes in their stored order, with the English name that serves only when the
// locale data does not know the code.
struct Entry {
    const char* code;
    const char* name;
};

constexpr Entry entries[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"hy", "Armenian"},  {"az", "Azerbaijani"},
    {"be", "Belarusian"},    {"bn", "Bangla"},     {"bs", "Bosnian"},   {"bg", "Bulgarian"},
    {"ca", "Catalan"},       {"zh", "Chinese"},    {"hr", "Croatian"},  {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},      {"en", "English"},   {"et", "Estonian"},
    {"fi", "Finnish"},       {"fr", "French"},     {"gl", "Galician"},  {"ka", "Georgian"},
    {"de", "German"},        {"el", "Greek"},      {"gu", "Gujarati"},  {"he", "Hebrew"},
    {"hi", "Hindi"},         {"hu", "Hungarian"},  {"is", "Icelandic"}, {"id", "Indonesian"},
    {"ga", "Irish"},         {"it", "Italian"},    {"ja", "Japanese"},  {"kn", "Kannada"},
    {"kk", "Kazakh"},        {"ko", "Korean"},     {"lv", "Latvian"},   {"lt", "Lithuanian"},
    {"lb", "Luxembourgish"}, {"mk", "Macedonian"}, {"ms", "Malay"},     {"ml", "Malayalam"},
    {"mt", "Maltese"},       {"mr", "Marathi"},    {"mn", "Mongolian"}, {"ne", "Nepali"},
    {"no", "Norwegian"},     {"fa", "Persian"},    {"pl", "Polish"},    {"pt", "Portuguese"},
    {"pa", "Punjabi"},       {"ro", "Romanian"},   {"ru", "Russian"},   {"sr", "Serbian"},
    {"sk", "Slovak"},        {"sl", "Slovenian"},  {"es", "Spanish"},   {"sw", "Swahili"},
    {"sv", "Swedish"},       {"tl", "Tagalog"},    {"ta", "Tamil"},     {"te", "Telugu"},
    {"th", "Thai"},          {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"ur", "Urdu"},
    {"uz", "Uzbek"},         {"vi", "Vietnamese"}, {"cy", "Welsh"},
};
// Adding or removing an entry without updating this count stops the build.
static_assert(std::size(entries) == 67);

QList<Languages::Language> build() {
    QList<Languages::Language> list;
    list.reserve(std::size(entries));
    for (const Entry& entry : entries) {
        const QString code = QString::fromLatin1(entry.code);
        // A code Qt does not recognise yields AnyLanguage.
        const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::ISO639Part1);
        // languageToString gives Qt's English name, e.g. "de" gives German; the table's name
        // serves only for AnyLanguage.
        const QString name = language == QLocale::AnyLanguage ? QString::fromLatin1(entry.name)
                                                              : QLocale::languageToString(language);
        list.append({code, name});
    }
    // A plain comparison of the texts, not the user's collation.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    return list;
}

}  // namespace

const QList<Languages::Language>& Languages::all() {
    // Initialisation of a function-local static runs once even with concurrent first callers, and
    // the reference stays valid for the program's life.
    static const QList<Language> languages = build();
    return languages;
}
