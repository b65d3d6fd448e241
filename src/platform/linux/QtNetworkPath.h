#pragma once

#include "platform/NetworkPath.h"

// Whether the machine is online, as Qt's network information backend (NetworkManager, or
// GLib's monitor) reports it. With no backend the state is unknown, which counts as online.
class QtNetworkPath : public NetworkPath {
    Q_OBJECT
public:
    explicit QtNetworkPath(QObject* parent = nullptr);

    /// False only when the backend reports the machine disconnected.
    bool isSatisfied() const override { return m_satisfied; }
    /// The backend in use; empty when none could be loaded.
    QString backendName() const;

private:
    void update();

    bool m_satisfied = true;
};
