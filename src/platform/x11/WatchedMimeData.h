#pragma once

#include <QMimeData>
#include <functional>

// Mime data that tells when its data is asked for: as the clipboard's owner, Qt reads it to
// answer another client's request, so a read means a paste has reached its target.
class WatchedMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit WatchedMimeData(std::function<void()> onRead) : m_onRead(std::move(onRead)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (m_onRead) {
            m_onRead();
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<void()> m_onRead;
};
