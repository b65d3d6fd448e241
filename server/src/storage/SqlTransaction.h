#pragma once

class Database;

// A transaction on this thread's connection, rolled back unless committed. SQLite takes its
// write lock at the start, so that two writers never deadlock upgrading a read.
class SqlTransaction {
public:
    /// Begins; throws StorageFailure when it cannot.
    explicit SqlTransaction(Database& database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    /// Commits; throws StorageFailure when it cannot.
    void commit();

private:
    Database& m_database;
    bool m_open = false;
};
