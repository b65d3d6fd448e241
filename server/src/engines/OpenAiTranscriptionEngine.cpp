/*
 * Uploads a clip to an OpenAI-compatible transcription server as a multipart form and returns the
 * text it answers. The clip is encoded as WAV, the endpoint maps the application's model name and
 * adds the key, and the reply's JSON "text" field becomes the result.
 */
#include "OpenAiTranscriptionEngine.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "BlockingHttpClient.h"
#include "WavEncoder.h"

namespace {

// Builds one plain form field: a Content-Disposition header naming it, and the value as the body,
// with no content type.
QHttpPart field(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

}  // namespace

OpenAiTranscriptionEngine::OpenAiTranscriptionEngine(OpenAiEndpoint endpoint)
    : m_endpoint(std::move(endpoint)) {}

EngineResult OpenAiTranscriptionEngine::transcribe(const AudioClip& audio, const QString& language,
                                                   const QStringList& keyterms,
                                                   const QString& model) {
    // The form lives on the heap in a unique_ptr and only a raw pointer goes to post. It is
    // therefore released when this method returns, after the blocking upload is over.
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"audio.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("audio/wav"));
    file.setBody(WavEncoder::encode(audio));
    form->append(file);
    form->append(field("model", m_endpoint.modelFor(model).toUtf8()));
    form->append(field("response_format", "json"));
    if (!language.isEmpty()) {
        form->append(field("language", language.toUtf8()));
    }
    if (!keyterms.isEmpty()) {
        // Key terms go as one comma-separated prompt, e.g. {"Acme", "Kubernetes"} becomes "Acme,
        // Kubernetes". With no terms, as with no language above, the field is left out entirely.
        form->append(field("prompt", keyterms.join(QStringLiteral(", ")).toUtf8()));
    }

    const UpstreamReply reply =
        BlockingHttpClient::post(m_endpoint.request(QStringLiteral("audio/transcriptions")),
                                 form.get(), m_endpoint.timeoutMs);
    const QString service = QStringLiteral("The transcription service");
    if (reply.outcome != UpstreamReply::Outcome::answered || reply.status != 200) {
        return reply.failure(service);
    }
    // A body that is not a JSON object, or that lacks a string "text", counts as a failure, just
    // like a non-200 status.
    const QJsonValue text = QJsonDocument::fromJson(reply.body).object().value(u"text");
    if (!text.isString()) {
        return reply.failure(service);
    }
    return EngineResult::ok(text.toString().trimmed());
}
