#pragma once
// The tab "Poročila": the header of a numeric report with its cells (upper half) and the
// sub-reports of that header with their cells (lower half), and the button "XML".

#include "checks/reference_numbers.h"
#include "db/session.h"
#include "shell/window_context.h"
#include "widgets/date_picker.h" // the type of dtpPorDatum, complete for the tab's users

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;

namespace vardel {

class DBGrid;
namespace nrs {
struct ExportCell;
}
namespace cells {
struct CellReport;
struct SourceCells;
} // namespace cells

class ReportsTab : public QWidget
{
    Q_OBJECT
public:
    ReportsTab(WindowContext &context, QWidget *parent = nullptr);
    ~ReportsTab() override;

    // --- upper half: the header ---
    QWidget *pPorocilo;
    QComboBox *cbSkpPorocila; // completes what is typed (TACComboBox)
    QPushButton *Button1;     // "XML"
    QWidget *pPorDOG;
    QLineEdit *ePorSWIFT; // read-only
    QLineEdit *ePorRefSt;
    DatePicker *dtpPorDatum;
    QComboBox *cbPorObdobje;
    QComboBox *cbPorOblika;
    QPushButton *bBrisi1;
    QPushButton *bPorociloShrani;
    DBGrid *dbgPorocilo_Details;
    QMenu *pmPorocilo;
    QAction *mPorAdd; // "Dodaj" (Insert)
    QAction *mPorDel; // "Briši" (Delete)
    // Cells from and to a spreadsheet (the same four in the sub-report's menu).
    QAction *mPorKopiraj;   // "Kopiraj celice": all listed cells to the clipboard
    QAction *mPorPrilepi;   // "Prilepi" (Ctrl+V)
    QAction *mPorUvoz;      // "Uvozi iz CSV ..."
    QAction *mPorIzvoz;     // "Izvozi v CSV ali XLSX ..."
    QPushButton *bPorIzvoz; // "Izvoz ..." beside the grid

    // --- lower half: sub-reports ---
    QWidget *pSubPorocilo;
    QComboBox *cbSkpSubPorocila; // completes what is typed (TACComboBox)
    QWidget *pSubPorDog;
    QComboBox *cbSubPorRefSt;
    QComboBox *cbIRBKatIzp;
    QComboBox *cbLastneOcene;
    QComboBox *cbVrstaLast;
    QLineEdit *eValuta;
    QLineEdit *eTrg;
    QLineEdit *eBlago;
    QComboBox *cbSAKatIzp;
    QLineEdit *eECAI;
    QPushButton *bKopija;
    QPushButton *bBrisi;
    QPushButton *bSubPorociloShrani;
    DBGrid *dbgSubPorocilo_Details;
    QMenu *pmSubPorocilo;
    QAction *mSubPorAdd;
    QAction *mSubPorDel;
    QAction *mSubPorKopiraj;
    QAction *mSubPorPrilepi;
    QAction *mSubPorUvoz;
    QAction *mSubPorIzvoz;
    QPushButton *bSubPorIzvoz;

    // --- data sets of the tab ---
    db::TOracleDataSet odsPorocilo_Details;
    db::TOracleDataSet odsSubPorocilo_Details;
    db::TOracleDataSet odsDOG;
    db::TOracleDataSet odsCheck;
    db::TOracleDataSet odsCheckNRS_DOG;
    db::TOracleDataSet odsSubPorocilo_DOGXML;
    db::TOracleDataSet odsVrstice;
    db::TOracleDataSet odsStolpci;

    // Flags that keep handlers from running for values the program sets itself.
    bool copyInProgress = false;
    bool kindBeingSet = false;

    // --- handlers: report header ---
    void cbSkpPorocilaChange();
    void ePorRefStChange();
    void bPorociloShraniClick();
    void bBrisi1Click();
    // --- handlers: cells ---
    void SpeedButton1Click(QObject *sender);
    void mPorDelClick();
    void mSubPorAddClick(QObject *sender);
    void mSubPorDelClick();
    // --- handlers: sub-reports ---
    void cbSkpSubPorocilaChange();
    void cbSubPorRefStChange();
    void bSubPorociloShraniClick();
    void bKopijaClick();
    void bBrisiClick();
    // --- "XML" ---
    void Button1Click();
    // --- cells from and to a spreadsheet (the header's cells, or the sub-report's) ---
    // The clipboard's rows (or a CSV file chosen in a file dialog) become cells: a preview
    // lists what is added, changed and refused and asks; then one write block stores them.
    void pasteCells(bool subReport);
    void importCells(bool subReport);
    // The listed cells to a CSV or XLSX file chosen in a file dialog, or to the clipboard.
    void exportCells(bool subReport);
    void copyCells(bool subReport);

