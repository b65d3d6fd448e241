#include "X11PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "MimeDataItems.h"
#include "platform/Clock.h"

X11PrimarySelection::X11PrimarySelection(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock) {}

bool X11PrimarySelection::lendClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) {
        return false;
    }
    const bool lentAlready = m_restore && m_restore->isValid() && clipboard->ownsSelection();
    if (!lentAlready) {
        // An earlier loan still out keeps what it saved: that is the user's selection.
        m_saved = MimeDataItems::read(clipboard->mimeData(QClipboard::Selection));
    }
    const QList<PasteboardItem> lent =
        MimeDataItems::read(clipboard->mimeData(QClipboard::Clipboard));
    clipboard->setMimeData(MimeDataItems::create(lent), QClipboard::Selection);
    m_restore = m_clock.singleShot(restoreDelay, this, [this] { restore(); });
    return true;
}

void X11PrimarySelection::restore() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QList<PasteboardItem> saved = std::exchange(m_saved, {});
    if (!clipboard->ownsSelection()) {
        return;  // the user selected something meanwhile: theirs wins
    }
    if (saved.isEmpty()) {
        clipboard->clear(QClipboard::Selection);
    } else {
        clipboard->setMimeData(MimeDataItems::create(saved), QClipboard::Selection);
    }
}
