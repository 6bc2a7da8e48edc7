#pragma once
// A single-field edit bound to a data set: it shows the field of the current row, typing puts
// the row into editing, and leaving the edit (or Enter) stores the change (post); Escape
// cancels it. A refused post shows its error and the edit shows the stored value again.

#include "widgets/db_grid.h"

#include <QLineEdit>

namespace vardel {

namespace db {
class TOracleDataSet;
}

class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataSource(db::TOracleDataSet *set, const QString &field, GridGuard guard);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    void store();

    db::TOracleDataSet *m_set = nullptr;
    QString m_field;
    GridGuard m_guard;
    bool m_typing = false;
};

} // namespace vardel
