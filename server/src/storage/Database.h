#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

// The service's database: SQLite by default, PostgreSQL through a connection URL. Each thread
// gets a connection of its own, opened on first use and closed when the thread ends. Every
// statement is prepared and its values bound.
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

private:
    Database() = default;
    bool configure(QSqlDatabase& db) const;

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
