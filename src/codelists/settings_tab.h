#pragma once
// The tab "Nastavitve": the firm's registration number and SWIFT code, and the rows and
// columns of each report kind, edited in two grids with their navigator bars.

#include "db/session.h"
#include "shell/window_context.h"

#include <QWidget>

class QComboBox;

namespace vardel {

class DBEdit;
class DBGrid;
class TOracleNavigator;

class SettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsTab(WindowContext &context, QWidget *parent = nullptr);
    ~SettingsTab() override;

    DBEdit *dbeMTS;
    DBEdit *dbeSWIFT;
    QComboBox *cbNastavitveVrs;
    DBGrid *dbgSIFVrstice;
    TOracleNavigator *OracleNavigator2; // rows
    DBGrid *dbgSIFStolpci;
    TOracleNavigator *OracleNavigator1; // columns

    db::TOracleDataSet odsSIFVrstice;
    db::TOracleDataSet odsSIFStolpci;
    db::TOracleDataSet odsMts;
    db::TOracleDataSet odsSwift;

    // The tab became active: the filter combo box is filled anew from the report catalogue (it
    // shows the report kind the grids keep showing) and the firm's identifiers are opened.
    void activate();
    // The report filter: the empty item closes both grids; a report kind opens them and shows
    // only its rows and columns. A typed text that names no report is refused.
    void cbNastavitveVrsChange();
    // The report kind both grids show (0 while they show none).
    qint64 shownKind() const { return m_kind; }

private:
    void buildLayout();
    void connectHandlers();
    // A row being edited in either grid is stored before the grids change what they show.
    void storePendingRows();
    // Enter or leaving the filter box after typing in it.
    void filterTextFinished();

    WindowContext &m_ctx;
    qint64 m_kind = 0;
};

} // namespace vardel
