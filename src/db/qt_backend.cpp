/*
 * Runs the program's Oracle SQL unchanged on a Qt SQL connection registered under its own name,
 * and keeps a driver transaction open at all times so that changes wait for commit or rollback.
 * The constructor opens the connection and begins that transaction. execute prepares the
 * statement, binds by name, runs it and copies a query's rows into the ResultBuffer. commit and
 * rollback end the transaction and begin the next one at once, and the destructor discards
 * whatever was not committed.
 */
#include "db/qt_backend.h"

#include "common/errors.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vardel::db {

namespace {
// Shared by every instance so that connection names never repeat; the atomic increment stops two
// backends built at the same time from drawing one number.
QAtomicInt connectionCounter;

// Any type that is not an integer, floating or date type, strings included, is treated as Text.
FieldKind kindOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldKind::Date;
    default:
        return FieldKind::Text;
    }
}
} // namespace

QtSqlBackend::QtSqlBackend(const QString &driver, const LogonParameters &logon)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EOracleError(QStringLiteral("Povezava z bazo \"%1\" ni mogoča: gonilnik %2 ni "
                                          "nameščen.")
                               .arg(logon.database, driver));
    // fetchAndAddOrdered returns the value before the increment, so the first backend is
    // "vardel-qt-0" and the next is "vardel-qt-1".
    m_connectionName = QStringLiteral("vardel-qt-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    db.setDatabaseName(logon.database);
    db.setUserName(logon.username);
    db.setPassword(logon.password);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        // The local handle is released first, because Qt cannot remove a connection cleanly while
        // a handle to it is still alive.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EOracleError(
            QStringLiteral("Povezava z bazo \"%1\" ni mogoča: %2").arg(logon.database, reason));
    }
    // m_inTransaction tracks unsaved changes rather than the driver's transaction, so it stays
    // false until a changing statement runs.
    db.transaction(); // the session commits only when told to
    m_inTransaction = false;
}

QtSqlBackend::~QtSqlBackend()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void QtSqlBackend::execute(const QString &statement, const std::vector<BoundValue> &binds,
                           ResultBuffer *result)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw EOracleError(query.lastError().databaseText());
    // Every ":name" in the text is bound to each BoundValue with that name, compared without case;
    // a placeholder with no matching value stays unbound.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$#]*)"));
    auto it = placeholder.globalMatch(statement);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        for (const BoundValue &b : binds) {
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                query.bindValue(QLatin1Char(':') + name, b.value);
        }
    }
    if (!query.exec())
        throw EOracleError(query.lastError().databaseText());
    // Once set, it stays set until commit or rollback; a later query does not clear it.
    m_inTransaction = m_inTransaction || !query.isSelect();
    m_changes = query.isSelect() ? 0 : query.numRowsAffected();
    m_lastInsertId = query.lastInsertId();
    if (!result || !query.isSelect())
        return;
    const QSqlRecord record = query.record();
    std::vector<ColumnInfo> columns;
    for (int c = 0; c < record.count(); ++c) {
        columns.push_back(
            {record.fieldName(c).toUpper(), kindOf(record.field(c)), record.field(c).length()});
    }
    result->setColumns(std::move(columns));
    while (query.next()) {
        const ResultBuffer::Row row = result->appendRow();
        for (int c = 0; c < record.count(); ++c) {
            const QVariant v = query.value(c);
            if (v.isNull())
                continue;
            // Dates enter the row as day numbers; a NULL above leaves its cell untouched.
            if (result->columns[size_t(c)].kind == FieldKind::Date)
                row.setNumber(c, daysFromDateTime(v.toDateTime()));
            else
                result->setValue(row, c, v);
        }
    }
}

void QtSqlBackend::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw EOracleError(db.lastError().databaseText());
    // A new driver transaction begins only after a successful commit; when commit throws,
    // m_inTransaction keeps its value.
    db.transaction();
    m_inTransaction = false;
}

void QtSqlBackend::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // The driver's rollback result is not checked, and the flag is cleared either way.
    db.rollback();
    db.transaction();
    m_inTransaction = false;
}

} // namespace vardel::db
