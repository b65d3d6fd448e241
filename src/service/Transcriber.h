#pragma once

#include <qcorotask.h>
#include <QStringList>
#include <optional>

#include "Result.h"
#include "platform/CancelToken.h"

class Backend;
class Clock;

// Transcription with a short retry policy: at most three requests, 1 s and then 3 s apart.
class Transcriber {
public:
    Transcriber(Backend& backend, Clock& clock) : m_backend(backend), m_clock(clock) {}

    /// The transcript exactly as the service returned it (not trimmed, maybe empty). Fails
    /// with the last error once three attempts failed or the error is not worth retrying;
    /// cancelling ends the request in flight or the wait with Error::cancelled().
    QCoro::Task<Result<QString>> transcribe(QString filePath, QString languageCode,
                                            QStringList keyterms,
                                            std::optional<QString> cleanupModel,
                                            CancelToken cancel = {});

    /// True when a new attempt could succeed: any transport error, and the service's 408,
    /// 429 and 500 and above.
    static bool isTransient(const Error& error);

private:
    Backend& m_backend;
    Clock& m_clock;
};
