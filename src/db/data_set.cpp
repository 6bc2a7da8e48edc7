/*
 * Runs statements through the session's backend and gives their rows record-style access.
 * TOracleDataSet fetches a whole result into a ResultBuffer on Open and maps its field definitions
 * to result columns. It keeps a cursor (m_current with bof and eof) over the seen rows, which are
 * all rows or, under a filter, the buffer rows listed in m_visible. Edit and Insert collect one
 * QVariant per result column in m_editBuffer. Post writes changes by ROWID to the table named
 * after FROM, and copies them into the buffer only once the database accepts them. TField reads a
 * column of the current row, preferring a pending value, while views follow the set through
 * signals held back while controls are disabled.
 */
#include "db/data_set.h"

#include "common/errors.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace vardel::db {

// --- field -----------------------------------------------------------------------------------

QVariant TField::value() const
{
    return m_set->currentValue(m_index);
}

FieldKind TField::kind() const
{
    return m_set->fieldKind(m_index);
}

QString TField::FieldName() const
{
    return m_set->fieldName(m_index);
}

bool TField::IsNull() const
{
    // A value being edited is read from the edit buffer; the fetched row is consulted only
    // otherwise.
    if (const QVariant *v = m_set->editValue(m_index))
        return v->isNull();
    // With no buffer row to read, as in an empty set, every field is null.
    if (!m_set->onBufferRow())
        return true;
    return m_set->m_result.isNull(m_set->bufferRow(m_set->m_current), m_set->bufferColumn(m_index));
}

QString TField::AsString() const
{
    const WorkstationFormats &formats = m_set->session().formats();
    if (const QVariant *v = m_set->editValue(m_index))
        return valueText(*v, kind(), formats);
    if (!m_set->onBufferRow())
        return {};
    // Formatted straight from the buffer cell with the field's kind and the workstation formats,
    // without making a QVariant first.
    return valueText(m_set->m_result, m_set->bufferRow(m_set->m_current),
                     m_set->bufferColumn(m_index), kind(), formats);
}

qint64 TField::AsInteger() const
{
    if (const QVariant *v = m_set->editValue(m_index))
        return valueInteger(*v, kind(), FieldName());
    // Reads 0 when there is no buffer row.
    if (!m_set->onBufferRow())
        return 0;
    return valueInteger(m_set->m_result, m_set->bufferRow(m_set->m_current),
                        m_set->bufferColumn(m_index), kind());
}

double TField::AsFloat() const
{
    const QVariant v = m_set->currentValue(m_index);
    if (v.isNull())
        return 0;
    // A text is read with the workstation separator, so "1234,5" gives 1234.5; text that is no
    // such number throws EConvertError.
    if (v.typeId() == QMetaType::QString) {
        const auto parsed = m_set->session().formats().parseNumber(v.toString());
        if (!parsed)
            throw EConvertError::notFloat(v.toString());
        return *parsed;
    }
    // Integers and numbers convert directly, a Date column's day number among them.
    return v.toDouble();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = m_set->currentValue(m_index);
    // A null reads as midnight of day 0, 30 December 1899, not as an invalid moment.
    if (v.isNull())
        return QDateTime(dateFromDayNumber(0), QTime(0, 0));
    // A text is read in the short date form "d.m.yyyy" with an optional time; anything else throws
    // EConvertError.
    if (v.typeId() == QMetaType::QString) {
        const auto parsed = m_set->session().formats().parseDateTime(v.toString());
        if (!parsed)
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
        return *parsed;
    }
    // A number is the day number, its fraction the time of day.
    return dateTimeFromDays(v.toDouble());
}

// --- data set --------------------------------------------------------------------------------

TOracleDataSet::TOracleDataSet(TOracleSession &session, const QString &name, QObject *parent)
    : QObject(parent), m_session(&session), m_name(name)
{
    setObjectName(name);
}

TOracleDataSet::~TOracleDataSet() = default;

void TOracleDataSet::setSQL(const QStringList &lines)
{
    // The open rows and their field mapping came from the current statement, so the statement may
    // change only while the set is closed.
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_sql = lines;
}

void TOracleDataSet::setFieldDefs(std::vector<FieldDef> defs)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_defs = std::move(defs);
    // Cached indexes were found through the old definitions, so they are dropped.
    m_fieldIndexCache.clear();
}

