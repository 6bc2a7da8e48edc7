#include "db/sqlite_backend.h"

#include "common/errors.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace vardel::db {

namespace {

QAtomicInt connectionCounter;

FieldKind kindFromDeclaredType(const char *declared, int &size)
{
    size = 0;
    if (!declared)
        return FieldKind::Text;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.startsWith("INT"))
        return FieldKind::Integer;
    if (type.startsWith("NUMBER") || type.startsWith("NUMERIC") || type.startsWith("REAL") ||
        type.startsWith("FLOAT") || type.startsWith("DOUBLE") || type.startsWith("DECIMAL"))
        return FieldKind::Number;
    if (type.startsWith("DATE") || type.startsWith("TIMESTAMP"))
        return FieldKind::Date;
    const int open = type.indexOf('(');
    if (open > 0)
        size = type.mid(open + 1, type.indexOf(')') - open - 1).toInt();
    return FieldKind::Text;
}

// SQLite reports a named CHECK constraint as "CHECK constraint failed: <name>"; the schema
// names each such constraint with the database message the user should read.
QString databaseMessage(sqlite3 *handle, int rc)
{
    QString text = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                          : QString::fromUtf8(sqlite3_errstr(rc));
    const QLatin1StringView check("CHECK constraint failed: ");
    if (text.startsWith(check))
        text = text.mid(check.size());
    return text;
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray iso = isoFromDateTime(QDateTime(value.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray iso = isoFromDateTime(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString text = value.toString();
        if (text.isEmpty()) { // Oracle keeps no empty texts: '' is NULL
            sqlite3_bind_null(stmt, index);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

} // namespace

SqliteBackend::SqliteBackend(const QString &path, OpenMode mode, int busyTimeoutMs) : m_path(path)
{
    const QFileInfo info(path);
    if (mode == OpenMode::ExistingOnly && !info.exists())
        throw EOracleError(QStringLiteral("Datoteka baze podatkov \"%1\" ne obstaja.").arg(path));
    if (info.exists() && info.isDir())
        throw EOracleError(QStringLiteral("\"%1\" je mapa, ne datoteka baze podatkov.").arg(path));

    m_connectionName = QStringLiteral("vardel-sqlite-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(QStringLiteral("Gonilnik QSQLITE za vgrajeno bazo ni nameščen."));
        }
        // A URI with mode=rw never creates the file; mode=rwc does (init only).
        QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
        uri.setQuery(mode == OpenMode::ExistingOnly ? QStringLiteral("mode=rw")
                                                    : QStringLiteral("mode=rwc"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(
                QStringLiteral("Baze podatkov \"%1\" ni mogoče odpreti: %2").arg(path, reason));
        }
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(h.constData());
    }
    if (!m_handle) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EOracleError(QStringLiteral("Gonilnik QSQLITE ne da dostopa do baze."));
    }
    sqlite3_busy_timeout(m_handle, busyTimeoutMs);
    registerSqliteFunctions(m_handle, &m_formats);
    try {
        // Reading the schema proves the file is a database and not held by an exclusive lock.
        execRaw("SELECT count(*) FROM sqlite_master");
        execRaw("PRAGMA synchronous=FULL");
        if (mode == OpenMode::Create)
            execRaw("PRAGMA journal_mode=WAL");
    } catch (const EOracleError &e) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_handle = nullptr;
        if (e.message().contains(QLatin1StringView("not a database")))
            throw EOracleError(
                QStringLiteral("Datoteka \"%1\" ni baza podatkov (%2).").arg(path, e.message()));
        throw EOracleError(
            QStringLiteral("Baze podatkov \"%1\" ni mogoče odpreti: %2").arg(path, e.message()));
    }
}

SqliteBackend::~SqliteBackend()
{
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqliteBackend::fail(int rc) const
{
    throw EOracleError(databaseMessage(m_handle, rc), rc);
}

void SqliteBackend::execRaw(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_handle, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw EOracleError(text, rc);
    }
}

const SqliteStatement &SqliteBackend::translated(const QString &statement)
{
    auto it = m_cache.constFind(statement);
    if (it != m_cache.constEnd())
        return *it;
    if (m_cache.size() > 512)
        m_cache.clear();
    return *m_cache.insert(statement, translateForSqlite(statement));
}

void SqliteBackend::execute(const QString &statement, const std::vector<BoundValue> &binds,
                            ResultBuffer *result)
{
    const SqliteStatement &t = translated(statement);
    if (t.isEmpty)
        throw EOracleError(QStringLiteral("ORA-00900: invalid SQL statement"));
    if (t.setTransaction) {
        if (!sqlite3_get_autocommit(m_handle))
            throw EOracleError(
                QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction"));
        // The write lock is taken at once: a busy database waits here, not half-way.
        execRaw("BEGIN IMMEDIATE");
        return;
    }
    // Oracle keeps every change in a transaction until an explicit commit.
    if (!t.isQuery && sqlite3_get_autocommit(m_handle))
        execRaw("BEGIN IMMEDIATE");

    StatementGuard guard;
    const QByteArray sql = t.sql.toUtf8();
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &guard.stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!guard.stmt)
        throw EOracleError(QStringLiteral("ORA-00900: invalid SQL statement"));
    // One statement per call: anything after it (a ';' and more) is refused.
    for (const char *p = tail; p && *p; ++p) {
        if (*p == ';' || !std::isspace(static_cast<unsigned char>(*p)))
            throw EOracleError(QStringLiteral("ORA-00911: invalid character"));
    }

    const int params = sqlite3_bind_parameter_count(guard.stmt);
    for (int i = 1; i <= params; ++i) {
        const char *name = sqlite3_bind_parameter_name(guard.stmt, i);
        const QString wanted = name ? QString::fromUtf8(name + 1) : QString();
        const BoundValue *found = nullptr;
        for (const BoundValue &b : binds) {
            if (b.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = &b;
                break;
            }
        }
        if (!found)
            throw EOracleError(QStringLiteral("ORA-01008: not all variables bound"));
        bindValue(guard.stmt, i, found->value);
    }

    const int columns = sqlite3_column_count(guard.stmt);
    if (result) {
        result->clear();
        result->columns.resize(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            ColumnInfo &info = result->columns[size_t(c)];
            info.name = QString::fromUtf8(sqlite3_column_name(guard.stmt, c)).toUpper();
            info.kind = kindFromDeclaredType(sqlite3_column_decltype(guard.stmt, c), info.size);
        }
    }
    std::vector<char> kindKnown(size_t(columns), 0);
    for (int c = 0; c < columns && result; ++c)
        kindKnown[size_t(c)] = sqlite3_column_decltype(guard.stmt, c) != nullptr;

    while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
        if (!result)
            continue;
        for (int c = 0; c < columns; ++c) {
            ColumnInfo &info = result->columns[size_t(c)];
            switch (sqlite3_column_type(guard.stmt, c)) {
            case SQLITE_INTEGER:
                result->values.emplace_back(qint64(sqlite3_column_int64(guard.stmt, c)));
                if (!kindKnown[size_t(c)]) {
                    info.kind = FieldKind::Integer;
                    kindKnown[size_t(c)] = 1;
                }
                if (info.kind == FieldKind::Date)
                    result->values.back() = QVariant(); // not a day
                break;
            case SQLITE_FLOAT:
                result->values.emplace_back(sqlite3_column_double(guard.stmt, c));
                if (!kindKnown[size_t(c)]) {
                    info.kind = FieldKind::Number;
                    kindKnown[size_t(c)] = 1;
                }
                break;
            case SQLITE_TEXT: {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(guard.stmt, c));
                const int len = sqlite3_column_bytes(guard.stmt, c);
                double days = 0;
                if (info.kind == FieldKind::Date && isoToDayNumber(p, len, days)) {
                    result->values.emplace_back(days);
                } else {
                    result->values.emplace_back(QString::fromUtf8(p, len));
                    if (!kindKnown[size_t(c)]) {
                        info.kind = FieldKind::Text;
                        kindKnown[size_t(c)] = 1;
                    }
                }
                break;
            }
            case SQLITE_NULL:
                result->values.emplace_back();
                break;
            default: { // BLOB: shown as its bytes
                const auto *p = static_cast<const char *>(sqlite3_column_blob(guard.stmt, c));
                result->values.emplace_back(
                    QString::fromUtf8(p, sqlite3_column_bytes(guard.stmt, c)));
            }
            }
        }
        ++result->rowCount;
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    m_changes = t.isQuery ? 0 : sqlite3_changes64(m_handle);
}

void SqliteBackend::commit()
{
    if (!sqlite3_get_autocommit(m_handle))
        execRaw("COMMIT");
}

void SqliteBackend::rollback()
{
    if (!sqlite3_get_autocommit(m_handle))
        execRaw("ROLLBACK");
}

bool SqliteBackend::inTransaction() const
{
    return !sqlite3_get_autocommit(m_handle);
}

QVariant SqliteBackend::lastInsertRowId() const
{
    return qint64(sqlite3_last_insert_rowid(m_handle));
}

void SqliteBackend::executeScript(const QString &sqliteScript)
{
    const QByteArray utf8 = sqliteScript.toUtf8();
    execRaw("BEGIN IMMEDIATE");
    try {
        execRaw(utf8.constData());
        execRaw("COMMIT");
    } catch (...) {
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace vardel::db
