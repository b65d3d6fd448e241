#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

// A window read the way assistive technology reads it, through Qt's accessibility interfaces.
namespace AccessibleWalk {

/// Whether a node of this role is something the user operates, which must be named.
inline bool isControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::Link:
        case QAccessible::PageTab:
        case QAccessible::List:
        case QAccessible::MenuItem:
            return true;
        default:
            return false;
    }
}

inline QString nameOf(QObject* object) {
    QAccessibleInterface* node = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

/// The accessible name of the item with the keyboard focus.
inline QString focusName(QQuickWindow& window) {
    return nameOf(window.activeFocusItem());
}

inline QString describe(QObject* object) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
}

inline void walk(QAccessibleInterface* node, QStringList& faults, int depth = 0) {
    if (!node || depth > 200 || node->state().invisible) {
        return;
    }
    if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        faults << QStringLiteral("unnamed %1").arg(describe(node->object()));
    }
    // A closed list shows its choice in a field of its own, which the list's name covers.
    if (node->role() == QAccessible::ComboBox) {
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        walk(node->child(i), faults, depth + 1);
    }
}

inline void focusable(QQuickItem* item, QStringList& faults) {
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled()) {
            continue;
        }
        if (child->activeFocusOnTab()) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(child);
            if (!node || !isControl(node->role()) || node->text(QAccessible::Name).isEmpty()) {
                faults << QStringLiteral("takes the focus unnamed: %1").arg(describe(child));
            }
        }
        focusable(child, faults);
    }
}

/// What a screen reader would miss: controls in the window's accessibility tree without a
/// name, and items that Tab reaches that are not a named control there. Switches Qt's
/// accessibility on first, as a screen reader's arrival does, so the stock controls take
/// their roles.
inline QStringList unnamedControls(QQuickWindow& window) {
    QAccessible::setActive(true);
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(&window), faults);
    focusable(window.contentItem(), faults);
    return faults;
}

/// The names the focus visits on `presses` presses of Tab.
inline QStringList tabOrder(QQuickWindow& window, int presses) {
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        names << focusName(window);
    }
    return names;
}

}  // namespace AccessibleWalk
