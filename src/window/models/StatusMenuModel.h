#pragma once

#include <QObject>
#include <QString>

#include "MenuModel.h"

// The tray item: its icon, the icon's tint and its menu. The icon is a symbol name ("mic",
// "mic.fill", "mic.slash") drawn as a template glyph; the tint is "red", "blue" or empty for
// the panel's own colour. The icon is empty until the item is set up.
class StatusMenuModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString tint READ tint NOTIFY tintChanged)
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription CONSTANT)
    Q_PROPERTY(MenuModel* menu READ menu CONSTANT)
public:
    explicit StatusMenuModel(QObject* parent = nullptr);

    QString icon() const { return m_icon; }
    QString tint() const { return m_tint; }
    QString accessibleDescription() const { return QStringLiteral("Voxlin"); }
    MenuModel* menu() { return &m_menu; }

    void setIcon(const QString& icon);
    void setTint(const QString& tint);

    /// The view calls this right before it opens the menu, so titles can be brought up to date.
    Q_INVOKABLE void aboutToShow() { emit menuWillOpen(); }

signals:
    void iconChanged();
    void tintChanged();
    void menuWillOpen();

private:
    QString m_icon;
    QString m_tint;
    MenuModel m_menu;
};
