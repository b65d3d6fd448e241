#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "MenuItemModel.h"

// A menu: a title and its items in order. Items are added once while the menu is built;
// afterwards only their own properties change.
class MenuModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QList<MenuItemModel*> items READ items NOTIFY itemsChanged)
public:
    explicit MenuModel(QString title, QObject* parent = nullptr);

    QString title() const { return m_title; }
    QList<MenuItemModel*> items() const { return m_items; }

    /// Appends an item and returns it.
    MenuItemModel* add(const QString& id, const QString& title, const QString& shortcut = {});
    /// Appends a separator.
    void addSeparator();
    /// The item with that id, or null.
    MenuItemModel* item(const QString& id) const;

signals:
    void itemsChanged();
    /// An item that can be chosen was chosen.
    void triggered(const QString& id);

private:
    QString m_title;
    QList<MenuItemModel*> m_items;
};
