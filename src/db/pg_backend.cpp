/*
 * Connects the program to a PostgreSQL server through Qt's QPSQL driver, then sends every
 * statement directly through libpq on the driver's own connection handle. Oracle-dialect
 * statements go through translateForPostgres, cached per text. Their binds become text parameters
 * shaped by the column kind each one meets. Results are copied into a ResultBuffer as integer,
 * number, day-number or text cells. The constructor parses the logon address, pings the server on
 * a separate thread, opens the driver connection and sets up the session; every later call uses
 * the m_conn borrowed there. Writes run in one transaction started on demand under an advisory
 * lock, with a savepoint per statement, and server errors are reported with Oracle's codes.
 */
#include "db/pg_backend.h"

#include "common/errors.h"
#include "db/schema.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <libpq-fe.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

namespace vardel::db {

namespace {

// Gives each backend its own Qt connection name, so several backends can be open at once;
// fetchAndAddOrdered keeps the count correct across threads.
QAtomicInt connectionCounter;

// Every write transaction of the program takes this lock first (released at its end), so that
// writers take turns as they do on the embedded database.
constexpr qint64 kWriterLock = 0x5644524C; // "VDRL"
// How long a writer waits for its turn, and a logon for the server.
constexpr int kLockWaitSeconds = 5;
// kConnectSeconds becomes libpq's connect_timeout only when the logon names none. kLockWaitSeconds
// becomes the session's lock_timeout, so a writer blocked on the advisory lock fails with SQLSTATE
// 55P03 once that time has passed.
constexpr int kConnectSeconds = 10;

// OIDs of PostgreSQL's built-in types (pg_type.h), as the results carry them.
enum : Oid
{
    // Only these OIDs are told apart. kindOf reads any other type as text, and kVarchar and
    // kBpchar are used only to read a declared length.
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
    kVarchar = 1043,
    kBpchar = 1042
};

// Lets a Result free its PGresult through PQclear on every path, including the throws below.
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// An absent field gives an empty string, because PQresultErrorField returns null for a null result
// or a missing field.
QString field(const PGresult *r, int code)
{
    const char *text = PQresultErrorField(r, code);
    return text ? QString::fromUtf8(text) : QString();
}

// The server's error as the program reports it: Oracle's codes and texts for what the
// program's users know from the embedded database, else the server's own text.
QString oracleMessage(const PGresult *r, PGconn *conn)
{
    // With a null result every field is empty, so no state below matches and the connection's own
    // message is returned.
    const QString state = field(r, PG_DIAG_SQLSTATE);
    const QString primary =
        r ? field(r, PG_DIAG_MESSAGE_PRIMARY) : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString table = field(r, PG_DIAG_TABLE_NAME).toUpper();
    const QString column = field(r, PG_DIAG_COLUMN_NAME).toUpper();
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    // postgresConstraintMessage turns the constraint's name into the program's text; an unknown
    // name gives an empty string, and the server's primary text is used instead.
    if (state == QLatin1String("23514")) { // check violation: the constraint names the message
        const QString message = postgresConstraintMessage(constraint);
        return message.isEmpty() ? primary : message;
    }
    if (state == QLatin1String("23505")) {
        // "Key (a, b)=(1, 2) already exists.": the columns, named as the embedded database
        // names them.
        const QString detail = field(r, PG_DIAG_MESSAGE_DETAIL);
        // Example: for table "t" and detail "Key (a, b)=(1, 2) already exists." this yields
        // "ORA-00001: unique constraint violated (T.A, T.B)".
        const qsizetype open = detail.indexOf(QLatin1Char('('));
        const qsizetype close = detail.indexOf(QLatin1Char(')'), open);
        if (detail.startsWith(QLatin1String("Key (")) && close > open) {
            QStringList columns;
            for (const QString &c : detail.mid(open + 1, close - open - 1).split(u','))
                columns << table + QLatin1Char('.') + c.trimmed().toUpper();
            return QStringLiteral("ORA-00001: unique constraint violated (%1)")
                .arg(columns.join(QStringLiteral(", ")));
        }
        // A detail of any other shape names the constraint instead of the columns.
        return QStringLiteral("ORA-00001: unique constraint violated (%1)").arg(constraint);
    }
    if (state == QLatin1String("23502"))
        return QStringLiteral("ORA-01400: cannot insert NULL into (%1.%2)").arg(table, column);
    if (state == QLatin1String("22P02"))
        return QStringLiteral("ORA-01722: invalid number");
    if (state == QLatin1String("22003"))
        return QStringLiteral("ORA-01426: numeric overflow");
    // Both states are date/time values the server cannot read. They get the same text as storedDay
    // refusals, so users see one message either way.
    if (state == QLatin1String("22007") || state == QLatin1String("22008"))
        return QLatin1String(sql::kDayRefusal);
    if (state == QLatin1String("22001"))
        return QStringLiteral("ORA-12899: value too large for column");
    // The wait set by lock_timeout in setUpSession ran out, because another workstation holds the
    // writer lock; the user is told to retry.
    if (state == QLatin1String("55P03"))
        return QStringLiteral("Baza je zasedena: na drugi postaji se ravno shranjuje. Poskusite "
                              "znova. (%1)")
            .arg(primary);
    // Example: `relation "nrs_sif" does not exist` gives "ORA-00942: table or view does not exist
    // (NRS_SIF)". Without two quotes the whole primary text is shown.
    if (state == QLatin1String("42P01")) { // relation "x" does not exist
        const qsizetype open = primary.indexOf(QLatin1Char('"'));
        const qsizetype close = primary.indexOf(QLatin1Char('"'), open + 1);
        return QStringLiteral("ORA-00942: table or view does not exist (%1)")
            .arg(close > open ? primary.mid(open + 1, close - open - 1).toUpper() : primary);
    }
    if (state == QLatin1String("42601"))
        return QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(primary);
    return primary;
}

// A null connection counts as dead, so callers can test it before sending ROLLBACK.
bool connectionAlive(PGconn *conn)
{
    return conn && PQstatus(conn) == CONNECTION_OK;
}

// The server keeps no NUL character in a text; libpq would cut the text at it.
QString nulRefusal()
{
    // libpq takes each parameter as a NUL-terminated C string, so the server would receive only
    // the part before the NUL.
    return QStringLiteral("Besedilo vsebuje znak NUL (U+0000), ki ga baza na strežniku ne "
                          "sprejme.");
}

// A value for a parameter, as text; null for NULL (the empty text is NULL, as on Oracle).
std::optional<QByteArray> parameterText(const QVariant &value, sql::Meets meets,
                                        const WorkstationFormats &formats)
{
    // Integers are written in decimal, booleans as 1 or 0, doubles with 17 significant digits so
    // they read back as the same double, and dates in the stored ISO form. Any other type goes
    // through toString. A nullopt reaches PQexecParams as a null pointer, which is SQL NULL.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The negated test also refuses NaN, because every comparison with NaN is false. Both
        // 1e130 and NaN give ORA-01426.
        if (!(std::fabs(number) < sql::kOracleNumberLimit))
            throw EOracleError(QStringLiteral("ORA-01426: numeric overflow"));
        return QByteArray::number(number, 'g', 17);
    }
    case QMetaType::QDate:
        // A QDate becomes midnight, which isoFromDateTime writes as "yyyy-mm-dd" with no time.
        return isoFromDateTime(QDateTime(value.toDate(), QTime(0, 0))).toUtf8();
    case QMetaType::QDateTime:
        return isoFromDateTime(value.toDateTime()).toUtf8();
    default: {
        const QString text = value.toString();
        // An empty text is tested before the NUL and Meets checks, so an empty bind is always NULL
        // and is never refused.
        if (text.isEmpty())
            return std::nullopt;
        if (text.contains(QChar(0)))
            throw EOracleError(nulRefusal());
        // A bound text meets a DATE or NUMBER column as a literal would: read with the
        // workstation's forms, refused as Oracle refuses it.
        if (meets == sql::Meets::Number) {
            // With a comma as separator, "1234,5" bound against a NUMBER column becomes a numeric
            // literal. A refused text gets ORA-01426 or ORA-01722, as numberRefusal decides.
            const auto number = sql::numericLiteral(text, formats);
            if (!number)
                throw EOracleError(sql::numberRefusal(text, formats));
            return number->toUtf8();
        }
        if (meets == sql::Meets::Day) {
            const auto day = sql::storedDay(text, formats);
            if (!day)
                throw EOracleError(QLatin1String(sql::kDayRefusal));
            return day->toUtf8();
        }
        // A text that meets no DATE or NUMBER column is passed on unchanged as UTF-8.
        return text.toUtf8();
    }
    }
}

