#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The program's name and control object on the session bus: the name keeps one running copy
// per session, and the object's methods are what key bindings and scripts call (on desktops
// where no hold can be watched, they are the way to dictate).
class DbusControlService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.voxlin.Voxlin")
    Q_PROPERTY(QString State READ state)
public:
    static QString serviceName() { return QStringLiteral("io.voxlin.Voxlin"); }
    static QString objectPath() { return QStringLiteral("/io/voxlin/Voxlin"); }

    enum class Claim {
        owned,        // this copy holds the name and serves the object
        running,      // another copy holds it
        unavailable,  // no session bus: the program runs without a name
    };

    explicit DbusControlService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
    ~DbusControlService() override;

    /// Serves the object and takes the name. waitForPrevious: queues behind the copy that holds
    /// the name and returns once it has let go (a restart).
    Claim claim(bool waitForPrevious);
    /// Calls a method of the interface on the copy that holds the name; the error's text, or
    /// empty when the call was answered.
    static QString call(const QString& method, QDBusConnection bus = QDBusConnection::sessionBus());

    QString state() const { return m_state; }
    /// Publishes the state, announcing the change through PropertiesChanged.
    void setState(const QString& state);

public slots:
    // The interface's methods.
    Q_SCRIPTABLE void ShowMainWindow();
    Q_SCRIPTABLE void StartDictation();
    Q_SCRIPTABLE void StopDictation();
    Q_SCRIPTABLE void CancelDictation();
    Q_SCRIPTABLE void ToggleDictation();

signals:
    void showMainWindowRequested();
    void startRequested();
    void stopRequested();
    void cancelRequested();
    void toggleRequested();

private:
    QDBusConnection m_bus;
    QString m_state = QStringLiteral("idle");
    bool m_registered = false;
};
