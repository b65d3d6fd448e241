/*
 * Owns its items as Qt children and relays each chosen item as triggered(id).
 */
#include "MenuModel.h"

#include <utility>

MenuModel::MenuModel(QString title, QObject* parent) : QObject(parent), m_title(std::move(title)) {}

MenuItemModel* MenuModel::add(const QString& id, const QString& title, const QString& shortcut) {
    auto* item = new MenuItemModel(id, title, shortcut, false, this);
    connect(item, &MenuItemModel::triggered, this, [this, id] { emit triggered(id); });
    m_items.append(item);
    emit itemsChanged();
    return item;
}

void MenuModel::addSeparator() {
    // Named by the current count, so after two items it becomes separator2 and separator ids never
    // repeat; it gets no triggered connection.
    m_items.append(
        new MenuItemModel(QStringLiteral("separator%1").arg(m_items.size()), {}, {}, true, this));
    emit itemsChanged();
}

MenuItemModel* MenuModel::item(const QString& id) const {
    for (auto* item : m_items) {
        if (item->id() == id) {
            return item;
        }
    }
    return nullptr;
}
