#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One pasteboard item: its representations in order, each a type name and data.
struct PasteboardItem {
    QList<QPair<QString, QByteArray>> representations;

    bool operator==(const PasteboardItem&) const = default;
};

// The general clipboard.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    /// Grows by one or more on every change, ours or another application's.
    virtual long changeCount() const = 0;
    /// Every item with every representation, in order.
    virtual QList<PasteboardItem> items() const = 0;
    /// Empties the pasteboard and returns the new change count.
    virtual long clearContents() = 0;
    /// Replaces the contents with the given items.
    virtual bool writeItems(const QList<PasteboardItem>& items) = 0;
    /// The plain text of the first item, if any.
    virtual std::optional<QString> string() const = 0;
    /// Replaces the contents with one plain-text item.
    virtual bool setString(const QString& text) = 0;
    /// False while nobody has read what we wrote last; true once another program has read it,
    /// when the contents are not ours, and where the desktop cannot tell.
    virtual bool ownContentsRead() const { return true; }
    /// Starts reading another owner's contents in the background, so that the next items()
    /// need not wait for a slow owner; nothing where reads never wait.
    virtual void prefetch() {}
    /// True while a prefetch is still reading; items() would wait for it.
    virtual bool isPrefetching() const { return false; }
};

namespace PasteboardType {
inline const QString plainText = QStringLiteral("text/plain;charset=utf-8");
/// What clipboard managers honour as "do not keep this"; its value is "secret".
inline const QString transient = QStringLiteral("x-kde-passwordManagerHint");
inline const QString editorData = QStringLiteral("vscode-editor-data");
}  // namespace PasteboardType
