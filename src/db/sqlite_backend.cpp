#include "db/sqlite_backend.h"

#include "common/errors.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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
// names each such constraint with the database message the user should read. Key and NOT NULL
// violations get Oracle's error codes in front of SQLite's description of them.
QString databaseMessage(sqlite3 *handle, int rc)
{
    QString text =
        handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    const QLatin1StringView check("CHECK constraint failed: ");
    const QLatin1StringView unique("UNIQUE constraint failed: ");
    const QLatin1StringView notNull("NOT NULL constraint failed: ");
    if (text.startsWith(check))
        text = text.mid(check.size());
    else if (text.startsWith(unique))
        text = QStringLiteral("ORA-00001: unique constraint violated (%1)")
                   .arg(text.mid(unique.size()));
    else if (text.startsWith(notNull))
        text =
            QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(text.mid(notNull.size()));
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

// What the fetch remembers per column.
class ColumnFetch
{
public:
    bool kindKnown = false; // the kind comes from the declared type or the first value

    // A stored DATE text as a day number; false when it is not one. The cells of a report
    // share one date, so the last text read is remembered with its day.
    bool day(const char *p, int len, double &days)
    {
        if (m_dayKnown && m_dayText.size() == len &&
            std::memcmp(m_dayText.constData(), p, size_t(len)) == 0) {
            days = m_day;
            return m_dayValid;
        }
        m_dayValid = isoToDayNumber(p, len, m_day);
        m_dayKnown = true;
        m_dayText.resize(len);
        std::memcpy(m_dayText.data(), p, size_t(len));
        days = m_day;
        return m_dayValid;
    }

private:
    QByteArray m_dayText;
    double m_day = 0;
    bool m_dayKnown = false;
    bool m_dayValid = false;
};

// Reads column `c` of the current row into `row` (null stays null). A DATE column's stored
// text becomes its day number; a column without a declared type takes the kind of its first
// value that is not NULL.
void readValue(sqlite3_stmt *stmt, int c, ColumnInfo &info, ColumnFetch &fetch,
               ResultBuffer &result, ResultBuffer::Row row)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        if (!fetch.kindKnown) {
            info.kind = FieldKind::Integer;
            fetch.kindKnown = true;
        }
        if (info.kind != FieldKind::Date) // a number in a DATE column is not a day: null
            row.setInteger(c, sqlite3_column_int64(stmt, c));
        return;
    case SQLITE_FLOAT:
        if (!fetch.kindKnown) {
            info.kind = FieldKind::Number;
            fetch.kindKnown = true;
        }
        row.setNumber(c, sqlite3_column_double(stmt, c));
        return;
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        const int len = sqlite3_column_bytes(stmt, c);
        double days = 0;
        if (info.kind == FieldKind::Date && fetch.day(p, len, days)) {
            row.setNumber(c, days);
            return;
        }
        if (!fetch.kindKnown) {
            info.kind = FieldKind::Text;
            fetch.kindKnown = true;
        }
        result.setText(row, c, p, len);
        return;
    }
    case SQLITE_NULL:
        return;
    default: { // BLOB: shown as its bytes
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, c));
        result.setText(row, c, p, sqlite3_column_bytes(stmt, c));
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
    // A file on a read-only medium, or in a folder where the journal files cannot be created,
    // is opened for reading only.
    m_readOnly = mode == OpenMode::ExistingOnly &&
                 (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable());

    // A URI with mode=rw never creates the file; mode=rwc does (init only).
    const auto uri = [&info](const QString &query) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(query);
        return url.toString(QUrl::FullyEncoded);
    };
    openConnection(uri(mode == OpenMode::Create ? QStringLiteral("mode=rwc")
                       : m_readOnly             ? QStringLiteral("mode=ro")
                                                : QStringLiteral("mode=rw")),
                   busyTimeoutMs);
    try {
        try {
            // Reading the schema proves the file is a database and not held by an exclusive
            // lock.
            execRaw("SELECT count(*) FROM sqlite_master");
        } catch (const EOracleError &e) {
            // A database in WAL mode on a medium where its index file cannot be created is read
            // as it lies: nobody can change it there.
            if (!m_readOnly || (e.code() & 0xff) != SQLITE_CANTOPEN)
                throw;
            closeConnection();
            openConnection(uri(QStringLiteral("mode=ro&immutable=1")), busyTimeoutMs);
            execRaw("SELECT count(*) FROM sqlite_master");
        }
        if (!m_readOnly)
            execRaw("PRAGMA synchronous=FULL");
        if (mode == OpenMode::Create)
            execRaw("PRAGMA journal_mode=WAL");
    } catch (const EOracleError &e) {
        closeConnection();
        if (e.message().contains(QLatin1StringView("not a database")))
            throw EOracleError(
                QStringLiteral("Datoteka \"%1\" ni baza podatkov (%2).").arg(path, e.message()));
        throw EOracleError(
            QStringLiteral("Baze podatkov \"%1\" ni mogoče odpreti: %2").arg(path, e.message()));
    }
}

void SqliteBackend::openConnection(const QString &uri, int busyTimeoutMs)
{
    m_connectionName =
        QStringLiteral("vardel-sqlite-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(QStringLiteral("Gonilnik QSQLITE za vgrajeno bazo ni nameščen."));
        }
        db.setDatabaseName(uri);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(
                QStringLiteral("Baze podatkov \"%1\" ni mogoče odpreti: %2").arg(m_path, reason));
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
}

