// The service as a process of its own on loopback, with the scripted engine: requests per
// second and latency (p50, p99) of settings GET and POST, event batches and transcriptions
// with 50 clients at once, each sending its next request when its answer has come; then its
// resident memory with every connection open, the bodies' budget spent and every other
// connection holding as much of a head as it may, against the bound the server README
// states; and the CPU time of the costliest recording conversion. Run by hand in the release
// build (see HACKING.md).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "AppSide.h"
#include "RecordingLimit.h"
#include "Resampler.h"
#include "TestWav.h"

namespace {

constexpr int clientCount = 50;
constexpr int phaseMs = 5000;
constexpr qint64 mib = 1024 * 1024;

// One keep-alive connection that sends a request, reads its whole answer and sends the next.
class Client {
public:
    Client(quint16 port, std::function<QByteArray()> next) : m_next(std::move(next)) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { send(); });
    }

    void stop() { m_stopping = true; }
    bool idle() const { return m_idle; }

    std::vector<double> latencies;
    int failures = 0;

private:
    void send() {
        if (m_stopping) {
            m_idle = true;
            return;
        }
        m_buffer.clear();
        m_timer.start();
        m_socket.write(m_next());
    }

    void read() {
        m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto match = length.match(QString::fromLatin1(m_buffer.left(end)));
        const qint64 body = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (m_buffer.size() < end + 4 + body) {
            return;
        }
        latencies.push_back(double(m_timer.nsecsElapsed()) / 1e6);
        if (!m_buffer.startsWith("HTTP/1.1 200")) {
            ++failures;
        }
        send();
    }

    QTcpSocket m_socket;
    std::function<QByteArray()> m_next;
    QByteArray m_buffer;
    QElapsedTimer m_timer;
    bool m_stopping = false;
    bool m_idle = false;
};

QByteArray request(const QByteArray& method, const QByteArray& path, const QString& token,
                   const QByteArray& type = {}, const QByteArray& body = {}) {
    QByteArray out = method + ' ' + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toLatin1() +
                     "\r\n";
    if (!type.isEmpty()) {
        out += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n";
    }
    return out + "\r\n" + body;
}

// Runs 50 clients for a few seconds and prints their figures.
void phase(const char* name, quint16 port, const std::function<QByteArray(int)>& next) {
    std::vector<std::unique_ptr<Client>> clients;
    int sequence = 0;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<Client>(port, [&] { return next(sequence++); }));
    }
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(phaseMs);
    for (auto& client : clients) {
        client->stop();
    }
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() &&
           !std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->idle(); })) {
        QTest::qWait(5);
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::vector<double> all;
    int failures = 0;
    for (auto& client : clients) {
        all.insert(all.end(), client->latencies.begin(), client->latencies.end());
        failures += client->failures;
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double q) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(q * all.size()))];
    };
    std::printf("%-14s %7.0f requests/s  p50 %6.1f ms  p99 %6.1f ms  (%zu requests, %d not 200)\n",
                name, double(all.size()) / seconds, at(0.5), at(0.99), all.size(), failures);
    std::fflush(stdout);
}

qint64 residentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// A service process with the scripted engine and its defaults but for what the phases need.
struct Service {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    QString publishableKey;

    explicit Service(const QStringList& extra) {
        const QString script = dir.filePath(QStringLiteral("script.json"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"answers":["scripted transcript"]})");
        file.close();
        const QString log = dir.filePath(QStringLiteral("server.log"));
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(VOXLIN_SERVER_BINARY),
                      QStringList{"--port", "0", "--data-dir", dir.filePath("data"), "--log-file",
                                  log, "--test-email-code", "424242", "--transcription-engine",
                                  "scripted", "--transcription-script", script} +
                          extra);
        static const QRegularExpression listening(
            QStringLiteral("Listening on [^ ]+:(\\d+);.*publishable key (pk_test_\\S+)"));
        const QDeadlineTimer deadline(20000);
        while (port == 0 && !deadline.hasExpired()) {
            QTest::qWait(50);
            QFile lines(log);
            if (lines.open(QIODevice::ReadOnly)) {
                const auto match = listening.match(QString::fromUtf8(lines.readAll()));
                if (match.hasMatch()) {
                    port = quint16(match.captured(1).toUInt());
                    publishableKey = match.captured(2);
                }
            }
        }
        if (port == 0) {
            qFatal("the service did not start");
        }
    }
    ~Service() {
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

void throughput() {
    Service service({"--engine-queue", "64"});
    AppSide app(service.publishableKey, service.baseUrl());
    if (!app.enrol(QStringLiteral("bench@example.com"), QStringLiteral("correct horse"))) {
        qFatal("no account");
    }
    std::printf("%d clients, %d s each, scripted engine, SQLite, default limits\n", clientCount,
                phaseMs / 1000);
    const QByteArray wav = TestWav::speech(1);
    phase("settings GET", service.port,
          [token = app.sessionToken()](int) { return request("GET", "/settings", token); });
    phase("settings POST", service.port, [token = app.sessionToken()](int i) {
        return request("POST", "/settings", token, "application/json",
                       R"({"holdDelay":)" + QByteArray::number(0.3 + (i % 100) / 1000.0) + "}");
    });
    phase("events POST", service.port, [token = app.sessionToken()](int i) {
        QJsonArray events;
        for (int j = 0; j < 5; ++j) {
            events.append(QJsonObject{{"id", QStringLiteral("bench-%1-%2").arg(i).arg(j)},
                                      {"name", "dictation blocked"},
                                      {"at", 1.7e12 + i},
                                      {"properties", QJsonObject{{"seconds", 3}}}});
        }
        return request(
            "POST", "/events", token, "application/json",
            QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact));
    });
    phase("transcribe 1 s", service.port, [token = app.sessionToken(), &wav](int) {
        return request("POST", "/transcribe?language=en", token, "audio/wav", wav);
    });
}

