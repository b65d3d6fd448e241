#pragma once

#include "SimAccessibility.h"
#include "SimAudioInput.h"
#include "SimBundleInfo.h"
#include "SimClock.h"
#include "SimEventMonitor.h"
#include "SimKeySynthesizer.h"
#include "SimKeystrokeTap.h"
#include "SimLoginItem.h"
#include "SimNetworkPath.h"
#include "SimPasteboard.h"
#include "SimPaths.h"
#include "SimProcessLauncher.h"
#include "SimSoundPlayer.h"
#include "SimUserNotifications.h"
#include "SimWindowList.h"
#include "SimWorkspace.h"
#include "platform/Platform.h"
#include "platform/Timer.h"

#include <memory>
#include <vector>

// A complete, deterministic desktop for tests: the test drives the keyboard, mouse and time,
// and reads back what would have happened. The focused application is a text field that
// takes typed characters and pasted text, and copies its selection on the copy chord.
class SimDesktop {
public:
    SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    /// Every service as the program sees it.
    Platform platform();

    // Keyboard and mouse, delivered in the order a real desktop does.
    /// Sets the modifier state, sending one flags-changed event.
    void setModifiers(std::uint64_t flags);
    /// Adds modifier bits to the held set.
    void press(std::uint64_t flag) { setModifiers(m_flags | flag); }
    /// Removes modifier bits from the held set.
    void release(std::uint64_t flag) { setModifiers(m_flags & ~flag); }
    /// A key goes down with the current modifiers; the tap sees it first.
    void keyDown(int keyCode, const QString& characters = {}, bool autoRepeat = false);
    /// A key goes up.
    void keyUp(int keyCode, const QString& characters = {});
    /// A key pressed and released.
    void tapKey(int keyCode, const QString& characters = {});
    /// Types each character as its own key.
    void typeText(const QString& text);
    void mouseDown(InputEventType type = InputEventType::LeftMouseDown);
    void scroll(MomentumPhase phase = MomentumPhase::None);
    /// Moves virtual time forward.
    void advance(double seconds) { clock.advance(seconds); }

    SimClock clock;
    SimEventMonitor events;
    SimKeystrokeTap tap;
    SimKeySynthesizer keys;
    SimPasteboard pasteboard;
    SimAccessibility accessibility;
    SimAudioInput audio;
    SimWorkspace workspace;
    SimSoundPlayer sounds;
    SimUserNotifications notifications;
    SimNetworkPath network;
    SimLoginItem loginItem;
    SimProcessLauncher processes;
    SimBundleInfo bundle;
    SimPaths paths;
    /// The windows on screen, which the access guide follows.
    SimWindowList windows;

    /// What the focused text field holds: typed characters and pasted text.
    QString focusedText;
    /// Seconds the focused application takes to read the clipboard after a paste chord (a
    /// remote desktop window, a busy editor); it reads at once by default.
    double pasteReadDelay = 0;
    /// The focused field's selection, copied by the copy chord. When it is part of
    /// focusedText a paste replaces it (its first occurrence) and the selection collapses.
    QString selectedText;
    /// When false the focused application ignores the copy chord.
    bool copyWorks = true;
    /// The window manager's shortcuts, as modifier flags and key: pressed while the keyboard
    /// is not caught, they act (and are written to shortcutsActed) instead of reaching the
    /// field; an active catch pre-empts them, as an active grab does a passive one.
    QList<QPair<std::uint64_t, int>> desktopShortcuts{{ModifierFlag::Alt, KeyCode::Tab}};
    QList<QPair<std::uint64_t, int>> shortcutsActed;

private:
    void route(const InputEvent& event);
    /// True when the enabled tap took the key.
    bool caughtByTap(const InputEvent& event);
    void onChord(KeySynthesizer::Chord chord);
    /// A key that reached the focused application with the current modifiers.
    void deliverToField(const InputEvent& event);
    void paste(const QString& text);

    std::uint64_t m_flags = 0;
    std::vector<std::unique_ptr<Timer>> m_slowPastes;
};
