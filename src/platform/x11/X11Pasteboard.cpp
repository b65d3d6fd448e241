#include "X11Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "MimeDataItems.h"

X11Pasteboard::X11Pasteboard(QObject* parent) : QObject(parent) {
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

QList<PasteboardItem> X11Pasteboard::items() const {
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
        clipboard->setMimeData(MimeDataItems::create(items), QClipboard::Clipboard);
    }
    m_writing = false;
    ++m_changeCount;
    return items.isEmpty() || clipboard->ownsClipboard();
}

std::optional<QString> X11Pasteboard::string() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

bool X11Pasteboard::setString(const QString& text) {
    return writeItems({PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}}});
}
