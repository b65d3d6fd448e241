/*
 * Public fields script the authorization answer and let tests read back each shown notification
 * and count the authorization requests.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "platform/UserNotifications.h"

// Records notifications shown.
class SimUserNotifications : public UserNotifications {
public:
    void requestAuthorization(std::function<void(bool granted)> done) override;
    void post(const QString& identifier, const QString& title, const QString& body) override;

    struct Shown {
        QString identifier, title, body;
    };
    QList<Shown> shown;
    bool granted = true;
    int authorizationRequests = 0;
};
