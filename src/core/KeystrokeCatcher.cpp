#include "KeystrokeCatcher.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include "DesktopShortcuts.h"
#include "platform/KeystrokeTap.h"
#include "platform/Log.h"

namespace {

// Where the arrow and function keys put their characters.
constexpr char32_t privateFunctionKeysFirst = 0xF700;
constexpr char32_t privateFunctionKeysLast = 0xF8FF;

}  // namespace

KeystrokeCatcher::KeystrokeCatcher(KeystrokeTap& tap, QObject* parent)
    : QObject(parent), m_tap(tap) {}

void KeystrokeCatcher::install() {
    if (m_tap.isInstalled()) {
        return;
    }
    QPointer<KeystrokeCatcher> self(this);
    const bool installed = m_tap.install(
        [self](const InputEvent& event) { return self ? self->handle(event) : false; });
    if (!installed) {
        qCWarning(logKeys) << "could not create keystroke tap";
        return;
    }
    m_tap.setEnabled(false);
    qCInfo(logKeys) << "keystroke tap ready";
    traceMark("hotkeys ready");
}

bool KeystrokeCatcher::isInstalled() const {
    return m_tap.isInstalled();
}

void KeystrokeCatcher::start() {
    m_buffer.clear();
    m_heldKeys.clear();
    install();
    if (!m_tap.isInstalled()) {
        return;
    }
    m_active = true;
    if (!m_tap.setEnabled(true)) {
        // Another client holds the keyboard (an open menu, a switcher): keys reach the
        // application as they would without us.
        qCWarning(logKeys) << "could not enable keystroke tap";
    }
}

QString KeystrokeCatcher::stop() {
    m_active = false;
    m_tap.setEnabled(false);
    return std::exchange(m_buffer, QString());
}

bool KeystrokeCatcher::handle(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::KeyDown:
            return handleKeyDown(event);
        case InputEventType::KeyUp:
            // Only the key-ups of keys we swallowed; others belong to the application.
            return m_heldKeys.remove(event.keyCode);
        default:
            return false;
    }
}

bool KeystrokeCatcher::handleKeyDown(const InputEvent& event) {
    if (!m_active) {
        return false;
    }
    if (DesktopShortcuts::contains(event) && !event.isAutoRepeat) {
        // The desktop's shortcut wins over the recording: the key goes on to the window
        // manager, whose own grab ours had pre-empted.
        qCInfo(logKeys) << "desktop shortcut pressed while recording";
        m_active = false;
        m_buffer.clear();
        m_tap.passToDesktop(event);
        emit desktopShortcutPressed();
        return true;
    }
    if (event.modifierFlags & (ModifierFlag::Super | ModifierFlag::Control)) {
        // A shortcut is the application's (Ctrl+Z undoes while the user dictates).
        if (!event.isAutoRepeat) {
            m_tap.passToApplication(event);
        }
        return true;
    }
    if (event.isAutoRepeat && !m_heldKeys.contains(event.keyCode)) {
        // WORKAROUND: a keyboard grab hands us the repeats of a key held since before the
        // recording (X11 autorepeat); typing them back would fill the field with copies.
        return true;
    }
    m_heldKeys.insert(event.keyCode);
    switch (event.keyCode) {
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            m_buffer += QLatin1Char('\n');
            break;
        case KeyCode::Tab:
            m_buffer += QLatin1Char('\t');
            break;
        case KeyCode::Delete:
            deleteLastCharacter();
            break;
        case KeyCode::Escape:
            qCInfo(logKeys) << "escape caught while recording";
            emit escapePressed();
            break;
        default:
            appendCharacters(event.characters);
            break;
    }
    return true;
}

void KeystrokeCatcher::appendCharacters(const QString& characters) {
    for (const char32_t scalar : characters.toUcs4()) {
        const bool control = QChar::category(scalar) == QChar::Other_Control;
        const bool functionKey =
            scalar >= privateFunctionKeysFirst && scalar <= privateFunctionKeysLast;
        if (!control && !functionKey) {
            m_buffer += QString::fromUcs4(&scalar, 1);
        }
    }
}

void KeystrokeCatcher::deleteLastCharacter() {
    if (m_buffer.isEmpty()) {
        return;
    }
    // A character as the user sees it: an accented letter or an emoji with its modifiers
    // goes in one press.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_buffer);
    finder.toEnd();
    m_buffer.truncate(finder.toPreviousBoundary());
}
