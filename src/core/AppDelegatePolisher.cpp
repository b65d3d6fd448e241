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
    polisher.playSound = [self](const QString& name) {
        if (self) {
            self->playSound(name);
        }
    };
    polisher.isAllowed = [self] {
        return self && self->canPolish();
    };
    polisher.onPolished = [self](const QString& text) {
        if (self) {
            self->m_lastTranscript = text;
            self->m_parts.statusMenu.enableCopyLast();
        }
    };
    polisher.onFailure = [self](const Error& error) {
        if (self && error.is(Error::voxlinDomain, 401)) {
            self->refreshAndShowAccount();
        }
    };
    polisher.onFinished = [self] {
        if (self) {
            self->updateState();
        }
    };
    m_hotkey.onPolishStart = [self](bool promptMode) {
        if (!self || self->m_isRecording) {
            return false;
        }
        const bool started = self->m_parts.polisher.start(promptMode);
        self->updateState();
        return started;
    };
    m_hotkey.onPolishEnd = [self] {
        if (self) {
            self->m_parts.polisher.cancel();
            self->updateState();
        }
    };
}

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
