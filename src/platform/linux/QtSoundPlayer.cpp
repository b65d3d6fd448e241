#include "QtSoundPlayer.h"

#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <optional>

#include "platform/Log.h"

namespace {

// What the sound server may still hold when the sink has handed it the last sample.
constexpr std::chrono::milliseconds playOutMargin{500};

const QStringList shippedSounds = {QStringLiteral("Tink"), QStringLiteral("Pop")};

struct Wave {
    QAudioFormat format;
    QByteArray pcm;
};

// The format and samples of a 16-bit PCM WAV file (the shipped sounds are of that kind).
std::optional<Wave> readWave(const QByteArray& data) {
    if (!data.startsWith("RIFF") || data.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    Wave wave;
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const char* body = data.constData() + at + 8;
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= data.size()) {
            const auto encoding = qFromLittleEndian<quint16>(body);
            const auto bits = qFromLittleEndian<quint16>(body + 14);
            if (encoding != 1 || bits != 16) {
                return std::nullopt;
            }
            wave.format.setChannelCount(qFromLittleEndian<quint16>(body + 2));
            wave.format.setSampleRate(static_cast<int>(qFromLittleEndian<quint32>(body + 4)));
            wave.format.setSampleFormat(QAudioFormat::Int16);
        } else if (id == "data") {
            wave.pcm = data.mid(at + 8, size);
        }
        at += 8 + size + (size % 2);
    }
    if (!wave.format.isValid() || wave.pcm.isEmpty()) {
        return std::nullopt;
    }
    return wave;
}

}  // namespace

QtSoundPlayer::QtSoundPlayer(QObject* parent) : QObject(parent) {
    for (const QString& name : shippedSounds) {
        QFile file(resourcePath(name));
        const auto wave = file.open(QIODevice::ReadOnly) ? readWave(file.readAll()) : std::nullopt;
        if (!wave) {
            qCWarning(logGeneral) << "sound missing from the application's resources:" << name;
            continue;
        }
        m_clips.insert(name, Clip{wave->format, wave->pcm});
    }
}

QtSoundPlayer::~QtSoundPlayer() {
    m_playing.clear();
    // A sink runs the event loop as it goes (the sound server's client waits for its stream):
    // the sinks go while this object is whole, with nothing of it left for them to call.
    QList<QPointer<QAudioSink>> sinks;
    for (QAudioSink* sink : findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly)) {
        sinks << sink;
    }
    for (const QPointer<QAudioSink>& sink : sinks) {
        if (sink) {
            sink->disconnect(this);
            delete sink.data();
        }
    }
}

QString QtSoundPlayer::resourcePath(const QString& name) {
    return shippedSounds.contains(name) ? QStringLiteral(":/voxlin/sounds/%1.wav").arg(name)
                                        : QString();
}

void QtSoundPlayer::play(const QString& name, double volume) {
    const auto clip = m_clips.constFind(name);
    if (clip == m_clips.constEnd()) {
        return;
    }
    finish(name);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        return;
    }
    // WORKAROUND: QSoundEffect (Qt 6.4) reported playing but sent only silence to
    // PulseAudio; a plain audio output with the samples works.
    auto* sink = new QAudioSink(output, clip->format, this);
    auto* buffer = new QBuffer(sink);
    buffer->setData(clip->pcm);
    buffer->open(QIODevice::ReadOnly);
    sink->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    // Idle comes once the samples are handed to the sound server, which still has them to
    // play: stopping then cut the sounds short (a "Pop" to its first 10 ms, under load to
    // nothing), so the sink lives until the clip has had time to play out.
    connect(sink, &QAudioSink::stateChanged, this, [this, name, sink](QAudio::State state) {
        if (state == QAudio::StoppedState && sink->error() != QAudio::NoError &&
            m_playing.value(name) == sink) {
            finish(name);
        }
    });
    const qint64 clipMs =
        clip->format.durationForBytes(static_cast<qint32>(clip->pcm.size())) / 1000;
    QTimer::singleShot(std::chrono::milliseconds(clipMs) + playOutMargin, this,
                       [this, name, sink = QPointer<QAudioSink>(sink)] {
                           if (sink && m_playing.value(name) == sink) {
                               finish(name);
                           }
                       });
    m_playing.insert(name, sink);
    sink->start(buffer);
}

void QtSoundPlayer::finish(const QString& name) {
    QPointer<QAudioSink> sink = m_playing.take(name);
    if (sink) {
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
}