void TOracleDataSet::Open()
{
    if (Active())
        return;
    // Rows go into a local buffer and are moved in only after every field definition is found, so
    // a failing statement or a missing field throws with the set still closed.
    ResultBuffer result;
    m_session->backend().execute(statementText(m_sql), m_vars.bound(), &result);
    std::vector<int> defColumns;
    for (const FieldDef &def : m_defs) {
        // Each defined field is matched to a result column without regard to case; defColumns[i]
        // is the buffer column of field i.
        const int c = result.columnIndex(def.name);
        if (c < 0) {
            const QString text = QStringLiteral("Field '%1' not found").arg(def.name);
            throw Exception(m_name.isEmpty() ? text : m_name + QStringLiteral(": ") + text);
        }
        defColumns.push_back(c);
    }
    // Texts read into fields lose their trailing blanks.
    for (size_t c = 0; c < result.columns.size(); ++c) {
        // All Text columns are trimmed once here, whether or not a field definition names them.
        if (result.columns[c].kind == FieldKind::Text)
            result.trimTrailingBlanks(int(c));
    }
    m_result = std::move(result);
    m_defColumns = std::move(defColumns);
    // Without definitions, field indexes are result column indexes, so names cached for the
    // previous result no longer hold.
    m_fieldIndexCache.clear();
    m_state = State::Browse;
    // The filter decides which rows are seen before the cursor is placed on the first of them; eof
    // is set at once when none is seen.
    applyFilter();
    m_current = 0;
    m_bof = true;
    m_eof = IsEmpty();
    notifyReset();
    Q_EMIT stateChanged();
    // AfterOpen runs last, on an open, positioned set that views have already been told about.
    if (AfterOpen)
        AfterOpen(*this);
}

void TOracleDataSet::Close()
{
    if (!Active())
        return;
    m_result.clear();
    m_fieldIndexCache.clear();
    // Swapping with an empty vector gives the list's memory back, which clear would keep.
    std::vector<int>().swap(m_visible);
    m_allRows = true;
    m_editBuffer.clear();
    m_current = 0;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    notifyReset();
    Q_EMIT stateChanged();
}

void TOracleDataSet::ExecuteSQL()
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
    // No result buffer is passed, so rows the statement returns are not fetched, and nothing is
    // committed here.
    m_session->backend().execute(statementText(m_sql), m_vars.bound(), nullptr);
}

void TOracleDataSet::moveTo(qsizetype seenIndex)
{
    const qsizetype count = RecordCount();
    // seenIndex counts seen rows. With 5 rows, -1 sets bof and stays on row 0, and 5 sets eof and
    // stays on row 4; with none both flags are set and m_current is 0.
    m_bof = seenIndex < 0 || count == 0;
    m_eof = seenIndex >= count || count == 0;
    m_current = std::clamp<qsizetype>(seenIndex, 0, std::max<qsizetype>(0, count - 1));
    notifyCurrent();
}

void TOracleDataSet::First()
{
    // A pending edit or insert is dropped, not posted.
    if (m_state == State::Edit || m_state == State::Insert)
        Cancel();
    moveTo(0);
    // bof is forced, as after Open, because moveTo(0) sets it only for an empty set.
    m_bof = true;
}

void TOracleDataSet::Next()
{
    if (m_eof)
        return;
    // On the last row Next only sets eof; the cursor stays and no signal is sent.
    if (m_current + 1 >= RecordCount()) {
        m_eof = true; // stays on the last row
        return;
    }
    moveTo(m_current + 1);
}

