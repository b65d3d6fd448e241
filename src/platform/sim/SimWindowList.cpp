/*
 * Each add takes the next id and appends the window; an unavailable list yields nullopt, which
 * differs from an empty list.
 */
#include "SimWindowList.h"

std::optional<QList<WindowList::Window>> SimWindowList::onScreenWindows() const {
    if (!available) {
        return std::nullopt;
    }
    return windows;
}

quint64 SimWindowList::add(qint64 ownerPid, const QRectF& frame, const QString& ownerAppId) {
    const quint64 id = m_nextId++;
    windows.append(Window{id, ownerPid, ownerAppId, 0, frame});
    return id;
}
