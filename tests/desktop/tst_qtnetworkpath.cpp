// Network state as Qt's backend reports it; no backend, or an unknown state, is online.
#include <QNetworkInformation>
#include <QTest>

#include "platform/linux/QtNetworkPath.h"

class TestQtNetworkPath : public QObject {
    Q_OBJECT

private slots:
    void answersFromTheBackend();
};

// The expected values are read from the same QNetworkInformation instance the path uses. The path
// is satisfied unless that instance reports Disconnected, and it has a backend name exactly when
// an instance exists.
void TestQtNetworkPath::answersFromTheBackend() {
    QtNetworkPath path;
    const QNetworkInformation* information = QNetworkInformation::instance();
    qInfo() << "backend:" << path.backendName() << "reachability:"
            << (information ? information->reachability()
                            : QNetworkInformation::Reachability::Unknown);
    // Having no instance, or an Unknown reachability, does not count as disconnected, so
    // isSatisfied must then be true.
    const bool disconnected = information && information->reachability() ==
                                                 QNetworkInformation::Reachability::Disconnected;
    QCOMPARE(path.isSatisfied(), !disconnected);
    QCOMPARE(path.backendName().isEmpty(), information == nullptr);
}

QTEST_GUILESS_MAIN(TestQtNetworkPath)
#include "tst_qtnetworkpath.moc"