void TOracleDataSet::Prior()
{
    // On the first row Prior only sets bof.
    if (m_current == 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

void TOracleDataSet::Last()
{
    // On an empty set count - 1 is -1, which moveTo turns into row 0 with both flags set.
    moveTo(qsizetype(RecordCount()) - 1);
    m_eof = true;
}

int TOracleDataSet::RecNo() const
{
    // Record numbers count seen rows from 1; an empty set reports 0.
    return IsEmpty() ? 0 : int(m_current + 1);
}

void TOracleDataSet::setRecNo(int recNo)
{
    // Numbers outside 1..RecordCount() are ignored without a message.
    if (recNo >= 1 && recNo <= RecordCount())
        moveTo(recNo - 1);
}

void TOracleDataSet::GotoBookmark(int bookmark)
{
    // A bookmark is a record number; one out of range throws.
    if (bookmark < 1 || bookmark > RecordCount())
        throw Exception(QStringLiteral("Bookmark not found (%1)").arg(bookmark));
    moveTo(bookmark - 1);
}

int TOracleDataSet::fieldCount() const
{
    // With field definitions only the defined fields exist; without them every result column is a
    // field.
    return m_defs.empty() ? int(m_result.columns.size()) : int(m_defs.size());
}

int TOracleDataSet::bufferColumn(int index) const
{
    // The index must be a valid field index; with definitions it maps to the result column found
    // in Open.
    return m_defs.empty() ? index : m_defColumns[size_t(index)];
}

int TOracleDataSet::fieldIndex(const QString &name) const
{
    // Code reads fields by name row after row: each name, as it is written, is matched without
    // regard to case once and remembered. A name that is the very text remembered (a literal at
    // the call site, or a copy of the same string) is found by its address, since shared string
    // data never changes; any other by an exact comparison (a few fields, short names). A walk
    // asks for the same fields in the same order row after row, so the search by address
    // starts after the name found last.
    const size_t count = m_fieldIndexCache.size();
    // The search by address starts just after the last hit: with three names and the last hit at
    // 1, it tries 2, 0 and then 1.
    size_t i = m_lastFieldLookup;
    for (size_t n = 0; n < count; ++n) {
        if (++i >= count)
            i = 0;
        const QString &cached = m_fieldIndexCache[i].first;
        if (cached.constData() == name.constData() && cached.size() == name.size()) {
            m_lastFieldLookup = i;
            return m_fieldIndexCache[i].second;
        }
    }
    // A name equal in text but held elsewhere is found by exact, case-sensitive comparison; such a
    // hit is not remembered and leaves the starting point alone.
    for (const auto &[known, index] : m_fieldIndexCache) {
        if (known == name)
            return index;
    }
    int index = -1;
    // An unremembered name is matched without regard to case, against the result columns or
    // against the definitions when there are any.
    if (m_defs.empty()) {
        index = m_result.columnIndex(name);
    } else {
        for (size_t i = 0; i < m_defs.size(); ++i) {
            if (m_defs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                index = int(i);
                break;
            }
        }
    }
    // Only names that were found are remembered, at most 128; an unknown name is searched for
    // afresh on each call.
    if (index >= 0 && m_fieldIndexCache.size() < 128)
        m_fieldIndexCache.emplace_back(name, index);
    return index;
}

QString TOracleDataSet::fieldName(int index) const
{
    return m_defs.empty() ? m_result.columns[size_t(index)].name : m_defs[size_t(index)].name;
}

FieldKind TOracleDataSet::fieldKind(int index) const
{
    return m_defs.empty() ? m_result.columns[size_t(index)].kind : m_defs[size_t(index)].kind;
}

TField TOracleDataSet::Field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        const QString text = QStringLiteral("Field '%1' not found").arg(name);
        throw Exception(m_name.isEmpty() ? text : m_name + QStringLiteral(": ") + text);
    }
    return TField(this, index);
}

QVariant TOracleDataSet::currentValue(int index) const
{
    if (const QVariant *v = editValue(index))
        return *v;
    if (!onBufferRow())
        return {}; // any field of an empty data set reads as empty
    // m_current counts seen rows; bufferRow gives the buffer row it stands for.
    return m_result.value(bufferRow(m_current), bufferColumn(index));
}

QVariant TOracleDataSet::valueAt(int row, int index) const
{
    // row counts seen rows; outside them the value is invalid.
    if (row < 0 || row >= RecordCount())
        return {};
    // The row being edited shows its pending values; the edit buffer is indexed by result column,
    // not by field.
    if (editing() && row == m_current)
        return m_editBuffer[size_t(bufferColumn(index))];
    return m_result.value(bufferRow(row), bufferColumn(index));
}

QString TOracleDataSet::textAt(int row, int index) const
{
    if (row < 0 || row >= RecordCount())
        return {};
    if (editing() && row == m_current)
        return valueText(m_editBuffer[size_t(bufferColumn(index))], fieldKind(index),
                         m_session->formats());
    return valueText(m_result, bufferRow(row), bufferColumn(index), fieldKind(index),
                     m_session->formats());
}

// --- filter ----------------------------------------------------------------------------------

void TOracleDataSet::setFilter(const QString &expression)
{
    m_filter = expression;
    // The new text takes effect at once only while filtering is on and the set is open; otherwise
    // it waits for setFiltered or Open.
    if (m_filtered && Active()) {
        applyFilter();
        // Once the seen rows change, the cursor goes to the first of them.
        moveTo(0);
        notifyReset();
    }
}

void TOracleDataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (Active()) {
        applyFilter();
        moveTo(0);
        notifyReset();
    }
}

void TOracleDataSet::applyFilter()
{
    std::vector<int>().swap(m_visible);
    // With filtering off or a blank expression every row is seen and m_visible stays empty.
    m_allRows = !m_filtered || m_filter.trimmed().isEmpty();
    if (m_allRows)
        return;
    // The two forms the program uses: FIELD = 'text' and FIELD = number.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_$#]*)\s*=\s*(?:'((?:[^']|'')*)'|([-+]?[0-9]+(?:\.[0-9]+)?))\s*$)"));
    const QRegularExpressionMatch m = form.match(m_filter);
    // Any expression outside those two forms throws.
    if (!m.hasMatch())
        throw Exception(QStringLiteral("Neveljaven filter: %1").arg(m_filter));
    // The field is looked up among the result columns, not through the field definitions.
    const int c = m_result.columnIndex(m.captured(1));
    if (c < 0) {
        const QString text = QStringLiteral("Field '%1' not found").arg(m.captured(1));
        throw Exception(m_name.isEmpty() ? text : m_name + QStringLiteral(": ") + text);
    }
    // The value is text when it is quoted and non-empty, or when no number was given, which makes
    // FIELD = '' a comparison with the empty text.
    const bool isText = m.capturedLength(2) > 0 || m.captured(3).isEmpty();
    // Doubled quotes stand for one: 'O''Hara' compares with O'Hara.
    const QString wantedText = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
    // The number is written with a '.', whatever the workstation's decimal separator.
    const double wantedNumber = m.captured(3).toDouble();
    const FieldKind kind = m_result.columns[size_t(c)].kind;
    std::vector<int> visible;
    for (qsizetype r = 0; r < m_result.rowCount(); ++r) {
        bool keep;
        // A text filter compares with the cell's text made with the workstation formats. A number
        // filter never matches null and needs exact equality of doubles, so ID = 7 matches both
        // the integer 7 and the number 7.0.
        if (isText)
            keep = valueText(m_result, r, c, kind, m_session->formats()) == wantedText;
        else
            keep = !m_result.isNull(r, c) && m_result.value(r, c).toDouble() == wantedNumber;
        if (keep)
            visible.push_back(int(r));
    }
    // m_visible holds buffer row indexes in ascending order.
    m_visible = std::move(visible);
}

// --- notifications ---------------------------------------------------------------------------

void TOracleDataSet::EnableControls()
{
    // Disabling nests: only the call that brings the count back to zero sends a reset and a
    // current-row signal, making up for those held back, and a call at zero does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        Q_EMIT dataReset();
        Q_EMIT currentChanged();
    }
}

void TOracleDataSet::notifyReset()
{
    if (!ControlsDisabled())
        Q_EMIT dataReset();
}

void TOracleDataSet::notifyCurrent()
{
    if (!ControlsDisabled())
        Q_EMIT currentChanged();
}

