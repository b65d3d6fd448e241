/*
 * Sends text to an OpenAI-compatible chat-completions server with the system prompt for the
 * requested mode, and returns the model's reply. The endpoint supplies the URL, key, model name
 * and timeout. RewritePrompts decides whether the mode exists. BlockingHttpClient carries out the
 * blocking POST, and its reply is mapped to an EngineResult.
 */
#include "OpenAiRewriteEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BlockingHttpClient.h"
#include "RewritePrompts.h"

OpenAiRewriteEngine::OpenAiRewriteEngine(OpenAiEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

EngineResult OpenAiRewriteEngine::rewrite(const QString& text, const QString& mode,
                                          const QString& source, const QString& model) {
    const QString instructions = RewritePrompts::system(mode, source);
    // An empty prompt means an unknown mode. Checking it first means no request goes out for a
    // mode the model could not be instructed about.
    if (instructions.isEmpty()) {
        return EngineResult::failure(400, QStringLiteral("Unknown rewriting mode"));
    }
    QJsonObject request;
    request.insert(QStringLiteral("model"), m_endpoint.modelFor(model));
    // Temperature 0 asks for the most likely wording, so the same text tends to come back
    // rewritten the same way.
    request.insert(QStringLiteral("temperature"), 0);
    request.insert(QStringLiteral("messages"),
                   QJsonArray{
                       QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                   {QStringLiteral("content"), instructions}},
                       QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                   {QStringLiteral("content"), text}},
                   });
    QNetworkRequest http = m_endpoint.request(QStringLiteral("chat/completions"));
    // The endpoint's request sets only the URL, key and redirect policy, so the JSON body's type
    // is declared here.
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const UpstreamReply reply = BlockingHttpClient::post(
        http, QJsonDocument(request).toJson(QJsonDocument::Compact), m_endpoint.timeoutMs);

    const QString service = QStringLiteral("The rewriting service");
    if (reply.outcome != UpstreamReply::Outcome::answered || reply.status != 200) {
        return reply.failure(service);
    }
    // Walks choices[0].message.content. Any step that is missing or of the wrong type yields an
    // undefined value rather than throwing, so a malformed body ends up in the isString check
    // below.
    const QJsonValue content = QJsonDocument::fromJson(reply.body)
                                   .object()
                                   .value(u"choices")
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(u"message")
                                   .toObject()
                                   .value(u"content");
    if (!content.isString()) {
        return reply.failure(service);
    }
    return EngineResult::ok(content.toString().trimmed());
}
