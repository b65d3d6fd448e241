#include "QtNetworkPath.h"

#include <QNetworkInformation>

#include "platform/Log.h"

QtNetworkPath::QtNetworkPath(QObject* parent) : NetworkPath(parent) {
    // NetworkManager's backend first; without NetworkManager, any that knows reachability
    // (GLib's network monitor).
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(logGeneral) << "no network information backend; treating the network as up";
        return;
    }
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            &QtNetworkPath::update);
    update();
}

QString QtNetworkPath::backendName() const {
    auto* information = QNetworkInformation::instance();
    return information ? information->backendName() : QString();
}

void QtNetworkPath::update() {
    // A local-only network still counts: the service may be on it, as with a usable path
    // that reaches no further than the local network.
    const bool satisfied = QNetworkInformation::instance()->reachability() !=
                           QNetworkInformation::Reachability::Disconnected;
    if (satisfied != m_satisfied) {
        m_satisfied = satisfied;
        emit changed(satisfied);
    }
}
