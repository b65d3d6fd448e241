#pragma once

#include <QString>

// Keeps the remote desktop portal's restore token between runs, so the user's consent is asked
// once. The token is single use: each session that starts hands out the next one.
class PortalTokenStore {
public:
    virtual ~PortalTokenStore() = default;
    /// The token from the last session; empty when there is none.
    virtual QString load() const = 0;
    /// Replaces the token; an empty one forgets it.
    virtual void save(const QString& token) = 0;
};
