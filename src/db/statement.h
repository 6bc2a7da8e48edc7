#pragma once
// Statements (TOracleQuery), their bind variables and the conversions of fetched values.

#include "db/oracle_session.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace vardel::db {

// Kinds of bind variables.
enum class BindKind
{
    Integer,
    Float,
    String,
    Date,
    Timestamp
};

// Declared bind variables of a statement or data set. Names are matched without regard to
// case and may be written with or without the leading colon.
class BindVariables
{
public:
    void declare(const QString &name, BindKind kind);
    void setValue(const QString &name, const QVariant &value);
    void clear() { m_vars.clear(); }
    bool isEmpty() const { return m_vars.empty(); }
    std::vector<BoundValue> bound() const;

private:
    struct Variable
    {
        QString name;
        BindKind kind;
        QVariant value;
    };
    Variable *find(const QString &name);
    std::vector<Variable> m_vars;
};

// The statement text sent for a list of lines: joined with line breaks, every carriage return
// removed, an empty text sent as one blank.
QString statementText(const QStringList &lines);

// A value as FieldText gives it: integers in digits, numbers with the decimal separator, days
// in the short date form (with the time when it is not midnight), NULL as the empty text.
QString valueText(const QVariant &value, FieldKind kind, const WorkstationFormats &formats);
// A value read as an integer (FieldInteger); `field` names it in the conversion error.
qint64 valueInteger(const QVariant &value, FieldKind kind, const QString &field);
// The same for a value of a result where it lies (a result holds no value of another kind).
QString valueText(const ResultBuffer &result, qsizetype row, int column, FieldKind kind,
                  const WorkstationFormats &formats);
qint64 valueInteger(const ResultBuffer &result, qsizetype row, int column, FieldKind kind);

// The local date-time of a day number (days since 30 December 1899, the fraction the time of day).
QDateTime dateTimeFromDays(double days);

class TOracleQuery
{
public:
    explicit TOracleQuery(TOracleSession &session) : m_session(&session) {}

    QStringList &SQL() { return m_sql; }
    void DeclareBind(const QString &name, BindKind kind) { m_vars.declare(name, kind); }
    void BindValue(const QString &name, const QVariant &value) { m_vars.setValue(name, value); }
    void ClearBinds() { m_vars.clear(); }

    // Sends the statement; a query's rows are fetched and the first row made current.
    void Execute();
    bool Eof() const { return m_row >= m_result.rowCount(); }
    void Next();
    void Close();
    qint64 RowsProcessed() const { return m_rowsProcessed; }

    QString FieldText(const QString &name) const;
    qint64 FieldInteger(const QString &name) const;
    // The result's columns (for tools that print any query).
    int FieldCount() const { return int(m_result.columns.size()); }
    QString FieldName(int index) const { return m_result.columns[size_t(index)].name; }

private:
    int column(const QString &name) const;

    TOracleSession *m_session;
    QStringList m_sql;
    BindVariables m_vars;
    ResultBuffer m_result;
    qsizetype m_row = 0;
    qint64 m_rowsProcessed = 0;
};

} // namespace vardel::db
