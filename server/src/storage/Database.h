#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>

// The service's database: SQLite by default, PostgreSQL through a connection URL. Each thread
// gets a connection of its own, opened on first use and closed when the thread ends. Every
// statement is prepared and its values bound. A connection found broken after a failed
// statement (the server restarted) is opened anew; the statement is run again on it only when
// that cannot repeat a change: outside a transaction, a read or the start of a transaction.
class Database {
public:
    enum class Dialect { sqlite, postgres };

    /// Opens the database of a URL (empty: a SQLite file at defaultSqlitePath); none and a
    /// message when the URL is unusable or the first connection fails.
    static std::unique_ptr<Database> open(const QString& url, const QString& defaultSqlitePath,
                                          QString& message);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_dialect; }
    /// What the log may say about the database: the driver and place, never a password.
    QString description() const { return m_description; }
    /// This thread's connection.
    QSqlDatabase connection();

    /// Runs one statement with its values bound in order (a statement without values is run
    /// as it stands); throws StorageFailure when it fails.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    /// Whether a trivial query succeeds (on a new connection when this thread's was broken).
    bool reachable();
    /// Marks this thread's connection as inside a transaction or not (SqlTransaction's): a
    /// statement that fails there is never run again, as what came before it is lost.
    void setInTransaction(bool inside);

private:
    Database() = default;
    bool configure(QSqlDatabase& db) const;
    QString connectionName() const;
    /// Runs the statement once; the error's text, and whether the disk was full, when it fails.
    std::optional<QSqlQuery> run(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                                 std::string& error, bool& full) const;

    Dialect m_dialect = Dialect::sqlite;
    QString m_prefix;
    QString m_description;
    QString m_sqlitePath;
    QString m_host;
    int m_port = 5432;
    QString m_name;
    QString m_user;
    QString m_password;
    QString m_options;
};
