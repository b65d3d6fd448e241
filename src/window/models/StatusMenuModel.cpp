/*
 * Holds the tray item's icon and tint; each setter stores a new value and signals only when it
 * actually differs.
 */
#include "StatusMenuModel.h"

StatusMenuModel::StatusMenuModel(QObject* parent) : QObject(parent), m_menu(QString(), this) {}

void StatusMenuModel::setIcon(const QString& icon) {
    if (m_icon == icon) {
        return;
    }
    m_icon = icon;
    emit iconChanged();
}

void StatusMenuModel::setTint(const QString& tint) {
    if (m_tint == tint) {
        return;
    }
    m_tint = tint;
    emit tintChanged();
}
