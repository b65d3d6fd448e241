#pragma once

#include "platform/Pasteboard.h"

// An in-memory clipboard with a change count.
class SimPasteboard : public Pasteboard {
public:
    long changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override { return m_items; }
    long clearContents() override;
    bool writeItems(const QList<PasteboardItem>& items) override;
    std::optional<QString> string() const override;
    bool setString(const QString& text) override;

    bool ownContentsRead() const override { return m_read; }
    /// Another application reads the contents (a paste).
    void readByOtherApplication() { m_read = true; }

    /// Another application copies plain text.
    void copyFromOtherApplication(const QString& text);
    /// Another application copies the given items.
    void copyFromOtherApplication(const QList<PasteboardItem>& items);

    void prefetch() override { ++prefetches; }
    bool isPrefetching() const override { return slowOwner; }

    /// Test knob: writes fail and leave the pasteboard as it was (clearing still works).
    bool refuseWrites = false;
    /// Test knob: a prefetch of the contents is still reading them.
    bool slowOwner = false;
    int prefetches = 0;

private:
    QList<PasteboardItem> m_items;
    long m_changeCount = 0;
    bool m_read = true;
};
