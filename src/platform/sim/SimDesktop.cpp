#include "SimDesktop.h"

SimDesktop::SimDesktop() {
    keys.onPosted = [this](KeySynthesizer::Chord chord) {
        onChord(chord);
    };
    tap.onPassed = [this](InputEvent event) {
        event.sourceUserData = KeyEventMarker::value;  // played again by us
        deliverToField(event);
    };
}

Platform SimDesktop::platform() {
    return Platform{clock,         events,    tap,       keys,   pasteboard,
                    accessibility, audio,     workspace, sounds, notifications,
                    network,       loginItem, processes, bundle, paths};
}

void SimDesktop::setModifiers(std::uint64_t flags) {
    m_flags = flags;
    InputEvent event;
    event.type = InputEventType::FlagsChanged;
    event.modifierFlags = flags;
    route(event);
}

void SimDesktop::keyDown(int keyCode, const QString& characters, bool autoRepeat) {
    InputEvent event;
    event.type = InputEventType::KeyDown;
    event.keyCode = keyCode;
    event.modifierFlags = m_flags;
    event.characters = characters;
    event.isAutoRepeat = autoRepeat;
    if (caughtByTap(event)) {
        return;
    }
    deliverToField(event);
}

bool SimDesktop::caughtByTap(const InputEvent& event) {
    // An enabled tap takes every key, as an active grab does; what it lets through it plays
    // again itself.
    if (!tap.isEnabled()) {
        return false;
    }
    tap.intercept(event);
    return true;
}

void SimDesktop::deliverToField(const InputEvent& event) {
    const QPair<std::uint64_t, int> chord{
        event.modifierFlags &
            (ModifierFlag::Alt | ModifierFlag::Control | ModifierFlag::Super | ModifierFlag::Shift),
        event.keyCode};
    route(event);  // the monitors see every key, as raw events do
    if (event.type != InputEventType::KeyDown) {
        return;
    }
    if (desktopShortcuts.contains(chord)) {
        shortcutsActed.append(chord);
        return;  // the window manager's grab takes it before any application
    }
    const bool shortcut =
        (event.modifierFlags & (ModifierFlag::Control | ModifierFlag::Super)) != 0;
    if (!shortcut && !workspace.isSelfFrontmost()) {
        if (event.keyCode == KeyCode::Delete) {
            focusedText.chop(1);
        } else {
            focusedText += event.characters;
        }
    }
}

void SimDesktop::keyUp(int keyCode, const QString& characters) {
    InputEvent event;
    event.type = InputEventType::KeyUp;
    event.keyCode = keyCode;
    event.modifierFlags = m_flags;
    event.characters = characters;
    if (caughtByTap(event)) {
        return;
    }
    route(event);
}

void SimDesktop::tapKey(int keyCode, const QString& characters) {
    keyDown(keyCode, characters);
    keyUp(keyCode, characters);
}

void SimDesktop::typeText(const QString& text) {
    for (const QChar ch : text) {
        tapKey(ch == QLatin1Char(' ') ? KeyCode::Space : 0, QString(ch));
    }
}

void SimDesktop::mouseDown(InputEventType type) {
    InputEvent event;
    event.type = type;
    event.modifierFlags = m_flags;
    route(event);
}

void SimDesktop::scroll(MomentumPhase phase) {
    InputEvent event;
    event.type = InputEventType::ScrollWheel;
    event.modifierFlags = m_flags;
    event.momentumPhase = phase;
    route(event);
}

void SimDesktop::route(const InputEvent& event) {
    events.deliver(event, workspace.isSelfFrontmost());
}

void SimDesktop::onChord(KeySynthesizer::Chord chord) {
    // Our own chord reaches the monitors marked, as it does on a real desktop.
    InputEvent event;
    event.type = InputEventType::KeyDown;
    event.keyCode = chord == KeySynthesizer::Chord::Paste ? KeyCode::V : KeyCode::C;
    event.modifierFlags = m_flags | ModifierFlag::Super;
    event.sourceUserData = KeyEventMarker::value;
    if (caughtByTap(event)) {
        return;  // our own keys too
    }
    route(event);
    if (m_flags & ModifierFlag::Alt) {
        return;  // with Alt held the chord is another shortcut, which editors ignore
    }
    if (chord == KeySynthesizer::Chord::Paste) {
        const auto read = [this] {
            pasteboard.readByOtherApplication();
            paste(pasteboard.string().value_or(QString()));
        };
        if (pasteReadDelay > 0) {
            m_slowPastes.push_back(clock.singleShot(pasteReadDelay, &workspace, read));
        } else {
            read();
        }
    } else if (copyWorks && !selectedText.isEmpty()) {
        pasteboard.setString(selectedText);
    }
}

void SimDesktop::paste(const QString& text) {
    // A selection within the field is replaced, as a real text field does; else the text
    // lands at the end.
    const qsizetype at = selectedText.isEmpty() ? -1 : focusedText.indexOf(selectedText);
    if (at < 0) {
        focusedText += text;
        return;
    }
    focusedText.replace(at, selectedText.size(), text);
    selectedText.clear();
}
