#pragma once
// Buffered data sets (TOracleDataSet) with their fields, filters, bookmarks and editing.

#include "db/statement.h"

#include <QObject>
#include <functional>
#include <memory>
#include <utility>

namespace vardel::db {

// A declared field of a data set: how a grid shows it.
struct FieldDef
{
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
    QString label;        // display label; the name when empty
    int displayWidth = 0; // in characters; 0: from the size
    bool visible = true;
};

class TOracleDataSet;

// One field of the current row of a data set.
class TField
{
public:
    TField(const TOracleDataSet *set, int index) : m_set(set), m_index(index) {}
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool IsNull() const;
    QVariant value() const;
    QString FieldName() const;
    FieldKind kind() const;

private:
    const TOracleDataSet *m_set;
    int m_index;
};

class TOracleDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    explicit TOracleDataSet(TOracleSession &session, const QString &name = {},
                            QObject *parent = nullptr);
    ~TOracleDataSet() override;

    const QString &name() const { return m_name; }
    TOracleSession &session() const { return *m_session; }

    // The statement; changed only while the data set is closed.
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    void DeclareBind(const QString &name, BindKind kind) { m_vars.declare(name, kind); }
    void BindValue(const QString &name, const QVariant &value) { m_vars.setValue(name, value); }
    void ClearBinds() { m_vars.clear(); }

    // Declared fields: when set, only these are reachable, in this order.
    void setFieldDefs(std::vector<FieldDef> defs);
    const std::vector<FieldDef> &fieldDefs() const { return m_defs; }

    // Opening runs the query and fetches every row; opening an open data set or closing a
    // closed one does nothing.
    void Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // A row is being edited or inserted.
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Runs the statement without opening the data set (which must be closed).
    void ExecuteSQL();

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const { return m_allRows ? int(m_result.rowCount()) : int(m_visible.size()); }
    // 1-based position of the current row among the rows seen (0 when there is none).
    int RecNo() const;
    // Makes row `recNo` (1-based) current.
    void setRecNo(int recNo);

    TField Field(const QString &name) const;
    TField FieldByIndex(int index) const { return TField(this, index); }
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    int fieldCount() const;
    int fieldIndex(const QString &name) const;
    QString fieldName(int index) const;
    FieldKind fieldKind(int index) const;
    // The value of field `index` in the seen row `row` (0-based), for grids.
    QVariant valueAt(int row, int index) const;
    QString textAt(int row, int index) const;

    // Row filter evaluated on the fetched rows: "FIELD = 'text'" or "FIELD = number".
    void setFilter(const QString &expression);
    const QString &filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Suspends the display updates of bound grids while rows are walked.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }

    // Bookmarks are ordinal positions (1-based) and stay valid across a reopen.
    int GetBookmark() const { return RecNo(); }
    void GotoBookmark(int bookmark);

    // Editing through grids: the row is written to the table named in the statement by its
    // rowid; with CommitOnPost the session commits after every post and delete.
    void Edit();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void setFieldValue(const QString &name, const QVariant &value);
    bool CommitOnPost = true;

    std::function<void(TOracleDataSet &)> AfterOpen;
    std::function<void(TOracleDataSet &)> BeforePost;
    std::function<void(TOracleDataSet &)> AfterPost;
    std::function<void(TOracleDataSet &)> AfterRefresh;

Q_SIGNALS:
    void dataReset();      // opened, closed, re-read, filtered
    void currentChanged(); // another row became current
    void rowChanged(int row);
    void stateChanged();

private:
    friend class TField;
    // The value of field `index` in the row being edited; null when no row is edited.
    const QVariant *editValue(int index) const
    {
        return editing() ? &m_editBuffer[size_t(bufferColumn(index))] : nullptr;
    }
    // Whether there is a current row in the buffer to read.
    bool onBufferRow() const { return RecordCount() > 0 && !m_result.columns.empty(); }
    QVariant currentValue(int index) const;
    qsizetype bufferRow(qsizetype seenRow) const
    {
        return m_allRows ? seenRow : qsizetype(m_visible[size_t(seenRow)]);
    }
    int bufferColumn(int index) const;
    void applyFilter();
    // Drops buffer row `row`, the current row.
    void removeBufferRow(qsizetype row);
    void moveTo(qsizetype seenIndex);
    void notifyReset();
    void notifyCurrent();
    QString tableName() const;
    void setState(State state);

    TOracleSession *m_session;
    QString m_name;
    QStringList m_sql;
    BindVariables m_vars;
    std::vector<FieldDef> m_defs;
    std::vector<int> m_defColumns; // result column of each declared field
    mutable std::vector<std::pair<QString, int>> m_fieldIndexCache; // names as callers write them
    mutable size_t m_lastFieldLookup = 0;
    ResultBuffer m_result;
    bool m_allRows = true;      // every buffer row is seen, in buffer order (no filter)
    std::vector<int> m_visible; // else: the buffer rows that pass the filter, in fetch order
    qsizetype m_current = 0;    // index into m_visible
    bool m_eof = true;
    bool m_bof = true;
    QString m_filter;
    bool m_filtered = false;
    int m_controlsDisabled = 0;
    State m_state = State::Inactive;
    std::vector<QVariant> m_editBuffer;
};

// Runs a statement on a data set of its own, then commits when told; the data set is freed
// whether or not an error occurs, and the error passes to the caller.
void RunSQL(TOracleSession &session, const QString &text, bool commit);
// Opens a data set of its own on the statement; the caller reads and frees it.
std::unique_ptr<TOracleDataSet> OpenSQL(TOracleSession &session, const QString &text);

} // namespace vardel::db
