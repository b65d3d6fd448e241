#pragma once

#include <QDBusConnection>
#include <QObject>

// Announces that the machine woke from sleep, from logind's PrepareForSleep(false) on the
// system bus. Without a reachable logind it stays silent.
class LogindWakeWatcher : public QObject {
    Q_OBJECT
public:
    explicit LogindWakeWatcher(QDBusConnection bus = QDBusConnection::systemBus(),
                               QObject* parent = nullptr);

    /// True when the watch on logind's signal is in place.
    bool isWatching() const { return m_watching; }

signals:
    /// The machine woke from sleep.
    void didWake();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};
