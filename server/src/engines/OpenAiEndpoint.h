#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// Where an OpenAI-compatible server answers and how to ask it.
struct OpenAiEndpoint {
    /// The address up to and including the version, e.g. "https://api.example.com/v1"; the
    /// engines append "/audio/transcriptions" or "/chat/completions".
    QUrl baseUrl;
    /// Sent as a bearer token when not empty; never logged.
    QString apiKey;
    /// The server's model for requests of the model "standard", and for "extended" when
    /// extendedModel is empty.
    QString model;
    QString extendedModel;
    /// The longest wait for one answer.
    int timeoutMs = 30000;

    /// baseUrl with path appended after exactly one "/".
    QUrl url(const QString& path) const {
        QUrl url = baseUrl;
        QString base = url.path();
        while (base.endsWith(u'/')) {
            base.chop(1);
        }
        url.setPath(base + u'/' + path);
        return url;
    }
    /// The server's model for the application's model name.
    QString modelFor(const QString& requested) const {
        return requested == u"extended" && !extendedModel.isEmpty() ? extendedModel : model;
    }
    /// A request to path carrying the key.
    QNetworkRequest request(const QString& path) const {
        QNetworkRequest request(url(path));
        if (!apiKey.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
        }
        // A redirect could carry the key to another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        return request;
    }
};
