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
    Backend(HttpTransport& transport, SessionTokenSource& tokens, const BundleInfo& bundle,
            QString systemVersion = {});

    /// The service address, or none when the information file holds no usable one.
    std::optional<QUrl> baseURL() const { return m_baseURL; }
    /// Why the address is unusable (a packaging fault), or none.
    std::optional<Error> configurationError() const { return m_configurationError; }
    /// "Voxlin/<version> (Linux <major.minor.patch>)".
    QString userAgent() const { return m_userAgent; }

    QCoro::Task<Result<AccountRecord>> account();
    QCoro::Task<Result<QString>> transcribe(QString filePath, QString languageCode,
                                            QStringList keyterms,
                                            std::optional<QString> cleanupModel,
                                            CancelToken cancel = {});
    QCoro::Task<Result<QString>> clean(QString text, TextCleaner::Mode mode, bool typed,
                                       QString model, CancelToken cancel = {});
    QCoro::Task<Result<SettingsSynced>> settings();
    QCoro::Task<Result<SettingsSynced>> save(SettingsSynced record);
    /// Sends events (already in their JSON form) under the single member "events".
    QCoro::Task<Result<void>> report(QJsonArray events);

private:
    std::optional<QUrl> m_baseURL;
    std::optional<Error> m_configurationError;
    QString m_userAgent;
    HttpTransport& m_transport;
    SessionTokenSource& m_tokens;
};
