#pragma once

#include <QObject>
#include <future>

#include "platform/Pasteboard.h"

// The CLIPBOARD selection through QClipboard. X11 has no change count, so we keep our own:
// it grows on every change the clipboard reports, and once for each of our own writes.
// Reads of another owner's data wait for that owner, unless prefetch() began reading them
// on a thread of its own, which gives up after readLimit. Needs a QGuiApplication; main
// thread.
class X11Pasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    /// readLimit: the seconds a prefetch waits for a slow owner before it keeps what came.
    explicit X11Pasteboard(double readLimit = 2.0, QObject* parent = nullptr);

    long changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override;
    long clearContents() override;
    /// Replaces the contents; false when the server did not make us the owner.
    bool writeItems(const QList<PasteboardItem>& items) override;
    std::optional<QString> string() const override;
    bool setString(const QString& text) override;
    /// True once another client asked for what we wrote last (or the contents are not ours).
    bool ownContentsRead() const override { return m_read || !ownsClipboard(); }
    /// The paste's text was read elsewhere: xterm reads the loan in PRIMARY, not CLIPBOARD.
    void noteRead() { m_read = true; }
    void prefetch() override;
    bool isPrefetching() const override;

private:
    void clipboardChanged();
    static bool ownsClipboard();

    double m_readLimit;
    std::shared_future<QList<PasteboardItem>> m_prefetch;
    long m_prefetchCount = -1;  // the change the prefetch reads
    long m_changeCount = 0;
    bool m_writing = false;
    bool m_read = true;
    // Our own reads of our own data are no paste.
    mutable bool m_readingOurs = false;
};