void worstCaseMemory() {
    // Default limits; time-outs long enough that nothing is closed while it is measured.
    Service service({"--head-timeout", "300", "--body-timeout", "300"});
    AppSide app(service.publishableKey, service.baseUrl());
    if (!app.enrol(QStringLiteral("bench@example.com"), QStringLiteral("correct horse"))) {
        qFatal("no account");
    }
    const QString token = app.sessionToken();
    const qint64 idle = residentBytes(service.process.processId());
    constexpr int connections = 256;
    constexpr qint64 audio = 16 * mib;
    constexpr int uploads = int(256 * mib / audio);
    constexpr qint64 head = 32 * 1024 - 100;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < connections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, service.port);
        socket->waitForConnected(10000);
        if (i < uploads) {
            // Declares the whole recording and holds back its last byte.
            QByteArray upload =
                request("POST", "/transcribe", token, "audio/wav", QByteArray(audio, 'x'));
            upload.chop(1);
            socket->write(upload);
        } else {
            socket->write("GET /settings HTTP/1.1\r\nX-Filler: " + QByteArray(head, 'x'));
        }
        sockets.push_back(std::move(socket));
    }
    // Until everything is sent and the service has stopped growing.
    qint64 peak = 0;
    QElapsedTimer steady;
    steady.start();
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && steady.elapsed() < 2000) {
        QTest::qWait(100);
        const bool sent = std::all_of(sockets.begin(), sockets.end(),
                                      [](auto& s) { return s->bytesToWrite() == 0; });
        const qint64 now = residentBytes(service.process.processId());
        if (!sent || now > peak) {
            steady.restart();
        }
        peak = std::max(peak, now);
    }
    const qint64 bound = connections * 2 * (32 + 64) * 1024 + 256 * mib;
    int open = 0;
    for (auto& socket : sockets) {
        open += socket->state() == QAbstractSocket::ConnectedState;
    }
    std::printf(
        "worst case: %d connections open (%d still), %d uploads of %lld MiB holding the "
        "bodies' budget, the rest %lld KiB of head each\n",
        connections, open, uploads, audio / mib, head / 1024);
    std::printf(
        "resident memory: idle %.1f MiB, worst case %.1f MiB (%.1f MiB above idle); "
        "README bound for the HTTP side %.0f MiB\n",
        double(idle) / mib, double(peak) / mib, double(peak - idle) / mib, double(bound) / mib);
}

// The costliest conversion an upload may ask for: the longest recording at the odd rate
// with the most filter taps, on one engine worker.
void costliestConversion() {
    constexpr int rate = 47999;
    AudioClip clip;
    clip.sampleRate = rate;
    clip.samples.resize(qsizetype(rate) * maxRecordingSeconds);
    for (qsizetype i = 0; i < clip.samples.size(); ++i) {
        clip.samples[i] = qint16((i * 7919) % 20000 - 10000);
    }
    QElapsedTimer timer;
    timer.start();
    Resampler::Work work;
    const AudioClip out = Resampler::resample(clip, 16000, &work);
    std::printf(
        "conversion of %d s at %d Hz to 16 kHz: %.0f ms (%lld weights, %lld "
        "multiply-adds, %lld samples out)\n",
        maxRecordingSeconds, rate, double(timer.nsecsElapsed()) / 1e6, work.weights,
        work.multiplyAdds, qint64(out.samples.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    throughput();
    worstCaseMemory();
    costliestConversion();
    return 0;
}