void TOracleDataSet::setState(State state)
{
    // stateChanged is sent only for a real change.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// --- editing ---------------------------------------------------------------------------------

QString TOracleDataSet::tableName() const
{
    // Takes the name after the first word "from", without regard to case and with any schema
    // prefix: "select a from SCH.T where ..." gives SCH.T.
    static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+([A-Za-z_][A-Za-z0-9_$#.]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(statementText(m_sql));
    if (!m.hasMatch())
        throw Exception(QStringLiteral("%1: ni tabele za zapis vrstice").arg(m_name));
    return m.captured(1);
}

void TOracleDataSet::Edit()
{
    // Already editing or inserting: the pending values stay as they are.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!Active())
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // In an empty set there is no row to edit, so Edit starts an insert.
    if (IsEmpty()) {
        Insert();
        return;
    }
    // Every result column of the current row is copied, whether or not it is a defined field, so
    // Post can tell which ones changed.
    m_editBuffer.assign(size_t(m_result.columns.size()), QVariant());
    for (size_t c = 0; c < m_result.columns.size(); ++c)
        m_editBuffer[c] = m_result.value(bufferRow(m_current), int(c));
    setState(State::Edit);
}

void TOracleDataSet::Insert()
{
    // A pending row is posted first; if that throws, no new row is made.
    if (m_state == State::Edit || m_state == State::Insert)
        Post();
    if (!Active())
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_editBuffer.assign(size_t(m_result.columns.size()), QVariant());
    // The new row stands before the current one until it is posted.
    const qsizetype position = IsEmpty() ? 0 : bufferRow(m_current);
    // The buffer gets a null row at the current row's place, pushing that row and all after it
    // down by one.
    m_result.insertRow(position);
    // Under a filter, listed rows at or after position move down by one and the new row is listed
    // at the cursor: visible {2,5,9} with the cursor on 5 becomes {2,5,6,10}. The new row is seen
    // whether or not it matches the filter.
    if (!m_allRows) {
        for (int &r : m_visible) {
            if (r >= position)
                ++r;
        }
        m_visible.insert(m_visible.begin() + m_current, int(position));
    }
    setState(State::Insert);
    notifyReset();
    // Staying on m_current, now the new row, recomputes bof and eof for a set that was empty.
    moveTo(m_current);
}

void TOracleDataSet::setFieldValue(const QString &name, const QVariant &value)
{
    // Writing a field outside editing starts an edit of the current row, or an insert in an empty
    // set.
    if (m_state != State::Edit && m_state != State::Insert)
        Edit();
    const int index = fieldIndex(name);
    // Field is called only for its error: an unknown name throws before anything is written.
    if (index < 0)
        Field(name); // raises the unknown-field error
    m_editBuffer[size_t(bufferColumn(index))] = value;
    // Only the current row is repainted; the buffer itself is untouched until Post.
    Q_EMIT rowChanged(int(m_current));
}

void TOracleDataSet::Cancel()
{
    // An unposted insert is taken out of the buffer and the visible list, which leaves the cursor
    // on the row that was current before it.
    if (m_state == State::Insert) {
        removeBufferRow(bufferRow(m_current));
        m_editBuffer.clear();
        setState(State::Browse);
        notifyReset();
        moveTo(m_current);
        return;
    }
    // An edit only drops its pending values, since the fetched row never changed.
    if (m_state == State::Edit) {
        m_editBuffer.clear();
        setState(State::Browse);
        Q_EMIT rowChanged(int(m_current));
    }
}

void TOracleDataSet::Post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // BeforePost may change values, cancel the row (checked just below) or throw, which stops Post
    // before any statement runs.
    if (BeforePost) {
        BeforePost(*this);
        if (m_state != State::Edit && m_state != State::Insert)
            return; // the handler cancelled the row
    }
    // tableName throws before anything is sent when the statement has no FROM.
    const QString table = tableName();
    // The ROWID column identifies the row and is never written.
    const int rowidColumn = m_result.columnIndex(QStringLiteral("ROWID"));
    const qsizetype row = bufferRow(m_current);
    std::vector<BoundValue> binds;
    QStringList assignments;
    QStringList names;
    for (size_t c = 0; c < m_result.columns.size(); ++c) {
        if (int(c) == rowidColumn)
            continue;
        const ColumnInfo &col = m_result.columns[c];
        QVariant v = m_editBuffer[c];
        // In an edit a column is written only when its value differs from the fetched one by
        // QVariant comparison.
        if (m_state == State::Edit && v == m_result.value(row, int(c)))
            continue; // unchanged
        // In an insert null columns are left out of the column list.
        if (m_state == State::Insert && (!v.isValid() || v.isNull()))
            continue;
        // A Date column's day number, as Edit copies it from the buffer, is bound as a QDateTime
        // again.
        if (col.kind == FieldKind::Date && v.typeId() == QMetaType::Double)
            v = dateTimeFromDays(v.toDouble());
        // Parameters are numbered P1, P2, ... in column order, with names and assignments kept in
        // the same order.
        const QString param = QStringLiteral("P%1").arg(binds.size() + 1);
        binds.push_back({param, v});
        names << col.name;
        assignments << col.name + QStringLiteral("=:") + param;
    }
    Backend &backend = m_session->backend();
    try {
        if (m_state == State::Edit) {
            // An edit with no changes sends no statement, though CommitOnPost still commits.
            if (!assignments.isEmpty()) {
                // The throw is inside the try block, so it also goes through the rollback below.
                if (rowidColumn < 0)
                    throw Exception(QStringLiteral("%1: vrstica nima rowid").arg(m_name));
                binds.push_back({QStringLiteral("P_ROWID"), m_result.value(row, rowidColumn)});
                backend.execute(QStringLiteral("UPDATE %1 SET %2 WHERE ROWID=:P_ROWID")
                                    .arg(table, assignments.join(QStringLiteral(", "))),
                                binds, nullptr);
            }
        } else {
            QStringList params;
            for (const BoundValue &b : binds)
                params << QLatin1Char(':') + b.name;
            // The INSERT names only the columns that got a value.
            backend.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(QStringLiteral(", ")),
                                     params.join(QStringLiteral(", "))),
                            binds, nullptr);
            // The new rowid goes into the pending values, so the buffered row can later be updated
            // or deleted by it.
            if (rowidColumn >= 0)
                m_editBuffer[size_t(rowidColumn)] = backend.lastInsertRowId();
        }
        // Commit is inside the try block, so a refused commit is rolled back like a refused
        // statement.
        if (CommitOnPost)
            m_session->Commit();
    } catch (...) {
        // The refused row is undone in the database and stays in editing.
        m_session->Rollback();
        // Rethrowing leaves the state, the pending values and the buffer row as they were, so the
        // row can be corrected and posted again.
        throw;
    }
    // The buffer changes only after the database accepted the row; setValue stores dates as day
    // numbers and other values by their type.
    for (size_t c = 0; c < m_result.columns.size(); ++c)
        m_result.setValue(row, int(c), m_editBuffer[c]);
    m_editBuffer.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(int(m_current));
    if (AfterPost)
        AfterPost(*this);
}

