/*
 * DataSetModel shows a data set as a flat table: each shown column holds a field index in
 * m_columns, and cell text comes from textAt. Typed cells arrive through setData, which converts
 * the text to the field's kind and writes it through the guard. DBGrid keeps the view's current
 * row and the data set's record number in step both ways. currentRowChanged moves the data set,
 * followDataSet moves the view, and m_syncing stops each from echoing the other. Column widths
 * come from the field definitions in applyWidths and are fitted again on every resize.
 */
#include "widgets/db_grid.h"

#include "common/errors.h"
#include "db/session.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace vardel {

namespace {

// A typed text as a value of a field of kind `kind`.
QVariant typedValue(const QString &text, db::FieldKind kind, const WorkstationFormats &formats)
{
    // Empty text is NULL for every kind, so it never reaches a parse error.
    if (text.isEmpty())
        return {};
    switch (kind) {
    case db::FieldKind::Integer: {
        // Text that doesn't parse throws; in setData this happens inside the guard's action,
        // before stored is set.
        const auto n = parseInteger(text);
        if (!n)
            throw EConvertError::notInteger(text);
        return QVariant(*n);
    }
    case db::FieldKind::Number: {
        const auto n = formats.parseNumber(text);
        if (!n)
            throw EConvertError::notFloat(text);
        return QVariant(*n);
    }
    case db::FieldKind::Date: {
        const auto d = formats.parseDateTime(text);
        if (!d)
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return QVariant(*d);
    }
    // Text fields fall out of the switch and keep the typed text unchanged.
    case db::FieldKind::Text:
        break;
    }
    return QVariant(text);
}

// A drop-down of fixed texts in which another text may still be typed.
class PickListDelegate : public QStyledItemDelegate
{
public:
    PickListDelegate(QStringList items, QObject *parent)
        : QStyledItemDelegate(parent), m_items(std::move(items))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed texts are never added to the list, so every editor offers the same fixed items.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_items);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The combo box is editable, so a value that isn't among the items still shows as its
        // text.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_items;
};

} // namespace

DataSetModel::DataSetModel(db::TOracleDataSet *set, QObject *parent)
    : QAbstractTableModel(parent), m_set(set)
{
    rebuildColumns();
    // A reset may change the fields, so the columns are rebuilt between begin and end; views never
    // pair the old mapping with the new data.
    connect(set, &db::TOracleDataSet::dataReset, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(set, &db::TOracleDataSet::rowChanged, this, [this](int row) {
        // A row outside the current row count, such as -1, is ignored.
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

// With field definitions, only visible ones are shown, and m_columns keeps their definition index:
// visibility yes, no, yes gives {0, 2}. Without definitions, every field of an active set is
// shown, and an inactive set shows no columns.
void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    const auto &defs = m_set->fieldDefs();
    if (!defs.empty()) {
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].visible)
                m_columns.push_back(int(i));
        }
        return;
    }
    if (!m_set->Active())
        return;
    for (int i = 0; i < m_set->fieldCount(); ++i)
        m_columns.push_back(i);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // While the set is inactive or its controls are disabled, the view sees no rows at all.
    if (parent.isValid() || !m_set->Active() || m_set->ControlsDisabled())
        return 0;
    return m_set->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole))
        return {};
    if (index.row() >= rowCount())
        return {};
    // The view's row index is passed straight to textAt, while RecNo elsewhere is one-based: view
    // row 0 is record 1.
    return m_set->textAt(index.row(), m_columns[size_t(index.column())]);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && m_set->Active())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    // Setting the text a cell already shows changes nothing (and starts no edit).
    const QString text = value.toString();
    if (text == data(index, Qt::EditRole).toString())
        return false;
    bool stored = false;
    m_guard([&] {
        // RecNo counts from 1, so view row 2 is record 3.
        if (m_set->RecNo() != index.row() + 1) {
            if (m_set->editing())
                return; // another row is being edited: it is stored or cancelled first
            m_set->setRecNo(index.row() + 1);
        }
        const int field = m_columns[size_t(index.column())];
        // The field index, not the column, picks the name and the kind: with m_columns {0, 2},
        // column 1 writes field 2.
        m_set->setFieldValue(m_set->fieldName(field),
                             typedValue(text, m_set->fieldKind(field), m_set->session().formats()));
        // Reached only when neither the conversion nor the write threw.
        stored = true;
    });
    return stored;
}

int DataSetModel::columnOf(const QString &field) const
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // Names compare case-insensitively, and the first shown match wins; a hidden field gives
        // -1.
        if (m_set->fieldName(m_columns[c]).compare(field, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

void DataSetModel::setEditable(bool editable, GridGuard guard)
{
    m_editable = editable;
    m_guard = std::move(guard);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (section < 0 || section >= columnCount())
        return {};
    const int field = m_columns[size_t(section)];
    const auto &defs = m_set->fieldDefs();
    // A non-empty label from the definitions wins; otherwise the field's name is the title.
    if (!defs.empty() && !defs[size_t(field)].label.isEmpty())
        return defs[size_t(field)].label;
    return m_set->fieldName(field);
}

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // Rows are the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableView::doubleClicked, this, [this] { Q_EMIT rowActivated(); });
}

void DBGrid::setDataSet(db::TOracleDataSet *set)
{
    // The model is a child of the grid, so it goes with it.
    m_model = new DataSetModel(set, this);
    setModel(m_model);
    applyWidths();
    // After a reset the columns may differ, so widths are recomputed and the selection goes back
    // to the data set's current record.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataSet();
    });
    connect(set, &db::TOracleDataSet::currentChanged, this, &DBGrid::followDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DBGrid::currentRowChanged);
}

