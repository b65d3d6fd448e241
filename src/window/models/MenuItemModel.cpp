/*
 * Holds one menu entry's text and flags. Each setter stores a value and notifies only on a real
 * change. trigger() forwards a choice as triggered() only for an entry that can be chosen.
 */
#include "MenuItemModel.h"

#include <utility>

MenuItemModel::MenuItemModel(QString id, QString title, QString shortcut, bool separator,
                             QObject* parent)
    : QObject(parent),
      m_id(std::move(id)),
      m_title(std::move(title)),
      m_shortcut(std::move(shortcut)),
      m_separator(separator) {}

void MenuItemModel::setTitle(const QString& title) {
    if (m_title == title) {
        return;
    }
    m_title = title;
    emit titleChanged();
}

void MenuItemModel::setEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    emit enabledChanged();
}

void MenuItemModel::setVisible(bool visible) {
    if (m_visible == visible) {
        return;
    }
    m_visible = visible;
    emit visibleChanged();
}

void MenuItemModel::setChecked(bool checked) {
    if (m_checked == checked) {
        return;
    }
    m_checked = checked;
    emit checkedChanged();
}

void MenuItemModel::trigger() {
    // A disabled hint, a hidden entry or a separator ignores the choice, whatever the view does.
    if (m_separator || !m_visible || !m_enabled) {
        return;
    }
    emit triggered();
}
