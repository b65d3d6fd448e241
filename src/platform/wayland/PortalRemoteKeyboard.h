#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "PortalAccess.h"
#include "platform/KeySynthesizer.h"

class PortalTokenStore;

// Posts paste and copy chords through the desktop portal's remote desktop session (GNOME and
// Plasma, which give ordinary clients no virtual keyboard). The user consents once in the
// desktop's dialog; where the portal can remember that (interface version 2 and later) the
// next start restores the consent without a dialog, through the token kept in the store.
// Everything is asynchronous: the dialog may stay open for as long as the user likes.
// Main thread.
class PortalRemoteKeyboard : public QObject, public KeySynthesizer {
    Q_OBJECT
public:
    /// granted: chords can be posted; absent: no portal, or it offers no keyboard; refused:
    /// the user said no, or took the keyboard out of the session.
    using State = PortalAccess::State;

    /// focusedAppId names the application that will receive the chord.
    PortalRemoteKeyboard(QDBusConnection bus, PortalTokenStore& tokens,
                         std::function<QString()> focusedAppId, QObject* parent = nullptr);
    ~PortalRemoteKeyboard() override;

    /// Learns whether the portal offers a remote keyboard: the state becomes absent or idle.
    void probe() { m_access->probe(); }
    /// Sets up a session, probing first when needed; the desktop asks the user unless a stored
    /// consent is restored. Does nothing while asking or ready.
    void requestAccess() { m_access->request(); }

    State state() const { return m_access->state(); }
    bool isReady() const { return state() == State::granted; }
    /// False while no session is started.
    bool postChord(Chord chord) override;
    /// Presses or releases the key of an xkb key symbol; false while no session is started.
    bool postKey(unsigned keysym, bool down);

signals:
    void stateChanged(PortalAccess::State state);
    void readyChanged(bool ready);

private:
    /// The portal can keep the consent (restore tokens).
    bool persists() const;
    void selectDevices();
    void start();
    void started(const QVariantMap& results);

    PortalTokenStore& m_tokens;
    std::function<QString()> m_focusedAppId;
    QDBusConnection m_bus;
    PortalAccess* m_access;
    bool m_ready = false;
};
