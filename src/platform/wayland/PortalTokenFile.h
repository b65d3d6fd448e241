#pragma once

#include <utility>

#include "PortalTokenStore.h"

// The restore token in a file of its own that only the user can read (not a secret, but
// nobody else's business either).
class PortalTokenFile : public PortalTokenStore {
public:
    explicit PortalTokenFile(QString path) : m_path(std::move(path)) {}

    QString load() const override;
    void save(const QString& token) override;

private:
    QString m_path;
};
