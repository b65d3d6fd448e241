#include "X11PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "MimeDataItems.h"
#include "WatchedMimeData.h"
#include "platform/Clock.h"

X11PrimarySelection::X11PrimarySelection(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock) {}

bool X11PrimarySelection::onLoan() const {
    return (m_restore && m_restore->isValid()) || (m_poll && m_poll->isValid());
}

bool X11PrimarySelection::lendClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) {
        return false;
    }
    if (!(onLoan() && clipboard->ownsSelection())) {
        // An earlier loan still out keeps what it saved: that is the user's selection.
        m_saved = MimeDataItems::read(clipboard->mimeData(QClipboard::Selection));
    }
    const QList<PasteboardItem> lent =
        MimeDataItems::read(clipboard->mimeData(QClipboard::Clipboard));
    auto* data = new WatchedMimeData([self = QPointer<X11PrimarySelection>(this)] {
        if (self && !self->m_read) {
            self->m_read = true;
            emit self->lentRead();
        }
    });
    clipboard->setMimeData(MimeDataItems::fill(data, lent), QClipboard::Selection);
    m_read = false;  // filling it read it; requests are answered only after this returns
    m_lentAt = m_clock.now();
    if (m_poll) {
        m_poll->invalidate();
    }
    m_restore = m_clock.singleShot(restoreDelay, this, [this] { restore(); });
    return true;
}

void X11PrimarySelection::restore() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A slow target reads after our chord: the user's selection back before that would be
    // pasted instead.
    if (clipboard->ownsSelection() && PasteLoan::staysOut(m_read, m_lentAt, m_clock.now())) {
        if (!m_poll || !m_poll->isValid()) {
            m_poll = m_clock.repeating(PasteLoan::pollInterval, this, [this] { restore(); });
        }
        return;
    }
    if (m_poll) {
        m_poll->invalidate();  // stops here; the handle goes with the next loan
    }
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
