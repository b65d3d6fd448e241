#include "X11Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <thread>

#include "MimeDataItems.h"
#include "WatchedMimeData.h"
#include "X11SelectionReader.h"

X11Pasteboard::X11Pasteboard(double readLimit, QObject* parent)
    : QObject(parent), m_readLimit(readLimit) {
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this](QClipboard::Mode mode) {
                if (mode == QClipboard::Clipboard) {
                    clipboardChanged();
                }
            });
}

void X11Pasteboard::clipboardChanged() {
    if (!m_writing) {  // our own writes count once, where they happen
        ++m_changeCount;
    }
}

bool X11Pasteboard::ownsClipboard() {
    return QGuiApplication::clipboard()->ownsClipboard();
}

void X11Pasteboard::prefetch() {
    if (ownsClipboard() || (m_prefetch.valid() && m_prefetchCount == m_changeCount)) {
        return;
    }
    std::packaged_task<QList<PasteboardItem>()> task(
        [limit = m_readLimit] { return X11SelectionReader::read(limit); });
    m_prefetch = task.get_future().share();
    m_prefetchCount = m_changeCount;
    // Detached: a hung owner must not hold up the next prefetch or the end of the program.
    std::thread(std::move(task)).detach();
}

bool X11Pasteboard::isPrefetching() const {
    return m_prefetch.valid() && m_prefetchCount == m_changeCount && !ownsClipboard() &&
           m_prefetch.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

QList<PasteboardItem> X11Pasteboard::items() const {
    if (m_prefetch.valid() && m_prefetchCount == m_changeCount && !ownsClipboard()) {
        return m_prefetch.get();  // at most what is left of its time limit
    }
    const QScopedValueRollback reading(m_readingOurs, true);
    return MimeDataItems::read(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

long X11Pasteboard::clearContents() {
    m_writing = true;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    m_writing = false;
    return ++m_changeCount;
}

bool X11Pasteboard::writeItems(const QList<PasteboardItem>& items) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_writing = true;
    if (items.isEmpty()) {
        clipboard->clear(QClipboard::Clipboard);
    } else {
        // Qt waits until the server confirms us as the owner before it returns.
        // Qt may still serve the data after we are gone (a clipboard manager at exit).
        auto* data = new WatchedMimeData([self = QPointer<X11Pasteboard>(this)] {
            if (self && !self->m_readingOurs) {
                self->m_read = true;
            }
        });
        clipboard->setMimeData(MimeDataItems::fill(data, items), QClipboard::Clipboard);
        m_read = false;  // filling it read it; requests are answered only after this returns
    }
    m_writing = false;
    ++m_changeCount;
    return items.isEmpty() || clipboard->ownsClipboard();
}

std::optional<QString> X11Pasteboard::string() const {
    const QScopedValueRollback reading(m_readingOurs, true);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

bool X11Pasteboard::setString(const QString& text) {
    return writeItems({PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}}});
}
