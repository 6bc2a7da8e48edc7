#include "db/statement.h"

#include "common/errors.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace vardel::db {

namespace {

QString bareName(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

// The day and the time of day a day number holds (the fraction counts wall-clock time, as the
// database stores it).
std::pair<QDate, QTime> dayParts(double days)
{
    double whole = std::floor(days);
    qint64 msecs = std::llround((days - whole) * 86400000.0);
    if (msecs >= 86400000) { // rounded up to the next midnight
        whole += 1;
        msecs = 0;
    }
    return {dateFromDayNumber(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

// midnight. No time zone takes part, so no local time conversion is needed (they are slow).
QString dayText(double days, const WorkstationFormats &formats)
{
    // A column of days mostly repeats one day (the report date of every cell), so the last
    // text made on this thread is kept and shared. The separator is all the text depends on.
    thread_local double lastDays = std::numeric_limits<double>::quiet_NaN();
    thread_local QChar lastSeparator;
    thread_local QString lastText;
    if (days == lastDays && formats.dateSeparator == lastSeparator)
        return lastText;
    const auto [date, time] = dayParts(days);
    QString text = time == QTime(0, 0) ? formats.formatDate(date)
                                       : formats.formatDateTime(QDateTime(date, time, Qt::UTC));
    lastDays = days;
    lastSeparator = formats.dateSeparator;
    lastText = text;
    return text;
}

// The decimal digits of a whole number. Small ones (row and column numbers, codes) fill a
// grid's every row, so each is written once per thread and then shared.
constexpr qint64 kSharedIntegers = 1024;

QString integerText(qint64 value)
{
    if (value < 0 || value >= kSharedIntegers)
        return QString::number(value);
    thread_local std::array<QString, kSharedIntegers> texts;
    QString &text = texts[size_t(value)];
    if (text.isNull())
        text = QString::number(value);
    return text;
}

} // namespace

// The local date-time of a day number. The time of day is set as the wall-clock time it is:
// adding it to midnight as a duration would shift it by an hour on the days clocks change.
QDateTime dateTimeFromDays(double days)
{
    const auto [date, time] = dayParts(days);
    return QDateTime(date, time);
}

// --- bind variables --------------------------------------------------------------------------

BindVariables::Variable *BindVariables::find(const QString &name)
{
    const QString bare = bareName(name);
    for (Variable &v : m_vars) {
        if (v.name.compare(bare, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

void BindVariables::declare(const QString &name, BindKind kind)
{
    const QString bare = bareName(name);
    if (bare.isEmpty())
        throw Exception(QStringLiteral("You cannot declare a variable with an empty name"));
    if (Variable *v = find(bare)) {
        *v = {bare, kind, QVariant()};
        return;
    }
    m_vars.push_back({bare, kind, QVariant()});
}

void BindVariables::setValue(const QString &name, const QVariant &value)
{
    Variable *v = find(name);
    if (!v)
        throw Exception(QStringLiteral("Variable %1 not declared").arg(bareName(name)));
    if (!value.isValid() || value.isNull()) {
        v->value = QVariant();
        return;
    }
    switch (v->kind) {
    case BindKind::Integer:
        if (value.typeId() == QMetaType::QString) {
            const auto parsed = parseInteger(value.toString());
            if (!parsed)
                throw EConvertError::notInteger(value.toString());
            v->value = *parsed;
        } else {
            v->value = qint64(value.toDouble());
        }
        break;
    case BindKind::Float:
        v->value = value.toDouble();
        break;
    case BindKind::String:
        v->value = value.toString();
        break;
    case BindKind::Date:
    case BindKind::Timestamp: {
        QDateTime moment;
        if (value.typeId() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else
            moment = dateTimeFromDays(value.toDouble()); // a count of days
        // Day 0 (30 December 1899) stands for "no date".
        if (moment == QDateTime(dateFromDayNumber(0), QTime(0, 0)))
            v->value = QVariant();
        else
            v->value = moment;
        break;
    }
    }
}

std::vector<BoundValue> BindVariables::bound() const
{
    std::vector<BoundValue> out;
    out.reserve(m_vars.size());
    for (const Variable &v : m_vars)
        out.push_back({v.name, v.value});
    return out;
}

QString statementText(const QStringList &lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return text;
}

// --- values ----------------------------------------------------------------------------------

QString valueText(const QVariant &value, FieldKind kind, const WorkstationFormats &formats)
{
    if (value.isNull())
        return {};
    // The kinds a result holds are read in place, without converting the variant.
    switch (value.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(value.constData());
    case QMetaType::LongLong:
        return integerText(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Double: {
        const double number = *static_cast<const double *>(value.constData());
        return kind == FieldKind::Date ? dayText(number, formats) : formats.formatNumber(number);
    }
    default:
        return value.toString();
    }
}

QString valueText(const ResultBuffer &result, qsizetype row, int column, FieldKind kind,
                  const WorkstationFormats &formats)
{
    const ResultBuffer::Cell cell = result.cell(row, column);
    switch (cell.type) {
    case ValueType::Null:
        break;
    case ValueType::Integer:
        if (cell.integer() >= 0 && cell.integer() < kSharedIntegers)
            return integerText(cell.integer());
        return result.text(cell, column); // a number of this column read again is shared
    case ValueType::Number:
        return kind == FieldKind::Date ? dayText(cell.number(), formats)
                                       : formats.formatNumber(cell.number());
    case ValueType::Text:
        return result.text(cell, column);
    }
    return {};
}

qint64 valueInteger(const ResultBuffer &result, qsizetype row, int column, FieldKind kind)
{
    const ResultBuffer::Cell cell = result.cell(row, column);
    switch (cell.type) {
    case ValueType::Null:
        break;
    case ValueType::Integer:
        return cell.integer();
    case ValueType::Number:
        return qint64(kind == FieldKind::Date ? std::floor(cell.number()) : cell.number());
    case ValueType::Text: {
        const QString text = result.text(cell, column);
        const auto parsed = parseInteger(text);
        if (!parsed)
            throw EConvertError::notInteger(text);
        return *parsed;
    }
    }
    return 0;
}

qint64 valueInteger(const QVariant &value, FieldKind kind, const QString &field)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return qint64(kind == FieldKind::Date ? std::floor(value.toDouble()) : value.toDouble());
    case QMetaType::QString: {
        const auto parsed = parseInteger(value.toString());
        if (!parsed)
            throw EConvertError::notInteger(value.toString());
        return *parsed;
    }
    default:
        throw Exception(QStringLiteral("Cannot convert field %1 to an Integer").arg(field));
    }
}

// --- statement -------------------------------------------------------------------------------

void TOracleQuery::Execute()
{
    Close();
    Backend &backend = m_session->backend();
    backend.execute(statementText(m_sql), m_vars.bound(), &m_result);
    m_rowsProcessed = m_result.columns.empty() ? backend.rowsAffected() : m_result.rowCount();
}

void TOracleQuery::Next()
{
    if (m_row < m_result.rowCount())
        ++m_row;
}

void TOracleQuery::Close()
{
    m_result.clear();
    m_row = 0;
}

int TOracleQuery::column(const QString &name) const
{
    const int index = m_result.columnIndex(name);
    if (index < 0)
        throw Exception(QStringLiteral("Field %1 does not exist").arg(name));
    if (Eof())
        throw Exception(QStringLiteral("You cannot access field data beyond Eof"));
    return index;
}

QString TOracleQuery::FieldText(const QString &name) const
{
    const int c = column(name);
    return valueText(m_result, m_row, c, m_result.columns[size_t(c)].kind, m_session->formats());
}

qint64 TOracleQuery::FieldInteger(const QString &name) const
{
    const int c = column(name);
    return valueInteger(m_result, m_row, c, m_result.columns[size_t(c)].kind);
}

} // namespace vardel::db