// Booleans count as integers, and readValue turns 't' and 'f' into 1 and 0. Float and numeric
// columns are both read as doubles.
FieldKind kindOf(Oid type)
{
    switch (type) {
    case kBool:
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
        return FieldKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldKind::Number;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldKind::Date;
    default:
        return FieldKind::Text;
    }
}

// Days of a column repeat from row to row (the report day of every cell): the last one read
// is remembered with its day number.
struct DayColumn
{
    // The raw bytes of the previous cell in this column. A cell with equal bytes reuses lastDay
    // and lastValid without being parsed again.
    QByteArray lastText;
    double lastDay = 0;
    bool lastValid = false;
    // Lengths are compared first, so memcmp runs only on texts of equal size. A 10-character
    // "yyyy-mm-dd" is parsed whole; a longer value is cut to its first 19 characters, so anything
    // after the seconds is ignored.
    bool day(const char *p, int len, double &days)
    {
        if (lastText.size() != len || std::memcmp(lastText.constData(), p, size_t(len)) != 0) {
            lastText = QByteArray(p, len);
            // "yyyy-mm-dd hh:mm:ss" (no fraction: the columns hold whole seconds)
            lastValid = isoToDayNumber(p, len >= 19 ? 19 : len, lastDay);
        }
        days = lastDay;
        return lastValid;
    }
};

