#pragma once

#include <QNetworkAccessManager>

#include "HttpTransport.h"

// The production transport over QNetworkAccessManager. TLS verification stays on.
class QtHttpTransport : public HttpTransport {
public:
    QtHttpTransport();
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request, CancelToken cancel) override;

private:
    QNetworkAccessManager m_manager;
};
