#pragma once

#include <qcorotask.h>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Flight.h"
#include "service/Result.h"

class Clock;

// Session tokens (JWTs) in memory, one per session. A token counts as fresh while more than
// the caller's buffer of its lifetime is left. Its lifetime is measured on the monotonic
// clock from the moment it arrived, so a wrong desktop clock cannot keep a stale one.
class SessionTokenCache {
public:
    using TokenResult = Result<std::optional<QString>>;
    using Mint = std::function<QCoro::Task<TokenResult>()>;

    explicit SessionTokenCache(Clock& clock);

    /// The session's token with more than buffer seconds left: the cached one, or else a new
    /// one from mint. Concurrent callers for one session share a single mint.
    QCoro::Task<TokenResult> token(QString sessionId, double buffer, Mint mint);
    /// Keeps a token that has just arrived for the session.
    void store(const QString& sessionId, const QString& jwt);
    /// Forgets every token; a mint under way then delivers none.
    void clear();

private:
    struct Entry {
        QString jwt;
        double expiresAt = 0;
    };
    struct State {
        Clock* clock = nullptr;
        QHash<QString, Entry> entries;
        QHash<QString, Flight<TokenResult>> flights;
        quint64 generation = 0;
    };
    static void store(State& state, const QString& sessionId, const QString& jwt);

    // Shared with running mints, which may outlive this object.
    std::shared_ptr<State> m_state;
};
