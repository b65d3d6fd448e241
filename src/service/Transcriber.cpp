#include "Transcriber.h"

#include "Backend.h"
#include "TransportError.h"
#include "platform/Clock.h"

namespace {

constexpr int maxRetries = 2;
constexpr double retryDelays[maxRetries] = {1, 3};

}  // namespace

QCoro::Task<Result<QString>> Transcriber::transcribe(QString filePath, QString languageCode,
                                                     QStringList keyterms,
                                                     std::optional<QString> cleanupModel,
                                                     CancelToken cancel) {
    for (int retry = 0;; ++retry) {
        // Each attempt reads the file again and asks for a fresh token.
        Result<QString> text =
            co_await m_backend.transcribe(filePath, languageCode, keyterms, cleanupModel, cancel);
        if (text) {
            co_return text;
        }
        const Error& error = text.error();
        // A time-out already cost the user the whole transfer time; waiting longer helps less
        // than saving the recording for later.
        if (retry == maxRetries || !isTransient(error) ||
            error.is(TransportError::domain, TransportError::timedOut)) {
            co_return text;
        }
        if (!co_await m_clock.sleep(retryDelays[retry], cancel)) {
            co_return Error::cancelled();
        }
    }
}

bool Transcriber::isTransient(const Error& error) {
    if (TransportError::isTransport(error)) {
        return true;
    }
    if (error.domain == Error::voxlinDomain) {
        return error.code == 408 || error.code == 429 || error.code >= 500;
    }
    return false;
}
