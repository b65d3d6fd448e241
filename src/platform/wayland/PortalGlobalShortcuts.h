#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "PortalAccess.h"
#include "PortalShortcut.h"

// The hold key through the desktop portal's global shortcuts (Plasma 5.27; not GNOME 43): one
// shortcut, "dictate", whose keys the user picks in the desktop's dialog. The desktop tells
// when it goes down and up, so a hold works as on X11: pressed() starts, released() stops.
// Main thread.
class PortalGlobalShortcuts : public QObject {
    Q_OBJECT
public:
    /// granted: pressed() and released() follow the shortcut; absent: no portal, or it offers
    /// no global shortcuts.
    using State = PortalAccess::State;

    static QString shortcutId() { return QStringLiteral("dictate"); }

    /// preferredTrigger: the keys we suggest, in the desktop-file shortcut syntax ("ALT+space").
    explicit PortalGlobalShortcuts(QDBusConnection bus,
                                   QString preferredTrigger = QStringLiteral("ALT+space"),
                                   QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    /// Learns whether the portal offers global shortcuts: the state becomes absent or idle.
    void probe() { m_access->probe(); }
    /// Binds the shortcut, probing first when needed. Does nothing while binding or bound.
    void bind() { m_access->request(); }

    State state() const { return m_access->state(); }
    /// Known to be offered (the caller falls back to another hold otherwise).
    bool isOffered() const { return state() != State::unknown && state() != State::absent; }
    /// The shortcut's keys as the desktop words them, for the set-up card; empty if unknown.
    QString trigger() const { return m_trigger; }

signals:
    void stateChanged(PortalAccess::State state);
    void triggerChanged(const QString& trigger);
    void pressed();
    void released();

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);
    void onShortcutsChanged(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts);

private:
    void bindShortcuts();
    void bound(uint response, const QVariantMap& results);
    void listShortcuts();
    void readTrigger(const QList<PortalShortcut>& shortcuts);
    bool isOurs(const QDBusObjectPath& session, const QString& id) const;
    void release();

    QString m_preferredTrigger;
    PortalAccess* m_access;
    bool m_held = false;
    QString m_trigger;
};
