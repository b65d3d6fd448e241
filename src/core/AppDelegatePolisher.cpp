// The wiring between the hotkey monitor and the selection polisher.
#include "AppDelegate.h"
#include "ports/MainWindowPort.h"
#include "ports/OverlayPort.h"
#include "ports/PolisherPort.h"
#include "ports/StatusMenuPort.h"
#include "service/AccountPort.h"

void AppDelegate::setUpPolisher() {
    QPointer<AppDelegate> self(this);
    auto& polisher = m_parts.polisher;
    connect(&polisher, &PolisherPort::soundWanted, this, &AppDelegate::playSound);
    // The guarded pointer makes this check return false once the delegate is gone. canPolish also
    // shows the sign-in message when it refuses.
    polisher.isAllowed = [self] {
        return self && self->canPolish();
    };
    // Polished text becomes the last transcript, so the menu's copy item works for it just as for
    // a dictation.
    connect(&polisher, &PolisherPort::polished, this, [this](const QString& text) {
        m_lastTranscript = text;
        m_parts.statusMenu.enableCopyLast();
    });
    connect(&polisher, &PolisherPort::failed, this, [this](const Error& error) {
        if (error.is(Error::voxlinDomain, 401)) {
            refreshAndShowAccount();
        }
    });
    connect(&polisher, &PolisherPort::finished, this, &AppDelegate::updateState);
    // Refuses while a recording runs, and startRecording refuses while the polisher runs, so the
    // two never overlap. The state is updated whether or not the start succeeded.
    m_hotkey.onPolishStart = [self](bool promptMode) {
        if (!self || self->m_isRecording) {
            return false;
        }
        const bool started = self->m_parts.polisher.start(promptMode);
        self->updateState();
        return started;
    };
    // Letting go of the hold cancels the polish in whatever stage it is in.
    connect(&m_hotkey, &HotkeyMonitor::polishHoldEnded, this, [this] {
        m_parts.polisher.cancel();
        updateState();
    });
}

// The account is reloaded before choosing a section: signed in opens the account section,
// otherwise home. The pointer is checked because the delegate may be gone after the await.
QCoro::Task<> AppDelegate::refreshAndShowAccount() {
    QPointer<AppDelegate> self(this);
    co_await m_parts.account.refresh();
    if (self) {
        m_parts.mainWindow.show(m_parts.account.isSignedIn() ? MainSection::account
                                                             : MainSection::home);
    }
}

bool AppDelegate::canPolish() {
    if (!m_parts.account.isSignedIn()) {
        m_parts.overlay.showMessage(QStringLiteral("Sign in to Voxlin to polish text"));
        m_parts.mainWindow.show(MainSection::home);
        return false;
    }
    return true;
}
