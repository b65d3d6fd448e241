#include "QtAudioInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <utility>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

// About 50 ms of 16 kHz mono 16-bit audio per read: the level meter stays lively without
// waking the main loop more than needed.
constexpr qsizetype readBufferBytes = 1600;
constexpr int closeDelayMs = 300;

void fail(QString* error, const QString& reason) {
    if (error) {
        *error = reason;
    }
}

}  // namespace

QtAudioInput::QtAudioInput(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

QtAudioInput::~QtAudioInput() {
    if (m_source) {
        m_source->stop();
    }
}

void QtAudioInput::requestAccess(std::function<void(bool granted)> done) {
    m_clock.post(this, [done = std::move(done)] { done(true); });
}

bool QtAudioInput::hasDefaultDevice() const {
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool QtAudioInput::start(int sampleRate, SampleHandler handler, QString* error) {
    if (m_source) {
        fail(error, QStringLiteral("already capturing"));
        return false;
    }
    // WORKAROUND: QAudioDevice::isDefault() answered false for the default source under
    // PulseAudio; the default is only known through defaultAudioInput().
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (!m_preferredId.isEmpty()) {
        for (const QAudioDevice& candidate : QMediaDevices::audioInputs()) {
            if (candidate.id() == m_preferredId) {
                device = candidate;
                break;
            }
        }
    }
    // Without a sound server Qt lists no inputs and the default is null.
    if (device.isNull()) {
        fail(error, QStringLiteral("no sound server or no audio source"));
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        fail(error, QStringLiteral("the audio source does not record 16-bit mono at %1 Hz")
                        .arg(sampleRate));
        return false;
    }

    auto source = std::make_unique<QAudioSource>(device, format);
    source->setBufferSize(readBufferBytes);
    QIODevice* stream = source->start();
    if (!stream || source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
        fail(error, QStringLiteral("the sound server refused the capture stream (error %1)")
                        .arg(static_cast<int>(source->error())));
        source->stop();
        return false;
    }
    // The first samples arrive some 60 ms after start() returns; nothing waits for them.
    connect(stream, &QIODevice::readyRead, this, &QtAudioInput::readAvailable);
    connect(source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            qCWarning(logGeneral) << "microphone stream stopped with error"
                                  << static_cast<int>(m_source->error());
        }
    });
    m_source = std::move(source);
    m_stream = stream;
    m_handler = std::move(handler);
    m_activeId = device.id();
    m_partial.clear();
    return true;
}

void QtAudioInput::readAvailable() {
    if (!m_stream || !m_handler) {
        return;
    }
    QByteArray pcm = m_partial + m_stream->readAll();
    m_partial.clear();
    if (pcm.size() % 2 != 0) {
        m_partial = pcm.right(1);
        pcm.chop(1);
    }
    if (!pcm.isEmpty()) {
        m_handler(pcm);
    }
}

void QtAudioInput::stop() {
    if (!m_source) {
        return;
    }
    readAvailable();
    m_stream->disconnect(this);
    m_source->disconnect(this);
    // Closing the stream waits on the sound server for a few milliseconds: the samples are
    // all here, so it closes a little later, once the recording's upload is on its way. It
    // goes with this object if that comes first.
    QAudioSource* closing = m_source.release();
    closing->setParent(this);
    QTimer::singleShot(closeDelayMs, closing, [closing] {
        closing->stop();
        closing->deleteLater();
    });
    m_stream = nullptr;
    m_handler = nullptr;
    m_activeId.clear();
    m_partial.clear();
}
