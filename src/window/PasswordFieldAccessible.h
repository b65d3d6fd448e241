#pragma once

#include <QAccessibleObject>
#include <QPointer>

class QQuickItem;

// What assistive technology reads of a text input that may hide its text (a password field).
// WORKAROUND: Qt 6.4's own reading of such a field has no name (its Accessible.name is dropped
// once the field counts as a password field) and gives out the text itself as the value, and
// through the text interface, to any client of the accessibility bus. This reading names the
// field from its `accessibleName` property and, while its echo mode hides the text, gives only
// the masked text. Qt asks for a field's reading as soon as it is made, before its echo mode
// is set, so a field opts in by declaring `accessibleName`.
class PasswordFieldAccessible : public QAccessibleObject, public QAccessibleTextInterface {
public:
    explicit PasswordFieldAccessible(QQuickItem* field);

    /// For QAccessible::installFactory: this reading for a text input that declares
    /// `accessibleName`, else none.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text, masked while the echo mode hides it.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    bool hidesText() const;
    /// The text as shown: masked while the echo mode hides it.
    QString masked() const;

    QPointer<QQuickItem> m_field;
};
