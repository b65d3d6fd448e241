#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// Starts the service on this computer when the application is set up for one there and
// nothing answers (started from its desktop entry or at login, nobody else starts it), and
// stops it when the application ends. A service that answers already (started by hand, by a
// systemd socket unit, by another user's session) is left alone: never a second copy.
class LocalServiceStarter : public QObject {
    Q_OBJECT
public:
    /// program: the service's executable; logFile: where it writes (e-mail codes included,
    /// so only the user may read it).
    LocalServiceStarter(QUrl backend, QString program, QString logFile, QObject* parent = nullptr);
    ~LocalServiceStarter() override;

    /// http:// to a loopback address of this computer.
    static bool isLocal(const QUrl& backend);
    /// Looks whether the service answers and starts it if not; settled() says what came of it,
    /// once a service started here answers.
    void start();
    /// True while a service started here runs.
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

signals:
    /// started: this object started the service (false: not needed, or it could not).
    void settled(bool started);

private:
    enum class Stage { idle, probing, waitingForIt };

    void connectProbe();
    void launch();
    void settle(bool started);

    QUrl m_backend;
    QString m_program;
    QString m_logFile;
    Stage m_stage = Stage::idle;
    QTcpSocket m_probe;
    QTimer m_limit;  // of the current stage
    QTimer m_poll;   // while a started service opens its database
    QProcess m_process;
};
