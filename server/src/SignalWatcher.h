#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the main thread (the handler only writes a
// byte to a socket pair; the event loop reads it).
class SignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

signals:
    /// SIGTERM or SIGINT arrived.
    void terminate();

private:
    QSocketNotifier* m_notifier = nullptr;
};
