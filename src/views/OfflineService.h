#pragma once

#include "service/HttpTransport.h"

// The service of the offline views: answers every request at once, the account with a
// made-up record or, when told, with a server error.
class OfflineService : public HttpTransport {
public:
    /// The service's address, for the information file.
    static QString address() { return QStringLiteral("http://offline.invalid/"); }

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override;

    /// The text of the account's error; none answers with the record.
    QString accountError;
};
