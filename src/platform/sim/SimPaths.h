#pragma once

#include <QTemporaryDir>

#include "platform/Paths.h"

// Fresh per-test folders under one temporary directory, removed with it.
class SimPaths : public Paths {
public:
    SimPaths();
    QString configHome() const override;
    QString dataHome() const override;
    QString stateHome() const override;
    QString temporaryDirectory() const override;
    /// The root of the simulated home.
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
