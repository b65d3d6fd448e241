#pragma once

#include <QDBusConnection>
#include <QObject>

// Switches the session's accessibility bus on (org.a11y.Status IsEnabled), as an assistive
// tool does: toolkits and browsers started afterwards export their trees. Applications
// already running may need a restart (Qt only looks at start-up).
class A11yBusSwitch : public QObject {
    Q_OBJECT
public:
    explicit A11yBusSwitch(QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);

    /// Reads the switch and turns it on when it is off; returns at once.
    void enable();

private:
    void turnOn();

    QDBusConnection m_bus;
};
