#include "SimWorkspace.h"

SimWorkspace::SimWorkspace()
    : self{QStringLiteral("io.voxlin.Voxlin"), 1000, QStringLiteral("Voxlin")},
      screens{QRectF(0, 0, 1920, 1080)},
      m_frontmost(RunningApplication{QStringLiteral("org.example.Editor"), 2000,
                                     QStringLiteral("Editor")}) {}

bool SimWorkspace::openSettingsPane(SettingsPane pane) {
    openedPanes.append(pane);
    return true;
}

void SimWorkspace::activate(const RunningApplication& application) {
    m_frontmost = application;
    if (application == self) {
        emit becameActive();
    } else {
        emit applicationActivated(application);
    }
}

bool SimWorkspace::isSelfFrontmost() const {
    return m_frontmost && *m_frontmost == self;
}
