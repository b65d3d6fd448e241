/*
 * Implements Database: open turns the URL into driver settings, prepares the SQLite file with
 * owner-only mode or collects PostgreSQL parameters, and opens the first connection. Connections
 * are named from an instance prefix plus the calling thread's id and kept in QSqlDatabase's
 * registry; each thread's thread_local list removes its own when that thread exits. exec runs
 * statements through run and, when one fails, decides from the thread's transaction marks, a test
 * query and the statement's first word whether to reopen the connection and try once more.
 * setInTransaction keeps those marks.
 */
#include "storage/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include "storage/SqlTransaction.h"
#include "storage/StorageFailure.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Counts Database objects made in this process, so two instances never share connection names,
// even on one thread.
QAtomicInt instances;

// The connections this thread opened; removed when the thread ends.
struct ThreadConnections {
    // Names added by connection() on this thread, from any Database instance.
    QStringList names;
    // Names of this thread's connections now inside a transaction, kept by setInTransaction.
    QStringList inTransaction;
    // Runs at thread exit; the destructor of Database takes its own name out first, so it is not
    // removed twice.
    ~ThreadConnections() {
        for (const QString& name : names) {
            QSqlDatabase::removeDatabase(name);
        }
    }
};
thread_local ThreadConnections threadConnections;

// Statements that change nothing, so that running one again cannot repeat a change.
bool isRepeatable(const QString& sql) {
    // Matching is on the exact upper-case prefix, so "select 1" is not taken as repeatable.
    return sql.startsWith(QLatin1String("SELECT ")) || sql.startsWith(QLatin1String("BEGIN"));
}

bool isChange(const QString& sql) {
    return sql.startsWith(QLatin1String("INSERT ")) || sql.startsWith(QLatin1String("UPDATE ")) ||
           sql.startsWith(QLatin1String("DELETE "));
}

// SQLITE_FULL, and PostgreSQL's disk_full.
bool isDiskFull(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("13") || code == QLatin1String("53100");
}

// Only these connection options may come from the URL query; any other name makes open fail.
const QStringList postgresOptions{"sslmode", "sslrootcert",     "sslcert",
                                  "sslkey",  "connect_timeout", "application_name"};

}  // namespace

std::unique_ptr<Database> Database::open(const QString& url, const QString& defaultSqlitePath,
                                         QString& message) {
    std::unique_ptr<Database> database(new Database);
    // fetchAndAddRelaxed returns the old count: the first instance's prefix ends in "0-", the next
    // in "1-".
    database->m_prefix = QStringLiteral("voxlin-db-%1-").arg(instances.fetchAndAddRelaxed(1));
    if (url.isEmpty()) {
        database->m_sqlitePath = defaultSqlitePath;
    } else {
        const QUrl parsed(url, QUrl::StrictMode);
        const QString scheme = parsed.scheme();
        if (scheme == QLatin1String("sqlite")) {
            database->m_sqlitePath = parsed.path();
            if (!QDir::isAbsolutePath(database->m_sqlitePath) || parsed.hasQuery()) {
                message = QStringLiteral("A sqlite:// database URL needs an absolute path.");
                return nullptr;
            }
        } else if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
            database->m_dialect = Dialect::postgres;
            database->m_host = parsed.host();
            // 5432 when the URL names no port.
            database->m_port = parsed.port(5432);
            database->m_name = parsed.path().mid(1);
            database->m_user = parsed.userName();
            database->m_password = parsed.password();
            QStringList connectOptions;
            for (const auto& [name, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
                // A ';' in a value is refused because the options are joined with ';':
                // "?sslmode=require&connect_timeout=5" becomes
                // "sslmode=require;connect_timeout=5".
                if (!postgresOptions.contains(name) || value.contains(QLatin1Char(';'))) {
                    message = QStringLiteral("The database URL option \"%1\" is not supported.")
                                  .arg(name);
                    return nullptr;
                }
                connectOptions << name + QLatin1Char('=') + value;
            }
            database->m_options = connectOptions.join(QLatin1Char(';'));
            if (database->m_host.isEmpty() || database->m_name.isEmpty()) {
                message = QStringLiteral("A postgresql:// database URL needs a host and a name.");
                return nullptr;
            }
        } else {
            message =
                QStringLiteral("The database URL must start with sqlite:// or postgresql://.");
            return nullptr;
        }
    }
    if (database->m_dialect == Dialect::sqlite) {
        database->m_description = QStringLiteral("SQLite %1").arg(database->m_sqlitePath);
        QDir().mkpath(QFileInfo(database->m_sqlitePath).absolutePath());
        // SQLite gives its -wal and -shm files the mode of the database file.
        const int fd = ::open(QFile::encodeName(database->m_sqlitePath).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
    } else {
        database->m_description = QStringLiteral("PostgreSQL %1@%2:%3/%4")
                                      .arg(database->m_user, database->m_host)
                                      .arg(database->m_port)
                                      .arg(database->m_name);
    }
    // Opening this thread's connection now makes a bad path, host or password show at start rather
    // than at the first request.
    QSqlDatabase first = database->connection();
    if (!first.isOpen()) {
        message = QStringLiteral("The database (%1) cannot be opened: %2")
                      .arg(database->m_description, first.lastError().text());
        return nullptr;
    }
    if (database->m_dialect == Dialect::sqlite) {
        // A file made by an earlier version, or its side files, may still be readable by others.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QString path = database->m_sqlitePath + suffix;
            if (QFile::exists(path)) {
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        }
    }
    return database;
}

Database::~Database() {
    // Worker threads have ended by now; only this thread's connection is left.
    const QString name = connectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        threadConnections.names.removeAll(name);
    }
}

