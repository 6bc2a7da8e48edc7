#pragma once
// A database reached through an installed Qt SQL driver (Oracle through QOCI or an ODBC data
// source). The statements are Oracle SQL already, so they pass unchanged.

#include "db/backend.h"

namespace vardel::db {

class QtSqlBackend final : public Backend
{
public:
    // Connects with `driver` ("QOCI", "QODBC", ...). Throws EOracleError with the driver's text.
    QtSqlBackend(const QString &driver, const LogonParameters &logon);
    ~QtSqlBackend() override;

    void execute(const QString &statement, const std::vector<BoundValue> &binds,
                 ResultBuffer *result) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    QVariant lastInsertRowId() const override { return m_lastInsertId; }
    qint64 rowsAffected() const override { return m_changes; }

private:
    QString m_connectionName;
    bool m_inTransaction = false;
    QVariant m_lastInsertId;
    qint64 m_changes = 0;
};

} // namespace vardel::db
