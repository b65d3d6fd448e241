#pragma once

#include <qcorotask.h>
#include <QJsonArray>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "AccountRecord.h"
#include "HttpTransport.h"
#include "Result.h"
#include "SettingsSynced.h"
#include "TextCleaner.h"

class BundleInfo;
class SessionTokenSource;

// The client of the maker's service: one operation per endpoint over an authorised request
// and uniform status handling. Only status 200 is success.
class Backend {
public:
    /// systemVersion: the kernel's "major.minor.patch"; empty means the running kernel's.
    /// An unusable service address is logged once here and fails every operation.
    Backend(HttpTransport& transport, SessionTokenSource& tokens, const BundleInfo& bundle,
            QString systemVersion = {});

    /// The service address, or none when the information file holds no usable one.
    std::optional<QUrl> baseURL() const { return m_baseURL; }
    /// Why the address is unusable (a packaging fault), or none.
    std::optional<Error> configurationError() const { return m_configurationError; }
    /// "Voxlin/<version> (Linux <major.minor.patch>)".
    QString userAgent() const { return m_userAgent; }
    /// The same text for a bundle, for other clients of ours that identify themselves.
    static QString userAgentFor(const BundleInfo& bundle, QString systemVersion = {});

    /// GET "account": the signed-in user's account record.
    QCoro::Task<Result<AccountRecord>> account();
    /// POST "transcribe" with the recording's bytes: the transcript exactly as returned.
    /// cleanupModel, when given, is sent as "extended" or "standard".
    QCoro::Task<Result<QString>> transcribe(QString filePath, QString languageCode,
                                            QStringList keyterms,
                                            std::optional<QString> cleanupModel,
                                            CancelToken cancel = {});
    /// POST "cleanup": the text rewritten in the given mode; typed marks a selection.
    QCoro::Task<Result<QString>> clean(QString text, TextCleaner::Mode mode, bool typed,
                                       QString model, CancelToken cancel = {});
    /// GET "settings": the synchronised settings the service holds.
    QCoro::Task<Result<SettingsSynced>> settings();
    /// POST "settings" with the present fields: the record as the service now holds it.
    QCoro::Task<Result<SettingsSynced>> save(SettingsSynced record);
    /// Sends events (already in their JSON form) under the single member "events".
    QCoro::Task<Result<void>> report(QJsonArray events);

private:
    /// Seconds a session token must have left to be used again: most requests are quick; an
    /// upload can take long, and gets a token of (nearly) its own.
    static constexpr double tokenBuffer = 10;
    static constexpr double uploadTokenBuffer = 45;

    /// The session token with more than buffer seconds left, or the 401 of a missing sign-in,
    /// or the client's own error.
    QCoro::Task<Result<QString>> token(double buffer);
    /// A request for an endpoint (one path component, an encoded query) with its
    /// credentials; fails before anything is sent.
    QCoro::Task<Result<HttpRequest>> authorized(QString component, QByteArray method,
                                                QString query = {}, double buffer = tokenBuffer);
    /// Sends the request; only status 200 yields the body, anything else a service error.
    QCoro::Task<Result<QByteArray>> send(HttpRequest request, CancelToken cancel = {});

    std::optional<QUrl> m_baseURL;
    std::optional<Error> m_configurationError;
    QString m_userAgent;
    HttpTransport& m_transport;
    SessionTokenSource& m_tokens;
};
