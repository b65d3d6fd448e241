/*
 * Authorization answers at once with the current granted flag; posts made while it is false are
 * dropped, not queued.
 */
#include "SimUserNotifications.h"

void SimUserNotifications::requestAuthorization(std::function<void(bool granted)> done) {
    ++authorizationRequests;
    done(granted);
}

void SimUserNotifications::post(const QString& identifier, const QString& title,
                                const QString& body) {
    if (granted) {
        shown.append(Shown{identifier, title, body});
    }
}
