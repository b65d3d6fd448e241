#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>

#include "service/HttpTransport.h"
#include "service/SettingsSynced.h"

class Clock;

// The service as far as settings and the account go, in memory: GET "settings" answers the
// held record, POST "settings" stores the fields it carries and answers the whole record,
// GET "account" answers an e-mail address. Every request is recorded; anything else fails
// the running test. Answers come at once, or after `latency` seconds of the clock.
class FakeSettingsService : public HttpTransport {
public:
    explicit FakeSettingsService(Clock& clock) : m_clock(clock) {}

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override;

    /// Every request received, in order.
    const QList<HttpRequest>& requests() const { return m_requests; }
    /// How many requests of this method went to this endpoint ("settings", "account").
    int count(const QByteArray& method, const QString& endpoint) const;
    /// The JSON bodies of every POST "settings", in order.
    QList<QJsonObject> saves() const;
    /// Forgets the recorded requests.
    void clearRequests() { m_requests.clear(); }

    /// The settings the service holds.
    SettingsSynced record;
    /// Members the service neither stores nor returns (an older service).
    QSet<QString> ignoredFields;
    /// The account's e-mail address.
    QString email = QStringLiteral("ada@example.com");
    /// Statuses other than 200 answer {"error": errorText}.
    int accountStatus = 200;
    int settingsStatus = 200;
    QString errorText = QStringLiteral("Service unavailable");
    /// False: every request fails as offline, and nothing changes here.
    bool online = true;
    /// Virtual seconds between a request and its answer.
    double latency = 0;
    /// Past this many requests the test fails and the service goes offline, so a sync that
    /// never stops asking ends as a failure instead of a hang.
    int requestLimit = 200;

private:
    HttpResponse answer(const HttpRequest& request);
    HttpResponse settingsReply(int status) const;

    Clock& m_clock;
    QList<HttpRequest> m_requests;
};
