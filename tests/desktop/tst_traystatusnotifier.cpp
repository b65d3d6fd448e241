#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/x11/X11DesktopShell.h"
#include "window/TrayIcon.h"
#include "window/models/StatusMenuModel.h"

namespace {

// One entry of an exported menu: its id, then its label, "-" for a separator.
struct Entry {
    int id = 0;
    QString row;
};

// Reads a com.canonical.dbusmenu layout node, (ia{sv}av), into its children's entries.
QList<Entry> menuEntries(const QDBusArgument& node) {
    QList<Entry> entries;
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        const QDBusArgument childNode = child.variant().value<QDBusArgument>();
        int childId = 0;
        QVariantMap childProperties;
        childNode.beginStructure();
        childNode >> childId >> childProperties;
        childNode.endStructure();
        Entry entry{childId, childProperties.value(QStringLiteral("label")).toString()};
        if (childProperties.value(QStringLiteral("type")).toString() ==
            QLatin1String("separator")) {
            entry.row = QStringLiteral("-");
        }
        entries << entry;
    }
    node.endArray();
    node.endStructure();
    return entries;
}

}  // namespace

// With a StatusNotifierWatcher and a host on the session bus, the item registers there and
// exports its menu over D-Bus, where the host draws it and sends clicks. Calls come from a
// connection of their own, as they would from the host's process.
class TrayStatusNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Before the first tray icon: Qt asks once per process whether a host exists.
        m_watcher = m_apps.startHelper(QStringLiteral(VOXLIN_FAKESNIWATCHER), {});
        QVERIFY(!m_watcher->waitForLine(QStringLiteral("ready")).isEmpty());
    }

    void registersAndExportsTheMenu() {
        StatusMenuModel model;
        X11DesktopShell shell;
        TrayIcon tray(model, shell);
        model.menu()->add(QStringLiteral("open"), QStringLiteral("Open Voxlin"));
        model.menu()->addSeparator();
        model.menu()->add(QStringLiteral("quit"), QStringLiteral("Quit Voxlin"));
        model.setIcon(QStringLiteral("mic"));
        tray.show();
        QVERIFY(!tray.isWaitingForHost());

        const QString line = m_watcher->waitForLine(QStringLiteral("registered "), 10000);
        QVERIFY2(!line.isEmpty(), "the item did not register with the watcher");
        QString service = line.section(QLatin1Char(' '), 1).trimmed();
        QString itemPath = QStringLiteral("/StatusNotifierItem");
        if (const qsizetype slash = service.indexOf(QLatin1Char('/')); slash > 0) {
            itemPath = service.mid(slash);
            service = service.left(slash);
        }

        QCOMPARE(property(service, itemPath, QStringLiteral("Status")).toString(),
                 QStringLiteral("Active"));
        const QVariant menu = property(service, itemPath, QStringLiteral("Menu"));
        const QString menuPath = menu.value<QDBusObjectPath>().path();
        QVERIFY2(!menuPath.isEmpty(), "the item names no menu");

        QDBusMessage layout = QDBusMessage::createMethodCall(
            service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList();
        const QDBusMessage reply = call(layout);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().size(), 2);
        const QList<Entry> entries = menuEntries(reply.arguments().at(1).value<QDBusArgument>());
        QStringList rows;
        for (const Entry& entry : entries) {
            rows << entry.row;
        }
        QCOMPARE(rows, (QStringList{QStringLiteral("Open Voxlin"), QStringLiteral("-"),
                                    QStringLiteral("Quit Voxlin")}));

        // A click in the host's drawing of the menu reaches the model's item.
        QSignalSpy chosen(model.menu(), &MenuModel::triggered);
        QDBusMessage click = QDBusMessage::createMethodCall(
            service, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        click << entries.at(2).id << QStringLiteral("clicked")
              << QVariant::fromValue(QDBusVariant(QString())) << uint(0);
        QCOMPARE(call(click).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("quit"));
    }

private:
    // Sends the call and runs the event loop until its answer: the item answers from this
    // very thread.
    static QDBusMessage call(const QDBusMessage& message) {
        QDBusConnection host =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        QDBusPendingCall pending = host.asyncCall(message, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) {
            return QDBusMessage::createError(QStringLiteral("test.NoAnswer"),
                                             QStringLiteral("no answer in time"));
        }
        return pending.reply();
    }

    static QVariant property(const QString& service, const QString& path, const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusMessage reply = call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        const QVariant value = reply.arguments().at(0).value<QDBusVariant>().variant();
        if (value.canConvert<QDBusArgument>()) {
            QDBusObjectPath path;
            value.value<QDBusArgument>() >> path;
            return QVariant::fromValue(path);
        }
        return value;
    }

    DesktopApps m_apps;
    HelperProcess* m_watcher = nullptr;
};

QTEST_MAIN(TrayStatusNotifierTest)
#include "tst_traystatusnotifier.moc"