void TOracleDataSet::Delete()
{
    // A row not yet posted is only taken out; nothing is sent.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    // Pending edits are dropped and the fetched row is then deleted.
    if (m_state == State::Edit)
        Cancel();
    if (!Active() || IsEmpty())
        throw Exception(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int rowidColumn = m_result.columnIndex(QStringLiteral("ROWID"));
    if (rowidColumn < 0)
        throw Exception(QStringLiteral("%1: vrstica nima rowid").arg(m_name));
    const qsizetype row = bufferRow(m_current);
    try {
        // The row is deleted by ROWID from the table named after FROM; a failure rolls back and
        // rethrows with the row still in the set.
        m_session->backend().execute(
            QStringLiteral("DELETE FROM %1 WHERE ROWID=:P_ROWID").arg(tableName()),
            {{QStringLiteral("P_ROWID"), m_result.value(row, rowidColumn)}}, nullptr);
        if (CommitOnPost)
            m_session->Commit();
    } catch (...) {
        m_session->Rollback();
        throw;
    }
    // The buffer loses the row only after the database did.
    removeBufferRow(row);
    notifyReset();
    // The cursor keeps its position, now on the next row, or moves to the new last row; deleting
    // the only row leaves an empty set with bof and eof set.
    moveTo(std::min<qsizetype>(m_current, qsizetype(RecordCount()) - 1));
}

void TOracleDataSet::Refresh()
{
    if (m_state == State::Edit || m_state == State::Insert)
        Cancel();
    // The cursor comes back by position, not by row: after the reopen it is on the same record
    // number or on the last record.
    const int position = RecNo();
    Close();
    Open();
    // On an empty result the position is 0, which setRecNo ignores; AfterOpen has already run
    // inside Open before AfterRefresh.
    setRecNo(std::min(position, RecordCount()));
    if (AfterRefresh)
        AfterRefresh(*this);
}

void TOracleDataSet::removeBufferRow(qsizetype row)
{
    m_result.removeRow(row);
    // Without a filter seen rows are buffer rows, so there is no list to update.
    if (m_allRows)
        return;
    // The current seen entry is the removed row, and later buffer indexes move up by one:
    // {2,5,6,10} without 5 becomes {2,5,9}.
    m_visible.erase(m_visible.begin() + m_current);
    for (int &r : m_visible) {
        if (r > row)
            --r;
    }
}

// --- helpers ---------------------------------------------------------------------------------

void RunSQL(TOracleSession &session, const QString &text, bool commit)
{
    // A nameless set runs the statement and is destroyed when the function returns.
    TOracleDataSet set(session);
    set.setSQL({text});
    set.ExecuteSQL();
    if (commit)
        session.Commit();
}

std::unique_ptr<TOracleDataSet> OpenSQL(TOracleSession &session, const QString &text)
{
    auto set = std::make_unique<TOracleDataSet>(session);
    set->setSQL({text});
    // If Open throws, the unique_ptr frees the set; otherwise the caller owns the open set.
    set->Open();
    return set;
}

} // namespace vardel::db