QString Database::connectionName() const {
    // The thread id as a number makes the name distinct per thread within this instance.
    return m_prefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

QSqlDatabase Database::connection() {
    const QString name = connectionName();
    if (QSqlDatabase::contains(name)) {
        // database(name, false) fetches without opening; a closed connection, as exec leaves a
        // broken one, is reopened and configured again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() && db.open()) {
            configure(db);
        }
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_dialect == Dialect::sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    // Recorded before opening, so the thread's exit removes it even when the open fails; a failed
    // open hands back a closed connection, which run reports.
    threadConnections.names << name;
    if (m_dialect == Dialect::sqlite) {
        db.setDatabaseName(m_sqlitePath);
        // Writers from several threads wait for each other instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setDatabaseName(m_name);
        db.setUserName(m_user);
        db.setPassword(m_password);
        db.setConnectOptions(m_options);
    }
    if (db.open()) {
        configure(db);
    }
    return db;
}

bool Database::configure(QSqlDatabase& db) const {
    // PostgreSQL gets no per-connection setup.
    if (m_dialect != Dialect::sqlite) {
        return true;
    }
    QSqlQuery query(db);
    // WAL lets readers go on while one thread writes.
    return query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
           query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& values) {
    if (m_dialect == Dialect::postgres && isChange(sql) &&
        !threadConnections.inTransaction.contains(connectionName())) {
        // A change on its own runs in a transaction of its own: a connection dropped by a
        // server restart then fails at the transaction's start, which runs again on a new
        // connection, instead of at the change, which cannot be known not to have happened.
        SqlTransaction transaction(*this);
        // Once the transaction has marked this connection, this call takes the plain path below
        // instead of wrapping again.
        QSqlQuery query = exec(sql, values);
        transaction.commit();
        return query;
    }
    QSqlDatabase db = connection();
    std::string error;
    bool full = false;
    if (auto query = run(db, sql, values, error, full)) {
        return std::move(*query);
    }
    // Inside a transaction the failure is thrown at once, before any test of the connection.
    if (threadConnections.inTransaction.contains(db.connectionName())) {
        throw StorageFailure(error, full);
    }
    // A connection the server dropped still looks open: only a trivial query tells.
    if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"))) {
        throw StorageFailure(error, full);
    }
    // Closing keeps the registry entry, so connection() reopens the same name and configures it
    // again.
    db.close();
    db = connection();
    // Only a SELECT or BEGIN reaches the second try.
    if (!isRepeatable(sql)) {
        // It may have been applied before the connection broke.
        throw StorageFailure(error);
    }
    // Second and last try: a SELECT after a PostgreSQL restart succeeds here on the new
    // connection.
    if (auto query = run(db, sql, values, error, full)) {
        return std::move(*query);
    }
    throw StorageFailure(error, full);
}

std::optional<QSqlQuery> Database::run(QSqlDatabase& db, const QString& sql,
                                       const QVariantList& values, std::string& error,
                                       bool& full) const {
    if (!db.isOpen()) {
        error = "no database connection: " + db.lastError().text().toStdString();
        return std::nullopt;
    }
    QSqlQuery query(db);
    if (values.isEmpty()) {
        // Schema and transaction statements: PostgreSQL cannot prepare them, and they take
        // no values.
        if (!query.exec(sql)) {
            error = "a statement failed: " + query.lastError().text().toStdString();
            // Only an execution failure can mark the disk full; a failed prepare leaves the flag
            // untouched.
            full = isDiskFull(query.lastError());
            return std::nullopt;
        }
        return query;
    }
    if (!query.prepare(sql)) {
        error = "cannot prepare a statement: " + query.lastError().text().toStdString();
        return std::nullopt;
    }
    // Values bind to the '?' marks by position, in the order given.
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        error = "a statement failed: " + query.lastError().text().toStdString();
        full = isDiskFull(query.lastError());
        return std::nullopt;
    }
    return query;
}

bool Database::reachable() {
    try {
        QSqlQuery query = exec(QStringLiteral("SELECT 1"));
        // A query that runs but returns no row, or not 1, also counts as unreachable.
        return query.next() && query.value(0).toInt() == 1;
    } catch (const StorageFailure&) {
        return false;
    }
}

void Database::setInTransaction(bool inside) {
    const QString name = connectionName();
    // Removing first keeps the name listed at most once, so marking twice and clearing once leaves
    // it unmarked.
    threadConnections.inTransaction.removeAll(name);
    if (inside) {
        threadConnections.inTransaction << name;
    }
}