void DBGrid::currentRowChanged(const QModelIndex &current)
{
    db::TOracleDataSet *s = dataSet();
    // Under m_syncing the move came from followDataSet, so the data set is already on this row.
    // The RecNo test also drops moves to the row it already holds.
    if (m_syncing || !current.isValid() || !s || !s->Active() || s->RecNo() == current.row() + 1)
        return;
    if (m_model->editable() && s->editing()) {
        // Leaving an edited row stores it; when it cannot be stored the grid stays on it.
        const int rows = s->RecordCount();
        m_guard([s] { s->Post(); });
        if (s->editing() || s->RecordCount() != rows) {
            QTimer::singleShot(0, this, &DBGrid::followDataSet);
            return;
        }
    }
    // View row r is record r + 1.
    s->setRecNo(current.row() + 1);
}

void DBGrid::setEditable(GridGuard guard)
{
    m_guard = std::move(guard);
    // Before setDataSet there is no model: only the guard is kept, and the edit triggers stay off.
    if (!m_model)
        return;
    // The model shares the grid's guard, so cell writes and row posts report errors the same way.
    m_model->setEditable(true, m_guard);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setPickList(const QString &field, const QStringList &items)
{
    if (!m_model)
        return;
    const int column = m_model->columnOf(field);
    if (column < 0)
        return;
    // The old delegate is deleted only after the new one is set, so the view never holds a deleted
    // delegate.
    QAbstractItemDelegate *old = itemDelegateForColumn(column);
    setItemDelegateForColumn(column, new PickListDelegate(items, this));
    delete old;
}

void DBGrid::editCurrentRow()
{
    db::TOracleDataSet *s = dataSet();
    // With no rows or no shown columns there is no cell to edit.
    if (!m_model || !s || !s->Active() || s->IsEmpty() || m_model->columnCount() == 0)
        return;
    // The current record is one-based; column 0 is the first shown column.
    const QModelIndex target = m_model->index(s->RecNo() - 1, 0);
    setFocus();
    setCurrentIndex(target);
    edit(target);
}

void DBGrid::applyWidths()
{
    m_widths.clear();
    if (!m_model)
        return;
    const auto &defs = m_model->dataSet()->fieldDefs();
    // Widths are counted in characters of a narrow digit, as the report layouts give them.
    const int charWidth = std::max(4, fontMetrics().horizontalAdvance(QLatin1Char('0')) * 3 / 4);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = 0;
        if (!defs.empty()) {
            const auto &def = defs[size_t(m_model->fieldOf(c))];
            const int chars = def.displayWidth > 0 ? def.displayWidth : std::min(def.size, 30);
            width = chars * charWidth + 12;
        }
        // Without field definitions every width is 0, and fitWidths never resizes such columns.
        m_widths.push_back(width);
    }
    fitWidths();
}

void DBGrid::fitWidths()
{
    // The declared widths, but never narrower than the column's title; the wider columns are
    // narrowed together when they do not all fit, so that the last column (the value) stays
    // in sight. The user can still widen any column.
    if (!m_model || m_widths.empty())
        return;
    std::vector<int> minimum(m_widths.size());
    int fixed = 0, flexible = 0;
    for (size_t c = 0; c < m_widths.size(); ++c) {
        const QString title =
            m_model->headerData(int(c), Qt::Horizontal, Qt::DisplayRole).toString();
        // The minimum is the title's width plus 18 pixels.
        minimum[c] = fontMetrics().horizontalAdvance(title) + 18;
        // A column whose width doesn't exceed its minimum is counted at the minimum and isn't
        // shrunk; the rest share the scaling. Zero-width columns still add their minimum here.
        if (m_widths[c] <= minimum[c])
            fixed += minimum[c];
        else
            flexible += m_widths[c];
    }
    if (flexible == 0 && fixed == 0)
        return;
    // With a 680-pixel viewport, 600 remains; fixed 100 leaves room 500. Flexible 1000 then gives
    // scale 0.5, so a 192-pixel column becomes 96 unless its minimum is larger.
    const int room = std::max(200, viewport()->width() - 80) - fixed;
    // The scale never drops below 0.4, even when room is tiny or negative.
    const double scale = flexible > room ? std::max(0.4, double(room) / flexible) : 1.0;
    for (size_t c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] > 0)
            setColumnWidth(int(c), std::max(minimum[c], int(m_widths[c] * scale)));
    }
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    // The base resize runs first, so fitWidths reads the new viewport width.
    QTableView::resizeEvent(event);
    fitWidths();
}

void DBGrid::followDataSet()
{
    db::TOracleDataSet *s = dataSet();
    // An inactive, disabled or empty set leaves the view's selection as it is.
    if (!s || !s->Active() || s->ControlsDisabled() || s->IsEmpty())
        return;
    // The flag brackets setCurrentIndex, so currentRowChanged doesn't move the data set back.
    m_syncing = true;
    const QModelIndex target = m_model->index(s->RecNo() - 1, 0);
    setCurrentIndex(target);
    selectRow(target.row());
    m_syncing = false;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    db::TOracleDataSet *s = dataSet();
    // Escape cancels only on an editable grid with a row in editing; otherwise the table view
    // handles it.
    if (event->key() == Qt::Key_Escape && m_model && m_model->editable() && s && s->editing()) {
        m_guard([s] { s->Cancel(); });
        return;
    }
    // Enter on a cell emits rowActivated and never reaches the table view.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        Q_EMIT rowActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vardel
