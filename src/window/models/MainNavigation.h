#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "core/MainSection.h"
#include "platform/CancelToken.h"

class Clock;

// The selected section of the main window and the pages composed in its detail area: one,
// or two while a handover from the old page to the new one runs. Sections reach the views
// as their raw values ("home", "dictation", …).
class MainNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString section READ sectionName NOTIFY sectionChanged)
    Q_PROPERTY(QStringList onScreen READ onScreenNames NOTIFY onScreenChanged)
    /// True when the last change of section came from go(), so the views animate it.
    Q_PROPERTY(bool animated READ animated NOTIFY sectionChanged)
    /// The sidebar's entries in order: {section, title, icon}; the account has none.
    Q_PROPERTY(QVariantList sidebarSections READ sidebarSections CONSTANT)

public:
    /// Old page leaves at once; the new one enters after this.
    static constexpr double insertDelay = 0.07;
    /// The old page is gone this long after the change.
    static constexpr double handoverDuration = 0.2;

    explicit MainNavigation(Clock& clock, QObject* parent = nullptr);
    ~MainNavigation() override;

    MainSection section() const { return m_section; }
    QList<MainSection> onScreen() const { return m_onScreen; }
    bool animated() const { return m_animated; }
    /// True while a handover task is pending.
    bool isHandingOver() const { return m_handover.has_value(); }

    /// Changes the section with a handover; nothing when it is already selected.
    void go(MainSection section);
    /// Changes the section at once, ending any handover.
    void jump(MainSection section);
    Q_INVOKABLE void go(const QString& section);
    Q_INVOKABLE void jump(const QString& section);

    /// The title of a section given by its raw value, for the views.
    Q_INVOKABLE static QString titleOf(const QString& section);

    static QString rawValue(MainSection section);
    static std::optional<MainSection> fromRawValue(const QString& raw);
    static QString title(MainSection section);
    /// The symbol name of the section's icon.
    static QString icon(MainSection section);

    QString sectionName() const { return rawValue(m_section); }
    QStringList onScreenNames() const;
    QVariantList sidebarSections() const;

signals:
    void sectionChanged();
    void onScreenChanged();

private:
    QCoro::Task<> handover(MainSection section, CancelToken token);
    void setSection(MainSection section, bool animated);
    void setOnScreen(QList<MainSection> sections);
    void cancelHandover();

    Clock& m_clock;
    MainSection m_section = MainSection::home;
    QList<MainSection> m_onScreen{MainSection::home};
    bool m_animated = false;
    std::optional<CancelToken> m_handover;
};
