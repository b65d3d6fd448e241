#include "LocalServiceStarter.h"

#include <QNetworkProxy>

#include <sys/prctl.h>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <csignal>

#include "platform/Log.h"

namespace {

// A refused connection on loopback comes at once; a listener that does not accept in this
// time is taken as there, so that no second copy is started beside it.
constexpr int probeLimitMs = 2000;
// How long a started service may take to answer (it opens its database first).
constexpr int readyLimitMs = 10000;
constexpr int readyPollMs = 50;
// How long the service may take to close its database before it is killed.
constexpr int stopLimitMs = 3000;

}  // namespace

LocalServiceStarter::LocalServiceStarter(QUrl backend, QString program, QString logFile,
                                         QObject* parent)
    : QObject(parent),
      m_backend(std::move(backend)),
      m_program(std::move(program)),
      m_logFile(std::move(logFile)) {
    m_limit.setSingleShot(true);
    m_poll.setInterval(readyPollMs);
    // A loopback address is never reached through a proxy, and looking one up costs time.
    m_probe.setProxy(QNetworkProxy::NoProxy);
    connect(&m_probe, &QTcpSocket::connected, this, [this] {
        m_probe.abort();
        settle(m_stage == Stage::waitingForIt);
    });
    connect(&m_probe, &QTcpSocket::errorOccurred, this, [this] {
        if (m_stage == Stage::probing) {
            m_limit.stop();
            launch();
        }
        // While the started service opens its database, the next poll looks again.
    });
    connect(&m_poll, &QTimer::timeout, this, [this] { connectProbe(); });
    connect(&m_limit, &QTimer::timeout, this, [this] {
        m_probe.abort();
        if (m_stage == Stage::probing) {
            qCInfo(logGeneral) << "the local service is slow to answer; not started again";
        } else {
            qCWarning(logGeneral) << "the local service started but does not answer";
        }
        settle(false);
    });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] {
        // Its log lines go to its log file; only why it could not run is ours to report.
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("voxlin-server: ")) {
                qCWarning(logGeneral).noquote() << QString::fromUtf8(line);
            }
        }
    });
    m_process.setReadChannel(QProcess::StandardError);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        qCWarning(logGeneral) << "the local service ended" << code
                              << (status == QProcess::CrashExit ? "(crashed)" : "");
        if (m_stage == Stage::waitingForIt) {
            settle(false);
        }
    });
}

LocalServiceStarter::~LocalServiceStarter() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.disconnect(this);
    m_process.terminate();
    if (!m_process.waitForFinished(stopLimitMs)) {
        m_process.kill();
        m_process.waitForFinished(stopLimitMs);
    }
}

bool LocalServiceStarter::isLocal(const QUrl& backend) {
    if (backend.scheme() != QLatin1String("http") || backend.port() <= 0) {
        return false;
    }
    const QString host = backend.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

void LocalServiceStarter::start() {
    if (!isLocal(m_backend) || m_stage != Stage::idle || isRunning()) {
        emit settled(false);
        return;
    }
    m_stage = Stage::probing;
    m_limit.start(probeLimitMs);
    connectProbe();
}

void LocalServiceStarter::connectProbe() {
    m_probe.abort();
    m_probe.connectToHost(m_backend.host(), static_cast<quint16>(m_backend.port()));
}

void LocalServiceStarter::settle(bool started) {
    m_stage = Stage::idle;
    m_limit.stop();
    m_poll.stop();
    emit settled(started);
}

void LocalServiceStarter::launch() {
    if (!QFileInfo(m_program).isExecutable()) {
        qCWarning(logGeneral) << "nothing answers at the local service's address, and the "
                                 "service is not installed beside the application";
        settle(false);
        return;
    }
    const QString folder = QFileInfo(m_logFile).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString host = m_backend.host() == QLatin1String("localhost")
                             ? QStringLiteral("127.0.0.1")
                             : m_backend.host();
    m_process.setProgram(m_program);
    m_process.setArguments({QStringLiteral("--listen"), host, QStringLiteral("--port"),
                            QString::number(m_backend.port()), QStringLiteral("--log-file"),
                            m_logFile});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // A killed application takes its service along rather than leaving it to nobody.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(stopLimitMs)) {
        qCWarning(logGeneral) << "could not start the local service:" << m_process.errorString();
        settle(false);
        return;
    }
    qCInfo(logGeneral) << "started the local service";
    m_stage = Stage::waitingForIt;
    m_limit.start(readyLimitMs);
    m_poll.start();
}
