#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "platform/InputEvent.h"

class KeystrokeTap;

// Keeps the keys typed during a recording away from the focused application and collects
// the text they would have typed, to be typed back ahead of the dictation. Shortcuts with
// Ctrl or Super are played on to the application; Esc cancels; the desktop's own Alt
// shortcuts end the catching and go on to the desktop. Main thread only.
class KeystrokeCatcher : public QObject {
    Q_OBJECT
public:
    explicit KeystrokeCatcher(KeystrokeTap& tap, QObject* parent = nullptr);

    /// Creates the key tap, disabled, unless it exists; logs when the desktop refuses it.
    void install();
    /// True once the tap exists.
    bool isInstalled() const;
    /// Starts catching with an empty buffer; without a tap nothing is caught.
    void start();
    /// Stops catching and hands over what the caught keys typed.
    QString stop();

    /// True while catching.
    bool isActive() const { return m_active; }

signals:
    /// Esc was caught.
    void escapePressed();
    /// A desktop shortcut (Alt+Tab...) was pressed: catching has stopped and the key went on
    /// to the desktop.
    void desktopShortcutPressed();

private:
    bool handle(const InputEvent& event);
    bool handleKeyDown(const InputEvent& event);
    void appendCharacters(const QString& characters);
    void deleteLastCharacter();

    KeystrokeTap& m_tap;
    bool m_active = false;
    QString m_buffer;
    // Keys whose key-down was swallowed and whose key-up is still to come.
    QSet<int> m_heldKeys;
};
