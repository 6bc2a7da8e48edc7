#pragma once
// A grid bound to a data set: it shows the data set's visible fields with their display labels
// and widths, and follows (and moves) the data set's current row.

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace vardel {

namespace db {
class TOracleDataSet;
}

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(db::TOracleDataSet *set, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    db::TOracleDataSet *dataSet() const { return m_set; }
    // Field index of a shown column.
    int fieldOf(int column) const { return m_columns[size_t(column)]; }

private:
    void rebuildColumns();
    db::TOracleDataSet *m_set;
    std::vector<int> m_columns; // field indexes of the visible fields
};

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSet(db::TOracleDataSet *set);
    db::TOracleDataSet *dataSet() const { return m_model ? m_model->dataSet() : nullptr; }

Q_SIGNALS:
    // Double-click on a row (or Enter on it).
    void rowActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followDataSet();
    void applyWidths();
    void fitWidths();
    std::vector<int> m_widths; // declared width of each shown column, in pixels
    DataSetModel *m_model = nullptr;
    bool m_syncing = false;
};

} // namespace vardel