    // Menu states of both cell grids: "Dodaj" when the cell list is open, "Briši" when it
    // also has a row. The sub-report's "Briši" follows its cell list too (see
    // subReportDeletable()).
    void updateCellMenus();
    // A field's row is shown (the hidden flag, independent of whether the window is shown).
    static bool shown(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The cells of one grid: the differences between the header's and the sub-report's.
    struct CellTarget
    {
        db::TOracleDataSet &cells;
        std::function<qint64()> kind;   // report kind whose rows and columns are offered
        std::function<qint64()> number; // ID_POROCILA of a new cell
        // The last inserted value: " , 0 " for a header's cells, " , " + header number for a
        // sub-report's cells.
        std::function<QString()> lastValue;
        bool parentCondition; // the change statement ends with "AND ID_POROCILA_PARENT=0"
    };
    void buildLayout();
    void connectHandlers();
    void setRowShown(QWidget *field, bool visible);
    void applyGroupVisibility();
    void reopenCells(db::TOracleDataSet &cells, qint64 porocilo, qint64 idPorocila);
    void openSubReportsOfHeader();
    void editCell(const CellTarget &target, bool change);
    void deleteCell(const CellTarget &target);
    CellTarget headerCells();
    CellTarget subReportCells();
    QString subReportValues(const QString &reference);
    // Runs `statements` as one write block through the window's statement; a refused write is
    // rolled back and passed on, so the user reads the database's message.
    void writeBlock(const std::function<void()> &statements);
    // Replaces the statement of `uPorocilo` by `lines` and executes it.
    void execute(const QStringList &lines);
    // The two deletes of a report (its NRS_DOG row and its cells) on day `t`.
    void deleteReportRows(const QString &n, const QString &t, const QString &c);
    // Whether an NRS_DOG row carries `reference`: any row, or only rows of the report code
    // `porocilo` when it is given.
    bool referenceExists(const QString &reference, std::optional<qint64> porocilo = {});
    // The sub-report half shows no sub-report: no reference, empty category fields, no cell
    // list, "Shrani", "Kopija poročila" and "Briši" disabled.
    void clearSubReport();
    // The sub-report shown can be deleted: it was found (or copied), and its first cell is
    // less than 30 days old (a sub-report without cells cannot be deleted).
    bool subReportDeletable();
    // Refuses a sub-report reference that is empty, not a number, or already another
    // report's; true when it may be saved.
    bool subReportReferenceUsable(const QString &reference);
    // Reads the typed report date (when the field is shown); a text that is no day is
    // refused with a message naming the field, which takes the focus, and false.
    bool reportDateRead();
    // The next header number inside a write (one more than the greatest, at least 1).
    qint64 nextHeaderNumberInWrite();
    // Tells the user that a proposed reference was taken meanwhile and the report was saved
    // under another.
    void tellRenumbered(const QString &proposed, const QString &saved);
    // "Trg" as it is saved: upper case.
    QString marketText() const;
    // Selects the cell an export stopped at in the grid that holds it.
    void selectCell(const nrs::ExportCell &cell);
    // "WHERE DAN=..." up to "AND IDSTOLPCA=..." for the current row of a cell list.
    QStringList cellKeyLines(const db::TOracleDataSet &cells) const;
    // Where the cells of a grid go, for the import.
    cells::CellReport cellReport(const CellTarget &target);
    // Shows the preview of `source` and, when the user agrees, writes the cells.
    void takeCells(const CellTarget &target, const cells::SourceCells &source,
                   const QString &caption, const QString &origin);
    // A file name chosen in a file dialog (shown through the dialog seam); empty when none.
    QString chooseFile(bool save, const QString &caption, const QStringList &filters,
                       const QString &suggested, QString *chosenFilter = nullptr);
    // The folder the last cell file was chosen in.
    QString m_cellFolder;

    WindowContext &m_ctx;
    QFormLayout *m_headerForm = nullptr;
    QFormLayout *m_subForm = nullptr;
    // The sub-report found by the last choice of a reference (number, kind, parent).
    qint64 m_subNumber = 0;
    qint64 m_subKind = 0;
    qint64 m_subParent = 0;
    bool m_subFound = false;
    // The references the tab proposed for a new header and a new sub-report (empty when the
    // text shown was not proposed). Another workstation may save a report under the same
    // number meanwhile: a proposal still shown at "Shrani" takes the next free number inside
    // the write, and never changes the other report.
    QString m_proposedHeader;
    QString m_proposedSub;
};

} // namespace vardel