// Writes one non-null cell. If from_chars cannot read the text, value stays 0; on a partial read
// it keeps the leading digits, so "12x" gives 12.
void readValue(const char *p, int len, int column, FieldKind kind, DayColumn &days,
               ResultBuffer &result, ResultBuffer::Row row)
{
    switch (kind) {
    case FieldKind::Integer: {
        qint64 value = 0;
        if (len == 1 && (*p == 't' || *p == 'f')) // a boolean
            value = *p == 't';
        else
            std::from_chars(p, p + len, value);
        row.setInteger(column, value);
        return;
    }
    case FieldKind::Number: {
        double value = 0;
        std::from_chars(p, p + len, value);
        row.setNumber(column, value);
        return;
    }
    case FieldKind::Date: {
        double day = 0;
        if (days.day(p, len, day)) {
            row.setNumber(column, day);
            return;
        }
        // A day that does not parse falls through to setText, so the cell still shows the server's
        // text.
        break;
    }
    case FieldKind::Text:
        break;
    }
    result.setText(row, column, p, len);
}

} // namespace

bool isServerDatabaseName(const QString &name)
{
    return name.startsWith(QLatin1StringView("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1StringView("postgres://"), Qt::CaseInsensitive);
}

PgBackend::PgBackend(const LogonParameters &logon, Schema schema)
{
    // libpq reads every URI form it knows; its keywords go to the driver one by one.
    char *parseError = nullptr;
    // PQconninfoParse reads URIs as well as keyword strings. On failure the reason is freed, and
    // the address is shown with its password removed.
    PQconninfoOption *options = PQconninfoParse(logon.database.toUtf8().constData(), &parseError);
    if (!options) {
        const QString reason = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        throw EOracleError(
            QStringLiteral("Naslov baze \"%1\" ni veljaven: %2")
                .arg(QUrl(logon.database).toDisplayString(QUrl::RemovePassword), reason));
    }
    QString host, port, dbname, user, password;
    QStringList extra;
    bool timeoutGiven = false;
    // Walks libpq's option array up to the null keyword, skipping options that have no value. If
    // both host and hostaddr are given, the later one wins. Every other keyword is kept in extra
    // as key=value.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("dbname"))
            dbname = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
        else {
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            extra << key + QLatin1Char('=') + value;
        }
    }
    PQconninfoFree(options);
    // A username or password from the logon itself overrides the one in the address.
    if (!logon.username.isEmpty())
        user = logon.username;
    if (!logon.password.isEmpty())
        password = logon.password;
    if (!timeoutGiven)
        extra << QStringLiteral("connect_timeout=%1").arg(kConnectSeconds);
    m_display = QStringLiteral("postgresql://%1%2%3%4/%5")
                    .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'),
                         host.isEmpty() ? QStringLiteral("localhost") : host,
                         port.isEmpty() ? QString() : QLatin1Char(':') + port, QString(), dbname);

    // The server is asked first on a thread of its own, so that a server that does not answer
    // costs a bounded wait during which the window keeps painting; the connection itself is
    // then quick.
    {
        // The ping gets the same keywords the driver will get. Empty values are skipped so libpq
        // uses its defaults. Pointers are collected in a second loop, after all UTF-8 copies
        // exist.
        QStringList keys = {QStringLiteral("host"), QStringLiteral("port"),
                            QStringLiteral("dbname"), QStringLiteral("user")};
        QStringList values = {host, port, dbname, user};
        for (const QString &option : extra) {
            keys << option.section(QLatin1Char('='), 0, 0);
            values << option.section(QLatin1Char('='), 1);
        }
        std::vector<QByteArray> keyBytes, valueBytes;
        std::vector<const char *> keyPointers, valuePointers;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (values[i].isEmpty())
                continue;
            keyBytes.push_back(keys[i].toUtf8());
            valueBytes.push_back(values[i].toUtf8());
        }
        for (size_t i = 0; i < keyBytes.size(); ++i) {
            keyPointers.push_back(keyBytes[i].constData());
            valuePointers.push_back(valueBytes[i].constData());
        }
        // libpq's keyword and value arrays end with a null pair.
        keyPointers.push_back(nullptr);
        valuePointers.push_back(nullptr);
        // The lambda captures by reference. A future from std::async waits in its destructor, so
        // the captured vectors stay alive even if whileWaiting throws.
        auto answer = std::async(std::launch::async, [&] {
            return PQpingParams(keyPointers.data(), valuePointers.data(), 0);
        });
        // While the ping runs, the caller's whileWaiting is called every 30 ms.
        while (answer.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready) {
            if (logon.whileWaiting)
                logon.whileWaiting();
        }
        // Only no response and a refusal stop here. PQPING_OK and PQPING_NO_ATTEMPT go on to the
        // driver, which reports the actual reason.
        switch (answer.get()) {
        case PQPING_NO_RESPONSE:
            throw EOracleError(QStringLiteral("Povezava z bazo \"%1\" ni mogoča: strežnik se ne "
                                              "odziva (ne teče ali ni dosegljiv).")
                                   .arg(m_display));
        case PQPING_REJECT:
            throw EOracleError(QStringLiteral("Povezava z bazo \"%1\" ni mogoča: strežnik zavrača "
                                              "povezave (se zaganja ali ustavlja).")
                                   .arg(m_display));
        default:
            break; // answered (or the parameters are for the driver to judge)
        }
    }

    // Example: the first backend is "vardel-pg-0" and the next "vardel-pg-1".
    m_connectionName = QStringLiteral("vardel-pg-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(QStringLiteral("Gonilnik QPSQL za strežnik PostgreSQL ni "
                                              "nameščen."));
        }
        db.setHostName(host);
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(dbname);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(extra.join(QLatin1Char(';')));
        if (!db.open()) {
            // The driver's text names host, user and the server's reason, never the password.
            QString reason = db.lastError().text().trimmed();
            // Any appearance of the password text is also masked before the reason is shown.
            if (!password.isEmpty())
                reason.replace(password, QStringLiteral("*******"));
            // The handle is released before removeDatabase, which warns about connections still in
            // use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EOracleError(
                QStringLiteral("Povezava z bazo \"%1\" ni mogoča: %2").arg(m_display, reason));
        }
        // Borrows libpq's PGconn from the QPSQL driver, accepting either spelling of its type
        // name. The backend never calls PQfinish; the connection is closed through db.close().
        const QVariant h = db.driver()->handle();
        if (h.isValid() &&
            (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
            m_conn = *static_cast<PGconn *const *>(h.constData());
    }
    if (!m_conn) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EOracleError(QStringLiteral("Gonilnik QPSQL ne da dostopa do povezave."));
    }
    // The destructor does not run when a constructor throws, so a failure here must close and
    // remove the connection itself and null m_conn before rethrowing.
    try {
        setUpSession();
        if (schema == Schema::Required && !hasProgramTables())
            throw EOracleError(QStringLiteral("Baza \"%1\" ni baza Vardel: v njej ni tabele "
                                              "NRS_SIF.")
                                   .arg(m_display));
    } catch (...) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_conn = nullptr;
        throw;
    }
}

