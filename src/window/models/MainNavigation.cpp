/*
 * Tracks the selected main section and which sections are on screen during a switch. go() selects
 * with animation and starts a handover coroutine: after insertDelay the new section joins the old
 * one on screen, and at handoverDuration only the new one stays. jump() cancels any handover and
 * shows the section at once. Each new handover cancels the token of the one before, so at most one
 * changes the on-screen list. A table maps each section to its raw name, title and icon, read in
 * both directions.
 */
#include "MainNavigation.h"

#include <QPointer>
#include <QVariantMap>
#include <array>

#include "platform/Clock.h"

namespace {

struct SectionInfo {
    MainSection section;
    const char* raw;
    const char* title;
    const char* icon;
};

constexpr std::array<SectionInfo, 6> sections{{
    {MainSection::home, "home", "Home", "house.fill"},
    {MainSection::dictation, "dictation", "Dictation", "mic.fill"},
    {MainSection::vocabulary, "vocabulary", "Vocabulary", "character.book.closed.fill"},
    {MainSection::writing, "writing", "AI writing", "wand.and.stars"},
    {MainSection::exceptions, "exceptions", "Apps & websites", "hand.raised.fill"},
    {MainSection::account, "account", "Account", "person.crop.circle.fill"},
}};

// A section missing from the table falls back to the first entry.
const SectionInfo& info(MainSection section) {
    for (const auto& entry : sections) {
        if (entry.section == section) {
            return entry;
        }
    }
    return sections.front();
}

}  // namespace

MainNavigation::MainNavigation(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

MainNavigation::~MainNavigation() {
    cancelHandover();
}

void MainNavigation::go(MainSection section) {
    // Going to the current section is ignored, leaving any running handover as it is.
    if (section == m_section) {
        return;
    }
    setSection(section, true);
    // The old handover is cancelled before the new token is stored, so its coroutine ends at its
    // next wake.
    cancelHandover();
    const CancelToken token;
    m_handover = token;
    handover(section, token);
}

void MainNavigation::jump(MainSection section) {
    cancelHandover();
    setSection(section, false);
    // The on-screen list becomes just this section, even when it was already selected.
    setOnScreen({section});
}

void MainNavigation::go(const QString& section) {
    // Unknown names are ignored.
    if (const auto value = fromRawValue(section)) {
        go(*value);
    }
}

void MainNavigation::jump(const QString& section) {
    if (const auto value = fromRawValue(section)) {
        jump(*value);
    }
}

QCoro::Task<> MainNavigation::handover(MainSection section, CancelToken token) {
    // The QPointer tells whether this object was destroyed while the coroutine slept.
    QPointer<MainNavigation> self(this);
    // A false result or a cancelled token ends the run without touching any state.
    const bool inserted = co_await m_clock.sleep(insertDelay, token);
    if (!self || !inserted || token.isCancelled()) {
        co_return;
    }
    // Going from home to dictation turns [home] into [home, dictation] here.
    if (!m_onScreen.contains(section)) {
        QList<MainSection> both = m_onScreen;
        both.append(section);
        setOnScreen(both);
    }
    // The second sleep covers only the rest, so the whole handover lasts handoverDuration from its
    // start.
    const bool removed = co_await m_clock.sleep(handoverDuration - insertDelay, token);
    if (!self || !removed || token.isCancelled()) {
        co_return;
    }
    m_handover.reset();
    setOnScreen({section});
}

void MainNavigation::setSection(MainSection section, bool animated) {
    // The same section with a different animated flag still emits, so the view learns the new
    // flag.
    if (section == m_section && animated == m_animated) {
        return;
    }
    m_section = section;
    m_animated = animated;
    emit sectionChanged();
}

void MainNavigation::setOnScreen(QList<MainSection> sections) {
    if (sections == m_onScreen) {
        return;
    }
    m_onScreen = std::move(sections);
    emit onScreenChanged();
}

void MainNavigation::cancelHandover() {
    // m_handover is cleared before cancelling, so cancel() sees no handover stored.
    if (auto token = std::exchange(m_handover, std::nullopt)) {
        token->cancel();
    }
}

QString MainNavigation::rawValue(MainSection section) {
    return QString::fromLatin1(info(section).raw);
}

std::optional<MainSection> MainNavigation::fromRawValue(const QString& raw) {
    for (const auto& entry : sections) {
        if (raw == QLatin1String(entry.raw)) {
            return entry.section;
        }
    }
    return std::nullopt;
}

QString MainNavigation::title(MainSection section) {
    return QString::fromUtf8(info(section).title);
}

QString MainNavigation::titleOf(const QString& section) {
    const auto value = fromRawValue(section);
    // An unknown name gives an empty title.
    return value ? title(*value) : QString();
}

QString MainNavigation::icon(MainSection section) {
    return QString::fromLatin1(info(section).icon);
}

QStringList MainNavigation::onScreenNames() const {
    QStringList names;
    for (MainSection section : m_onScreen) {
        names << rawValue(section);
    }
    return names;
}

QVariantList MainNavigation::sidebarSections() const {
    QVariantList list;
    for (const auto& entry : sections) {
        // The account section stays out of the sidebar; the other five follow in table order.
        if (entry.section == MainSection::account) {
            continue;
        }
        list << QVariantMap{{QStringLiteral("section"), QString::fromLatin1(entry.raw)},
                            {QStringLiteral("title"), QString::fromUtf8(entry.title)},
                            {QStringLiteral("icon"), QString::fromLatin1(entry.icon)}};
    }
    return list;
}
