#include "SimPasteboard.h"

long SimPasteboard::clearContents() {
    m_items.clear();
    return ++m_changeCount;
}

bool SimPasteboard::writeItems(const QList<PasteboardItem>& items) {
    if (refuseWrites) {
        return false;
    }
    // Like a real pasteboard, writing after clearContents belongs to that same change.
    m_items += items;
    m_read = items.isEmpty();
    return true;
}

std::optional<QString> SimPasteboard::string() const {
    if (m_items.isEmpty()) {
        return std::nullopt;
    }
    for (const auto& [type, data] : m_items.first().representations) {
        if (type == PasteboardType::plainText) {
            return QString::fromUtf8(data);
        }
    }
    return std::nullopt;
}

bool SimPasteboard::setString(const QString& text) {
    clearContents();
    return writeItems({PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}}});
}

void SimPasteboard::copyFromOtherApplication(const QString& text) {
    copyFromOtherApplication({PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}}});
}

void SimPasteboard::copyFromOtherApplication(const QList<PasteboardItem>& items) {
    // Another owner's write: our refusal knob does not apply to it.
    m_items = items;
    ++m_changeCount;
    m_read = true;
}