// An open transaction is rolled back first. The scoped handle is then released before
// removeDatabase.
PgBackend::~PgBackend()
{
    if (m_inTransaction && connectionAlive(m_conn))
        PQclear(PQexec(m_conn, "ROLLBACK"));
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Runs after the connection opens and again after every PQreset, since a reset connection loses
// its SET values. Any failure throws through run.
void PgBackend::setUpSession()
{
    // Days in and out as ISO with day-month input, no time zone shifts, text that is never
    // read with backslash escapes, and a bounded wait for a writer's turn.
    run("SET client_encoding = 'UTF8'");
    run("SET datestyle = 'ISO, DMY'");
    run("SET TimeZone = 'UTC'");
    run("SET standard_conforming_strings = on");
    run(QStringLiteral("SET lock_timeout = '%1s'").arg(kLockWaitSeconds).toUtf8().constData());
    // The workstation's decimal separator goes to the server as a custom setting. An apostrophe is
    // replaced by a comma because it would end the quoted literal.
    run(QStringLiteral("SET vardel.decimal_separator = '%1'")
            .arg(m_formats.decimalSeparator == u'\'' ? QChar(u',') : m_formats.decimalSeparator)
            .toUtf8()
            .constData());
    // The setting is read back. If the server did not accept it, translated texts would have their
    // backslashes read as escapes, so the logon fails instead.
    Result r(PQexec(m_conn, "SHOW standard_conforming_strings"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1 ||
        qstrcmp(PQgetvalue(r.get(), 0, 0), "on") != 0)
        throw EOracleError(QStringLiteral("Strežnik \"%1\" ne bere besedil po standardu SQL "
                                          "(standard_conforming_strings ni vklopljen).")
                               .arg(m_display));
}

// Counts other sessions on the same database; a failed query reads as 0.
int PgBackend::otherSessions()
{
    Result r(PQexec(m_conn, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                            "current_database() AND pid <> pg_backend_pid()"));
    return PQresultStatus(r.get()) == PGRES_TUPLES_OK
               ? QByteArray(PQgetvalue(r.get(), 0, 0)).toInt()
               : 0;
}

// to_regclass returns null instead of failing when there is no such table, so a database without
// it gives false rather than an error.
bool PgBackend::hasProgramTables()
{
    Result r(PQexec(m_conn, "SELECT to_regclass('nrs_sif') IS NOT NULL"));
    return PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1 &&
           qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
}

// Always throws. m_inTransaction is cleared first, so later commit and rollback calls return at
// once. The message mentions unsaved changes only when a transaction was open.
void PgBackend::connectionLost(const QString &reason)
{
    const bool hadWork = m_inTransaction;
    m_inTransaction = false; // the server rolls back what a broken connection leaves open
    throw EOracleError(
        QStringLiteral("Povezava s strežnikom \"%1\" je prekinjena%2: %3")
            .arg(m_display,
                 hadWork ? QStringLiteral("; nepotrjene spremembe niso shranjene") : QString(),
                 reason));
}

// PQreset reconnects with the same parameters. On success the session settings are applied again;
// on failure libpq's message is reported.
void PgBackend::ensureConnected()
{
    if (connectionAlive(m_conn))
        return;
    PQreset(m_conn);
    if (!connectionAlive(m_conn))
        throw EOracleError(
            QStringLiteral("Povezave s strežnikom \"%1\" ni mogoče obnoviti: %2")
                .arg(m_display, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    setUpSession();
}

// For statements without parameters. A failure on a dead connection is reported as a lost
// connection, not as the server's text.
void PgBackend::run(const char *sql)
{
    Result r(PQexec(m_conn, sql));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    if (!connectionAlive(m_conn))
        connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    throw EOracleError(oracleMessage(r.get(), m_conn));
}

// The lock is taken inside the transaction, and pg_advisory_xact_lock keeps it until COMMIT or
// ROLLBACK. If the wait times out, the transaction is rolled back so no half-started transaction
// is left.
void PgBackend::begin()
{
    run("BEGIN");
    m_inTransaction = true;
    try {
        run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)")
                .arg(kWriterLock)
                .toUtf8()
                .constData());
    } catch (...) {
        if (connectionAlive(m_conn))
            PQclear(PQexec(m_conn, "ROLLBACK"));
        m_inTransaction = false;
        throw;
    }
}

// Translations are cached per statement text. When more than 512 are held, the whole cache is
// cleared before the next insert. The reference is used before translated() is called again.
const PgStatement &PgBackend::translated(const QString &statement)
{
    auto it = m_cache.constFind(statement);
    if (it != m_cache.constEnd())
        return *it;
    if (m_cache.size() > 512)
        m_cache.clear();
    return *m_cache.insert(statement, translateForPostgres(statement, m_formats));
}

void PgBackend::execute(const QString &statement, const std::vector<BoundValue> &binds,
                        ResultBuffer *result)
{
    const PgStatement &t = translated(statement);
    if (t.isEmpty)
        throw EOracleError(QStringLiteral("ORA-00900: invalid SQL statement"));
    ensureConnected();
    // "set transaction read write" only starts a transaction with the writer lock. Oracle requires
    // it to come first, so it is refused inside an open transaction.
    if (t.setTransaction) {
        if (m_inTransaction)
            throw EOracleError(QStringLiteral(
                "ORA-01453: SET TRANSACTION must be first statement of transaction"));
        begin();
        return;
    }
    // A refusal found during translation is thrown before anything reaches the server.
    if (!t.error.isEmpty())
        throw EOracleError(t.error);
    if (t.sql.contains(QChar(0)))
        throw EOracleError(nulRefusal());

    // Parameters, by name without regard to case.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(size_t(t.binds.size()));
    // Each placeholder of the translated text takes the first bind whose name matches, ignoring
    // case. Binds the statement does not name are ignored. bindMeets runs parallel to binds and
    // gives each parameter's column kind.
    for (qsizetype i = 0; i < t.binds.size(); ++i) {
        const BoundValue *found = nullptr;
        for (const BoundValue &b : binds) {
            if (b.name.compare(t.binds[i], Qt::CaseInsensitive) == 0) {
                found = &b;
                break;
            }
        }
        if (!found)
            throw EOracleError(QStringLiteral("ORA-01008: not all variables bound"));
        texts.push_back(parameterText(found->value, t.bindMeets[size_t(i)], m_formats));
    }
    std::vector<const char *> values;
    values.reserve(texts.size());
    // The pointers point into texts, which lives until PQexecParams returns. A nullopt becomes a
    // null pointer, which libpq sends as NULL.
    for (const auto &text : texts)
        values.push_back(text ? text->constData() : nullptr);

    // Oracle keeps every change in a transaction until an explicit commit; a statement that
    // fails undoes only itself.
    if (!t.isQuery && !m_inTransaction)
        begin();
    // A query outside a transaction runs without a savepoint. Everything else gets one, because a
    // failed statement aborts the whole PostgreSQL transaction and every later statement would
    // fail until a rollback.
    const bool guarded = m_inTransaction;
    if (guarded)
        run("SAVEPOINT vardel_statement");
    const QByteArray sql = t.sql.toUtf8();
    // Parameter types are left for the server to infer, and all parameters and results are in text
    // format.
    Result r(PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (!connectionAlive(m_conn))
            connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        // The message is taken from the result first. The rollback to the savepoint keeps the
        // transaction usable, and the original error is then thrown.
        const QString message = oracleMessage(r.get(), m_conn);
        if (guarded)
            run("ROLLBACK TO SAVEPOINT vardel_statement");
        throw EOracleError(message);
    }
    if (guarded)
        run("RELEASE SAVEPOINT vardel_statement");

    // PQcmdTuples gives an empty string for commands without a count, which reads as 0 changes;
    // "INSERT 0 3" gives 3.
    const char *affected = PQcmdTuples(r.get());
    m_changes = affected && *affected ? QByteArray(affected).toLongLong() : 0;
    const int rows = PQntuples(r.get());
    // A translated insert that returns its row identity stores the first column of its last row in
    // m_lastRowid and delivers no rows.
    if (t.returnsRowid) {
        if (rows > 0)
            m_lastRowid = QByteArray(PQgetvalue(r.get(), rows - 1, 0)).toLongLong();
        return;
    }
    if (!result || !t.isQuery)
        return;
    // The result's columns that are shown: all but the row identity when the statement did not
    // ask for it.
    std::vector<int> source;
    for (int c = 0; c < PQnfields(r.get()); ++c) {
        // When hidesRowid is set, a "rowid" column added by translation is dropped. source maps
        // each shown column to its column in the result.
        if (!(t.hidesRowid && qstrcmp(PQfname(r.get(), c), "rowid") == 0))
            source.push_back(c);
    }
    const int columns = int(source.size());
    std::vector<ColumnInfo> info(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const int s = source[size_t(c)];
        info[size_t(c)].name = QString::fromUtf8(PQfname(r.get(), s)).toUpper();
        const Oid type = PQftype(r.get(), s);
        info[size_t(c)].kind = kindOf(type);
        // For varchar and bpchar, PQfmod is the declared length plus 4, or -1 when there is no
        // limit. varchar(30) gives 34, so size 30; no limit gives size 0.
        const int modifier = PQfmod(r.get(), s);
        info[size_t(c)].size =
            (type == kVarchar || type == kBpchar) && modifier > 4 ? modifier - 4 : 0;
    }
    result->setColumns(std::move(info));
    result->reserveRows(rows);
    // One cache per column, so a day repeated down a column is parsed once.
    std::vector<DayColumn> days(static_cast<size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        const ResultBuffer::Row values = result->appendRow();
        for (int c = 0; c < columns; ++c) {
            const int s = source[size_t(c)];
            // Null cells are skipped and left unset in the appended row.
            if (PQgetisnull(r.get(), row, s))
                continue;
            readValue(PQgetvalue(r.get(), row, s), PQgetlength(r.get(), row, s), c,
                      result->columns[size_t(c)].kind, days[size_t(c)], *result, values);
        }
    }
}

// Without a transaction there is nothing to do. m_inTransaction is cleared before the result is
// checked, because the server has ended the transaction either way.
void PgBackend::commit()
{
    if (!m_inTransaction)
        return;
    if (!connectionAlive(m_conn))
        connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    Result r(PQexec(m_conn, "COMMIT"));
    m_inTransaction = false;
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        if (!connectionAlive(m_conn))
            connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        throw EOracleError(oracleMessage(r.get(), m_conn));
    }
    // A transaction the server had given up ends with ROLLBACK, not COMMIT.
    if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
        throw EOracleError(QStringLiteral("Spremembe niso shranjene: strežnik je transakcijo "
                                          "preklical."));
}

// The state is cleared first. ROLLBACK is sent only on a live connection, and its result is
// ignored.
void PgBackend::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (connectionAlive(m_conn))
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

// An open transaction is abandoned first. The script goes to PQexec as one text, which may hold
// several statements, inside its own BEGIN and COMMIT, so a failure undoes all of it. No writer
// lock or savepoint is taken, and m_inTransaction stays false.
void PgBackend::executeScript(const QString &script)
{
    ensureConnected();
    if (m_inTransaction)
        rollback();
    run("BEGIN");
    try {
        run(script.toUtf8().constData());
        run("COMMIT");
    } catch (...) {
        if (connectionAlive(m_conn))
            PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

} // namespace vardel::db
