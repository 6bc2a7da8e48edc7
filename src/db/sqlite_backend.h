#pragma once
// The embedded database: a SQLite file opened through Qt's QSQLITE driver. Statements run on
// the driver's sqlite3 handle after the dialect translation, so the system's Oracle texts give
// Oracle's results (see sqlite_dialect.h).

#include "db/backend.h"
#include "db/sqlite_dialect.h"

#include <QElapsedTimer>
#include <QHash>

struct sqlite3;

namespace vardel::db {

class SqliteBackend final : public Backend
{
public:
    enum class OpenMode
    {
        ExistingOnly, // logon: the file must exist and be a database; nothing is created
        Create        // the admin command's "init": a new file
    };

    // Opens the file. Throws EOracleError with a clear text when the file is missing, is not
    // a database, or stays locked by another process beyond the busy timeout. A file that
    // cannot be written (a read-only medium or folder) is opened for reading; a statement that
    // would change it is then refused with a clear message.
    SqliteBackend(const QString &path, OpenMode mode, int busyTimeoutMs = 5000);
    ~SqliteBackend() override;

    void execute(const QString &statement, const std::vector<BoundValue> &binds,
                 ResultBuffer *result) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QVariant lastInsertRowId() const override;
    qint64 rowsAffected() const override { return m_changes; }
    void setBusyHandler(std::function<void()> handler, int intervalMs) override;

    // Runs a script of SQLite statements as they stand (the schema), in one transaction.
    void executeScript(const QString &sqliteScript);
    sqlite3 *handle() const { return m_handle; }
    const QString &path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    // Runs one SQLite statement as it stands; throws EOracleError.
    void execRaw(const char *sql);
    // The first column of the first row of a SQLite statement as text ("" when none).
    QString queryText(const char *sql);

private:
    const SqliteStatement &translated(const QString &statement);
    [[noreturn]] void fail(int rc) const;
    [[noreturn]] void refuseWrite() const;
    void openConnection(const QString &uri, int busyTimeoutMs);
    void closeConnection();
    static int onProgress(void *self);
    void refuseWhileExecuting() const;

    QString m_path;
    QString m_connectionName;
    sqlite3 *m_handle = nullptr;
    WorkstationFormats m_formats;
    qint64 m_changes = 0;
    bool m_readOnly = false;
    QHash<QString, SqliteStatement> m_cache;
    std::function<void()> m_busyHandler;
    int m_busyInterval = 0;
    QElapsedTimer m_busyTimer;
    bool m_executing = false; // a statement runs (the busy handler may be on the stack)
};

// True when another process has the embedded database open (its connections hold a shared
// lock on the WAL index for as long as they are open) or holds a lock on the file. Closing the
// descriptors this check opens drops any lock this process itself holds on the file, so call it
// only while this process has no connection to it.
bool embeddedDatabaseInUse(const QString &path);

} // namespace vardel::db
