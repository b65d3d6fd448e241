#pragma once

#include "platform/NetworkPath.h"

// A network the test takes down and brings back.
class SimNetworkPath : public NetworkPath {
    Q_OBJECT
public:
    using NetworkPath::NetworkPath;
    bool isSatisfied() const override { return m_satisfied; }
    /// Changes the state and announces it when it differs.
    void setSatisfied(bool satisfied);

private:
    bool m_satisfied = true;
};