void SqliteBackend::closeConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_handle = nullptr;
}

SqliteBackend::~SqliteBackend()
{
    if (m_handle && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    closeConnection();
}

void SqliteBackend::refuseWrite() const
{
    throw EOracleError(QStringLiteral("Baza podatkov \"%1\" je odprta samo za branje (nosilec ali "
                                      "mapa ne dovoljuje pisanja), zato sprememb ni mogoče "
                                      "shraniti.")
                           .arg(m_path),
                       SQLITE_READONLY);
}

QString SqliteBackend::queryText(const char *sql)
{
    StatementGuard guard;
    int rc = sqlite3_prepare_v2(m_handle, sql, -1, &guard.stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    rc = sqlite3_step(guard.stmt);
    if (rc == SQLITE_ROW) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(guard.stmt, 0));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(guard.stmt, 0)) : QString();
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    return {};
}

void SqliteBackend::fail(int rc) const
{
    if ((rc & 0xff) == SQLITE_READONLY)
        refuseWrite();
    throw EOracleError(databaseMessage(m_handle, rc), rc);
}

void SqliteBackend::execRaw(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_handle, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        if ((rc & 0xff) == SQLITE_READONLY)
            refuseWrite();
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
    return *m_cache.insert(statement, translateForSqlite(statement, m_formats));
}

void SqliteBackend::setBusyHandler(std::function<void()> handler, int intervalMs)
{
    m_busyHandler = std::move(handler);
    m_busyInterval = std::max(0, intervalMs);
    m_busyTimer.start();
    // SQLite calls back after about this many virtual machine steps (well under a millisecond).
    if (m_busyHandler)
        sqlite3_progress_handler(m_handle, 1000, &SqliteBackend::onProgress, this);
    else
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int SqliteBackend::onProgress(void *self)
{
    auto *backend = static_cast<SqliteBackend *>(self);
    if (backend->m_busyHandler && backend->m_busyTimer.elapsed() >= backend->m_busyInterval) {
        try {
            backend->m_busyHandler();
        } catch (...) {
            // Nothing may unwind through SQLite; the statement goes on.
        }
        backend->m_busyTimer.restart();
    }
    return 0; // never interrupts the statement
}

void SqliteBackend::execute(const QString &statement, const std::vector<BoundValue> &binds,
                            ResultBuffer *result)
{
    // The busy handler lets the window process events while a statement runs; nothing it
    // starts may use the connection before that statement is done.
    refuseWhileExecuting();
    m_executing = true;
    const auto done = qScopeGuard([this] { m_executing = false; });
    const SqliteStatement &t = translated(statement);
    if (t.isEmpty)
        throw EOracleError(QStringLiteral("ORA-00900: invalid SQL statement"));
    if (m_readOnly && (t.setTransaction || !t.isQuery))
        refuseWrite();
    if (t.setTransaction) {
        if (!sqlite3_get_autocommit(m_handle))
            throw EOracleError(QStringLiteral(
                "ORA-01453: SET TRANSACTION must be first statement of transaction"));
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
    if (!result) {
        while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
        }
    } else {
        std::vector<ColumnInfo> info(static_cast<size_t>(columns));
        std::vector<ColumnFetch> fetch(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            info[size_t(c)].name = QString::fromUtf8(sqlite3_column_name(guard.stmt, c)).toUpper();
            const char *declared = sqlite3_column_decltype(guard.stmt, c);
            info[size_t(c)].kind = kindFromDeclaredType(declared, info[size_t(c)].size);
            fetch[size_t(c)].kindKnown = declared != nullptr;
        }
        result->setColumns(std::move(info));
        while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
            const ResultBuffer::Row row = result->appendRow();
            for (int c = 0; c < columns; ++c)
                readValue(guard.stmt, c, result->columns[size_t(c)], fetch[size_t(c)], *result,
                          row);
        }
    }
    if (rc != SQLITE_DONE) {
        if (result)
            result->clear(); // no rows of a result that failed half-way
        fail(rc);
    }
    m_changes = t.isQuery ? 0 : sqlite3_changes64(m_handle);
}

void SqliteBackend::refuseWhileExecuting() const
{
    if (m_executing)
        throw EOracleError(
            QStringLiteral("Baza podatkov je zasedena: počakajte, da se prejšnji ukaz konča."));
}

void SqliteBackend::commit()
{
    refuseWhileExecuting();
    if (!sqlite3_get_autocommit(m_handle))
        execRaw("COMMIT");
}

void SqliteBackend::rollback()
{
    refuseWhileExecuting();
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

namespace vardel::db {

namespace {

// Whether another process holds a lock that conflicts with an exclusive one on `length` bytes
// of the file from `start`.
bool lockedByOther(const QString &file, off_t start, off_t length)
{
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace

bool embeddedDatabaseInUse(const QString &path)
{
    // Every connection to a database in WAL mode holds a shared lock on byte 128 of the
    // "-shm" file from its first read until it closes; a transaction in any journal mode locks
    // bytes from 0x40000000 of the database file itself (SQLite's lock bytes on Unix).
    constexpr off_t kWalIndexDmsByte = 128;
    constexpr off_t kLockBytes = 0x40000000;
    return lockedByOther(path + QStringLiteral("-shm"), kWalIndexDmsByte, 1) ||
           lockedByOther(path, kLockBytes, 512);
}

} // namespace vardel::db
