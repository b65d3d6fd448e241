#include "storage/SqlTransaction.h"

#include "storage/Database.h"
#include "storage/StorageFailure.h"

SqlTransaction::SqlTransaction(Database& database) : m_database(database) {
    m_database.exec(m_database.dialect() == Database::Dialect::sqlite
                        ? QStringLiteral("BEGIN IMMEDIATE")
                        : QStringLiteral("BEGIN"));
    m_database.setInTransaction(true);
    m_open = true;
}

SqlTransaction::~SqlTransaction() {
    if (!m_open) {
        return;
    }
    // Outside the transaction's mark, a rollback that fails on a broken connection has the
    // connection opened anew for the next request.
    m_database.setInTransaction(false);
    try {
        m_database.exec(QStringLiteral("ROLLBACK"));
    } catch (const StorageFailure&) {
        // The connection is gone; so is the transaction.
    }
}

void SqlTransaction::commit() {
    m_database.exec(QStringLiteral("COMMIT"));
    m_database.setInTransaction(false);
    m_open = false;
}
