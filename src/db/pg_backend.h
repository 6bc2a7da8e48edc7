#pragma once
// The server database: PostgreSQL, connected through Qt's QPSQL driver; statements run on the
// driver's libpq connection after the dialect translation (pg_dialect.h), with Oracle's
// transaction behaviour: every change waits for an explicit commit, a failed statement undoes
// only itself, and writers take turns (as on the embedded database) so that numbers taken as
// "maximum plus one" inside a write are never drawn twice.

#include "db/backend.h"
#include "db/pg_dialect.h"

#include <QHash>

struct pg_conn;

namespace vardel::db {

class PgBackend final : public Backend
{
public:
    enum class Schema
    {
        Required, // logon: the program's tables must be there
        Optional  // the admin command's "init": an empty database is fine
    };

    // Connects to the database named by a libpq URI ("postgresql://user@host:port/db" and the
    // other forms libpq accepts). The logon's user and password, when given, are the database
    // user's. Gives up after a bounded wait. Throws EOracleError with a clear text that never
    // holds the password.
    explicit PgBackend(const LogonParameters &logon, Schema schema = Schema::Required);
    ~PgBackend() override;

    void execute(const QString &statement, const std::vector<BoundValue> &binds,
                 ResultBuffer *result) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    QVariant lastInsertRowId() const override { return m_lastRowid; }
    qint64 rowsAffected() const override { return m_changes; }

    // Runs a script of PostgreSQL statements as they stand (the schema), in one transaction.
    void executeScript(const QString &script);
    // True when the program's tables are in the database.
    bool hasProgramTables();
    // The number of other connections to this database.
    int otherSessions();
    // The database as the user may read it: no password.
    const QString &displayName() const { return m_display; }
    pg_conn *handle() const { return m_conn; }

private:
    const PgStatement &translated(const QString &statement);
    void setUpSession();
    void ensureConnected();
    void begin();
    // Runs a statement without parameters; throws EOracleError.
    void run(const char *sql);
    [[noreturn]] void connectionLost(const QString &reason);

    QString m_connectionName;
    QString m_display;
    pg_conn *m_conn = nullptr;
    WorkstationFormats m_formats;
    bool m_inTransaction = false;
    qint64 m_changes = 0;
    QVariant m_lastRowid;
    QHash<QString, PgStatement> m_cache;
};

// True for the first argument forms that name a server database.
bool isServerDatabaseName(const QString &name);

} // namespace vardel::db
