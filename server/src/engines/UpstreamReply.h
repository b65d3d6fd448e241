#pragma once

#include <QByteArray>
#include <QString>

#include "EngineResult.h"

// What an upstream server did with one request.
struct UpstreamReply {
    enum class Outcome { answered, timedOut, unreachable, tooLarge };

    Outcome outcome = Outcome::unreachable;
    int status = 0;
    QByteArray body;

    /// The failure to report for a reply that is not a usable answer from service ("The
    /// transcription service"). The upstream's own message is not passed on: it may quote
    /// part of the key, and a 401 from upstream must not read as the user's sign-in failing.
    EngineResult failure(const QString& service) const {
        switch (outcome) {
            case Outcome::timedOut:
                return EngineResult::failure(504,
                                             service + QStringLiteral(" did not answer in time"));
            case Outcome::unreachable:
                return EngineResult::failure(502,
                                             service + QStringLiteral(" could not be reached"));
            case Outcome::tooLarge:
                return EngineResult::failure(
                    502, service + QStringLiteral(" sent an answer too large to read"));
            case Outcome::answered:
                break;
        }
        if (status == 401 || status == 403) {
            return EngineResult::failure(502,
                                         service + QStringLiteral(" refused the server's key"));
        }
        if (status == 429) {
            return EngineResult::failure(
                429, service + QStringLiteral(" is busy; try again in a moment"));
        }
        if (status == 200) {
            return EngineResult::failure(
                502, service + QStringLiteral(" sent an answer that could not be read"));
        }
        return EngineResult::failure(502,
                                     service + QStringLiteral(" failed (status %1)").arg(status));
    }
};
