/*
 * Gets a keyboard through the RemoteDesktop portal and posts key symbols on it. PortalAccess
 * probes and creates the session. sessionOpened starts the chain SelectDevices, Start, started,
 * and each step either passes on or calls fail(). On persistent versions the stored restore token
 * is sent with SelectDevices and replaced after Start. Once granted, postChord expands a chord
 * into key strokes for the focused application, and postKey sends each one as a
 * NotifyKeyboardKeysym call.
 */
#include "PortalRemoteKeyboard.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include "PortalRequest.h"
#include "PortalSession.h"
#include "PortalTokenStore.h"
#include "WaylandChordChoice.h"
#include "platform/Log.h"

namespace {

const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr uint keyboardDevice = 1;
constexpr uint persistUntilRevoked = 2;
// Restore tokens and persist_mode came with version 2 of the interface.
constexpr uint firstPersistentVersion = 2;

}  // namespace

PortalRemoteKeyboard::PortalRemoteKeyboard(QDBusConnection bus, PortalTokenStore& tokens,
                                           std::function<QString()> focusedAppId, QObject* parent)
    : QObject(parent),
      m_tokens(tokens),
      m_focusedAppId(std::move(focusedAppId)),
      m_bus(bus),
      m_access(new PortalAccess(
          std::move(bus), remoteDesktop,
          [](const QVariantMap& properties) {
              // Offered only when the portal's device-type bit mask includes the keyboard bit.
              return (properties.value(QStringLiteral("AvailableDeviceTypes")).toUInt() &
                      keyboardDevice) != 0;
          },
          this)) {
    connect(m_access, &PortalAccess::sessionOpened, this, &PortalRemoteKeyboard::selectDevices);
    connect(m_access, &PortalAccess::stateChanged, this, [this](State state) {
        emit stateChanged(state);
        // readyChanged fires only when readiness flips, on entering or leaving granted, not on
        // every state change.
        if (m_ready != isReady()) {
            m_ready = isReady();
            emit readyChanged(m_ready);
        }
    });
}

PortalRemoteKeyboard::~PortalRemoteKeyboard() = default;

bool PortalRemoteKeyboard::persists() const {
    // Before the probe the properties are empty, so the version reads 0 and nothing persists.
    return m_access->properties().value(QStringLiteral("version")).toUInt() >=
           firstPersistentVersion;
}

void PortalRemoteKeyboard::selectDevices() {
    QVariantMap options{{QStringLiteral("types"), keyboardDevice}};
    if (persists()) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        const QString token = m_tokens.load();
        // With no stored token the dialog is shown, and persist_mode still lets Start return a
        // token to save.
        if (!token.isEmpty()) {
            options.insert(QStringLiteral("restore_token"), token);
        }
    }
    connect(m_access->session().call(QStringLiteral("SelectDevices"), {}, options),
            &PortalRequest::answered, this, [this](uint response, const QVariantMap&) {
                if (response != PortalRequest::success) {
                    m_access->fail(response);
                    return;
                }
                start();
            });
}

void PortalRemoteKeyboard::start() {
    // No parent window: the dialog may come before any window of ours.
    connect(m_access->session().call(QStringLiteral("Start"), {QString()}, {}),
            &PortalRequest::answered, this, [this](uint response, const QVariantMap& results) {
                if (persists()) {
                    // The token we passed is spent whatever the answer; keep the next one.
                    m_tokens.save(results.value(QStringLiteral("restore_token")).toString());
                }
                if (response != PortalRequest::success) {
                    m_access->fail(response);
                    return;
                }
                started(results);
            });
}

void PortalRemoteKeyboard::started(const QVariantMap& results) {
    // A session whose devices lack the keyboard bit counts as a cancel, so the state becomes
    // refused.
    if (!(results.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
        qCInfo(logKeys) << "the remote desktop session came without the keyboard";
        m_access->fail(PortalRequest::cancelled);
        return;
    }
    m_access->grant();
}

bool PortalRemoteKeyboard::postChord(Chord chord) {
    if (!isReady()) {
        return false;
    }
    // Returns true once every stroke is queued; a stroke the portal rejects later is only logged.
    for (const auto& [keysym, down] : WaylandChordChoice::strokes(chord, m_focusedAppId())) {
        postKey(keysym, down);
    }
    return true;
}

bool PortalRemoteKeyboard::postKey(unsigned keysym, bool down) {
    if (!isReady()) {
        return false;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::desktopPath(),
                                       remoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
    // Arguments: session handle, empty options, the key symbol, then 1 for press or 0 for release.
    message << QVariant::fromValue(QDBusObjectPath(m_access->session().path())) << QVariantMap()
            << int(keysym) << uint(down ? 1 : 0);
    // One connection keeps the order of its messages: the keys need not wait for each other.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // Errors are only logged: the caller has already been told true.
        if (call->isError()) {
            qCWarning(logKeys).noquote()
                << "the desktop portal refused a key:" << call->error().name();
        }
    });
    return true;
}
