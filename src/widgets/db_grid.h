#pragma once
// A grid bound to a data set: it shows the data set's visible fields with their display labels
// and widths, and follows (and moves) the data set's current row.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

namespace vardel {

namespace db {
class TOracleDataSet;
}

// Runs an action of a grid and shows its error (the window's guard).
using GridGuard = std::function<void(const std::function<void()> &)>;

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(db::TOracleDataSet *set, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A value typed into a cell: read in the field's kind (a whole number, a number with the
    // decimal separator, a day; an empty text is NULL) and set on the data set's current row,
    // which goes into editing.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    db::TOracleDataSet *dataSet() const { return m_set; }
    // Field index of a shown column; the shown column of a field (-1 when it is not shown).
    int fieldOf(int column) const { return m_columns[size_t(column)]; }
    int columnOf(const QString &field) const;

    void setEditable(bool editable, GridGuard guard);
    bool editable() const { return m_editable; }

private:
    void rebuildColumns();
    db::TOracleDataSet *m_set;
    std::vector<int> m_columns; // field indexes of the visible fields
    bool m_editable = false;
    GridGuard m_guard;
};

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSet(db::TOracleDataSet *set);
    db::TOracleDataSet *dataSet() const { return m_model ? m_model->dataSet() : nullptr; }

    // Edited in place (after setDataSet): typing into a cell edits the current row, leaving an
    // edited row stores it (post), Escape cancels the edit. `guard` shows the errors.
    void setEditable(GridGuard guard);
    // The cells of `field` are edited with a drop-down of `items` (a text may still be typed).
    void setPickList(const QString &field, const QStringList &items);
    // Starts editing the first shown column of the current row.
    void editCurrentRow();

Q_SIGNALS:
    // Double-click on a row (or Enter on it).
    void rowActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void currentRowChanged(const QModelIndex &current);
    void followDataSet();
    void applyWidths();
    void fitWidths();
    std::vector<int> m_widths; // declared width of each shown column, in pixels
    DataSetModel *m_model = nullptr;
    GridGuard m_guard;
    bool m_syncing = false;
};

} // namespace vardel
