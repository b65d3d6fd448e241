/*
 * Gives assistive technology an editable-text node for a Quick text input. The node reads
 * everything through the item's QML properties by name: text, echoMode, passwordCharacter, length,
 * selection and cursor. It holds the item in a QPointer, so once the item is gone each answer
 * turns empty or invalid. The text, the character count and the text ranges all come from
 * masked(). While the echo mode hides the text, clients therefore get only mask characters, one
 * per typed character, so the field's offsets still line up. The node has no children. Its parent
 * is found by walking up the item tree.
 */
#include "PasswordFieldAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// TextInput.EchoMode's Normal.
constexpr int normalEcho = 0;

}  // namespace

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem* field)
    : QAccessibleObject(field), m_field(field) {}

QAccessibleInterface* PasswordFieldAccessible::create(const QString&, QObject* object) {
    auto* field = qobject_cast<QQuickItem*>(object);
    // Returning null leaves other objects to Qt's other factories and built-in interfaces.
    if (!field || !field->inherits("QQuickTextInput") ||
        field->metaObject()->indexOfProperty("accessibleName") < 0) {
        return nullptr;
    }
    return new PasswordFieldAccessible(field);
}

QWindow* PasswordFieldAccessible::window() const {
    return m_field ? m_field->window() : nullptr;
}

QAccessibleInterface* PasswordFieldAccessible::parent() const {
    QQuickWindow* window = m_field ? m_field->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    // The nearest item above that assistive technology sees, else the window.
    for (QQuickItem* above = m_field->parentItem(); above && above != window->contentItem();
         above = above->parentItem()) {
        if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(above)) {
            return node;
        }
    }
    return QAccessible::queryAccessibleInterface(window);
}

QString PasswordFieldAccessible::text(QAccessible::Text t) const {
    if (!m_field) {
        return {};
    }
    switch (t) {
        case QAccessible::Name:
            // The name comes only from the accessibleName property.
            return m_field->property("accessibleName").toString();
        case QAccessible::Value:
            return masked();
        default:
            return {};
    }
}

QRect PasswordFieldAccessible::rect() const {
    if (!m_field || !m_field->window() || !m_field->isVisible()) {
        return {};
    }
    const QPointF origin = m_field->mapToScene(QPointF(0, 0));
    // mapToScene gives window coordinates, which mapToGlobal turns into screen coordinates. The
    // size is truncated, so a width of 120.7 gives 120.
    return {m_field->window()->mapToGlobal(origin.toPoint()),
            QSize(int(m_field->width()), int(m_field->height()))};
}

QAccessible::State PasswordFieldAccessible::state() const {
    QAccessible::State state;
    if (!m_field) {
        state.invalid = true;
        return state;
    }
    // The echo mode is checked on every query, so a field switched back to Normal reports its
    // plain text.
    state.passwordEdit = hidesText();
    const bool readOnly = m_field->property("readOnly").toBool();
    state.editable = !readOnly;
    state.readOnly = readOnly;
    state.disabled = !m_field->isEnabled();
    state.focusable = m_field->activeFocusOnTab();
    state.focused = m_field->hasActiveFocus();
    // A fully transparent item counts as invisible even while isVisible is true.
    state.invisible = !m_field->window() || !m_field->window()->isVisible() ||
                      !m_field->isVisible() || qFuzzyIsNull(m_field->opacity());
    return state;
}

void* PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // Only the text interface is added; every other type gets QAccessibleObject's answer.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleObject::interface_cast(type);
}

void PasswordFieldAccessible::selection(int selectionIndex, int* startOffset,
                                        int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // Only selection 0 exists; any other index reports the range 0 to 0.
    if (selectionIndex == 0 && m_field) {
        *startOffset = m_field->property("selectionStart").toInt();
        *endOffset = m_field->property("selectionEnd").toInt();
    }
}

int PasswordFieldAccessible::selectionCount() const {
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    // For example, selectionStart 3 and selectionEnd 3 is a bare cursor, which counts as no
    // selection.
    return start == end ? 0 : 1;
}

int PasswordFieldAccessible::cursorPosition() const {
    return m_field ? m_field->property("cursorPosition").toInt() : 0;
}

void PasswordFieldAccessible::setCursorPosition(int position) {
    if (m_field) {
        m_field->setProperty("cursorPosition", position);
    }
}

QString PasswordFieldAccessible::text(int startOffset, int endOffset) const {
    // mid clamps to the string, so a four-character mask with offsets 1 and 3 gives two mask
    // characters.
    return masked().mid(startOffset, endOffset - startOffset);
}

int PasswordFieldAccessible::characterCount() const {
    return int(masked().size());
}

QString PasswordFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    // No attributes are given; the range is empty at the offset.
    return {};
}

bool PasswordFieldAccessible::hidesText() const {
    // Every mode other than Normal counts as hiding, NoEcho included, which still reports one mask
    // character per typed character.
    return m_field && m_field->property("echoMode").toInt() != normalEcho;
}

QString PasswordFieldAccessible::masked() const {
    if (!m_field) {
        return {};
    }
    if (!hidesText()) {
        return m_field->property("text").toString();
    }
    // left(1) keeps the mask to one character, so a length of 5 gives exactly five characters.
    QString mask = m_field->property("passwordCharacter").toString().left(1);
    if (mask.isEmpty()) {
        // A field with an empty passwordCharacter falls back to a filled circle.
        mask = QStringLiteral("\u25cf");
    }
    return mask.repeated(m_field->property("length").toInt());
}
