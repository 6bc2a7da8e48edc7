#pragma once
// The seam between the access layer and a database engine. The layer hands an engine the
// statement text as the system wrote it (Oracle SQL) and the bound values; each engine makes
// it run there with Oracle's results and returns the rows fully fetched.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace vardel::db {

// The kinds a column can have, as the layer reads them back.
enum class FieldKind
{
    Integer,
    Number,
    Text,
    Date
};

struct ColumnInfo
{
    QString name;                     // upper-cased, as Oracle names unquoted columns
    FieldKind kind = FieldKind::Text; //
    int size = 0;                     // declared width of a text column, 0 when unknown
};

// Rows of a result, fetched in full. Values are null (invalid QVariant), qint64, double,
// QString, or, for Date columns, a double counting days (and fractions of a day) from
// 30 December 1899.
struct ResultBuffer
{
    std::vector<ColumnInfo> columns;
    std::vector<QVariant> values; // row-major
    qsizetype rowCount = 0;

    const QVariant &at(qsizetype row, int column) const
    {
        return values[size_t(row * qsizetype(columns.size()) + column)];
    }
    QVariant &at(qsizetype row, int column)
    {
        return values[size_t(row * qsizetype(columns.size()) + column)];
    }
    int columnIndex(const QString &name) const; // without regard to case; -1 when absent
    void clear()
    {
        columns.clear();
        values.clear();
        rowCount = 0;
    }
};

// A value bound to a placeholder ":NAME" of a statement.
struct BoundValue
{
    QString name;   // without the colon
    QVariant value; // null, qint64, double, QString, QDate or QDateTime
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Runs one statement. When `result` is given and the statement returns rows, they are all
    // fetched into it (its columns are set even when there is no row). Throws EOracleError.
    virtual void execute(const QString &statement, const std::vector<BoundValue> &binds,
                         ResultBuffer *result) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // True while a transaction holds uncommitted work (or was declared read-write).
    virtual bool inTransaction() const = 0;
    // The rowid of the row the last INSERT added.
    virtual QVariant lastInsertRowId() const = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual qint64 rowsAffected() const = 0;
    // While set, `handler` is called every `intervalMs` (0: as often as the engine can) while a
    // long statement runs, so a window can repaint; it must not use the database. An engine
    // that cannot interrupt its statements never calls it. An empty handler removes it.
    virtual void setBusyHandler(std::function<void()> handler, int intervalMs)
    {
        (void)handler;
        (void)intervalMs;
    }
};

struct LogonParameters
{
    QString database;
    QString username;
    QString password;
    // Called every few tens of milliseconds while a server is being reached (the window keeps
    // painting); empty: the wait is silent.
    std::function<void()> whileWaiting;
};

// Connects to the database named by the logon parameters: a file path or "sqlite:PATH" is the
// embedded database, "postgresql://..." a server, anything else an Oracle name reached through
// an installed Qt driver. Throws EOracleError with a clear text when that is not possible.
std::unique_ptr<Backend> connectBackend(const LogonParameters &logon);

// True when connectBackend takes `name` (without "sqlite:") for the path of an embedded
// database file.
bool isEmbeddedDatabasePath(const QString &name);

} // namespace vardel::db
