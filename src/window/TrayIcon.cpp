/*
 * Keeps a QSystemTrayIcon and its QMenu in step with a StatusMenuModel. The menu is rebuilt from
 * scratch when the model's items change, and each action then follows its item through the item's
 * change signals. Icon and tint changes collapse into one queued drawIcon(), which draws the
 * symbol from an icon font and caches it by symbol and colour. show() shows the item, or with no
 * tray available asks the shell to watch for hosts and retries on its signal.
 */
#include "TrayIcon.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>

#include "platform/DesktopShell.h"
#include "platform/Log.h"
#include "window/models/StatusMenuModel.h"

namespace {

// Code points of the icon font, so drawing does not depend on ligature shaping.
constexpr char16_t kMic = 0xE029;
constexpr char16_t kMicOff = 0xE02B;

// Any other tint, the empty one included, uses the palette's window text colour, so a plain icon
// follows the theme.
QColor tintColor(const QString& tint) {
    if (tint == QStringLiteral("red")) {
        return QColor(0xFF, 0x3B, 0x30);
    }
    if (tint == QStringLiteral("blue")) {
        return QColor(0x00, 0x7A, 0xFF);
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}

// The glyph's pixel size equals the square's side, centred on a transparent background.
QPixmap drawGlyph(QChar glyph, const QColor& color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(glyph));
    return pixmap;
}

}  // namespace

TrayIcon::TrayIcon(StatusMenuModel& model, DesktopShell& shell, QObject* parent)
    : QObject(parent), m_model(model), m_shell(shell) {
    // The tooltip is read once here and does not follow later changes.
    m_tray.setToolTip(model.accessibleDescription());
    m_tray.setContextMenu(&m_menu);
    connect(&m_menu, &QMenu::aboutToShow, &model, &StatusMenuModel::aboutToShow);
    connect(model.menu(), &MenuModel::itemsChanged, this, &TrayIcon::rebuildMenu);
    connect(&model, &StatusMenuModel::iconChanged, this, &TrayIcon::updateIcon);
    connect(&model, &StatusMenuModel::tintChanged, this, &TrayIcon::updateIcon);
    // updateIcon() only queues the drawing, so the icon is still null when the constructor
    // returns.
    rebuildMenu();
    updateIcon();
}

void TrayIcon::show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // While already waiting, repeated calls neither log nor connect again.
        if (!m_waitingForHost) {
            qCInfo(logGeneral) << "No system tray on this desktop yet; the tray item shows when "
                                  "one starts.";
            m_waitingForHost = true;
            // show() itself is the slot, so each possible host reruns it until a tray is
            // available.
            connect(&m_shell, &DesktopShell::trayHostMayHaveAppeared, this, &TrayIcon::show);
            m_shell.watchTrayHosts(true);
            emit waitingForHostChanged(true);
        }
        return;
    }
    if (m_waitingForHost) {
        qCInfo(logGeneral) << "A system tray appeared; the tray item is shown.";
        m_waitingForHost = false;
        disconnect(&m_shell, &DesktopShell::trayHostMayHaveAppeared, this, &TrayIcon::show);
        m_shell.watchTrayHosts(false);
        emit waitingForHostChanged(false);
    }
    // m_wanted lets later drawIcon() calls show or hide the item; before show() they leave
    // visibility alone.
    m_wanted = true;
    // The icon may still be null when the first draw has not run yet; drawIcon() shows the item
    // then.
    m_tray.setVisible(!m_tray.icon().isNull());
}

QIcon TrayIcon::renderSymbol(const QString& symbol, const QString& tint) {
    // Any symbol other than "mic.slash", "mic" and "mic.fill" included, draws the plain microphone
    // glyph.
    const QChar glyph(symbol == QStringLiteral("mic.slash") ? kMicOff : kMic);
    const QColor color = tintColor(tint);
    QIcon icon;
    // Six sizes are added so the tray host can pick the pixmap nearest the size it shows.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(drawGlyph(glyph, color, size));
    }
    return icon;
}

void TrayIcon::rebuildMenu() {
    // Clearing deletes the old actions, which ends their connections to the items.
    m_menu.clear();
    for (MenuItemModel* item : m_model.menu()->items()) {
        addItem(item);
    }
}

void TrayIcon::addItem(MenuItemModel* item) {
    QAction* action = item->isSeparator() ? m_menu.addSeparator() : m_menu.addAction(QString());
    // The QPointer makes sync do nothing once a rebuild has deleted the action.
    const auto sync = [action = QPointer<QAction>(action), item] {
        if (action == nullptr) {
            return;
        }
        action->setText(item->title());
        action->setEnabled(item->isEnabled());
        action->setVisible(item->isVisible());
        // Only a checked entry shows a mark; an unchecked one looks like a plain command.
        action->setCheckable(item->isChecked());
        action->setChecked(item->isChecked());
    };
    sync();
    if (!item->shortcut().isEmpty()) {
        // PortableText reads the model's shortcut in its portable, untranslated form.
        action->setShortcut(QKeySequence(item->shortcut(), QKeySequence::PortableText));
        // Shown as a hint only: the shortcut must not fire outside the open menu.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    // With the action as context, these connections end when the action is deleted.
    connect(item, &MenuItemModel::titleChanged, action, sync);
    connect(item, &MenuItemModel::enabledChanged, action, sync);
    connect(item, &MenuItemModel::visibleChanged, action, sync);
    connect(item, &MenuItemModel::checkedChanged, action, sync);
    // Choosing a checkable action flips it; the model decides the state, so sync back after.
    connect(action, &QAction::triggered, item, [item, sync] {
        item->trigger();
        sync();
    });
}

void TrayIcon::updateIcon() {
    // Drawn on the next turn, several changes as one: the first drawing loads the fonts,
    // which the start-up should not wait for.
    if (!m_iconDue) {
        // Several changes in one pass of the event loop queue a single draw.
        m_iconDue = true;
        QMetaObject::invokeMethod(this, &TrayIcon::drawIcon, Qt::QueuedConnection);
    }
}

void TrayIcon::drawIcon() {
    m_iconDue = false;
    const QString symbol = m_model.icon();
    QIcon icon;
    if (!symbol.isEmpty()) {
        // The key holds the resolved colour, as in "mic.fill #ff3b30" for red, so a plain icon is
        // drawn again when the palette's text colour changes.
        const QString key = symbol + QLatin1Char(' ') + tintColor(m_model.tint()).name();
        auto drawn = m_drawn.find(key);
        if (drawn == m_drawn.end()) {
            drawn = m_drawn.insert(key, renderSymbol(symbol, m_model.tint()));
        }
        icon = *drawn;
    }
    // An empty symbol leaves the icon null.
    m_tray.setIcon(icon);
    if (m_wanted) {
        // Once shown, the item hides while the model has no symbol and reappears when it gets one.
        m_tray.setVisible(!symbol.isEmpty());
    }
}
