#pragma once
// The tab "Nenumerična poročila": the annex list, the kind selector with the kind's values, and
// the line selector with the current detail line's values. Every value is typed into the
// run-time entry dialog with the fields of the annex catalogue; refused values bring the dialog
// back with what was typed.

#include "annex/annex_records.h"
#include "db/session.h"
#include "shell/window_context.h"

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;

namespace vardel {

namespace annex {
class TdmNnpor;
struct AnnexPlace;
} // namespace annex

class DBGrid;
class TFDialog;

class AnnexTab : public QWidget
{
    Q_OBJECT
public:
    AnnexTab(WindowContext &context, QWidget *parent = nullptr);
    ~AnnexTab() override;

    QPushButton *bXmlNn;
    QPushButton *bDodajDogNn;
    QPushButton *bSpremeniDogNn;
    DBGrid *DBGrid1;
    QComboBox *report_nr;
    QPushButton *bDodajDogNNDet;
    QPushButton *bSpremeniDogNnDet;
    QPushButton *bBrisiDet;
    DBGrid *DBGrid2;
    QMenu *pmDogNnDet;
    QAction *Spremeni1;
    QComboBox *detail_nr;
    QPushButton *bdodajNNDet1;
    QPushButton *BSpremeniDogNnDet1;
    QPushButton *bBrisiDogNndet1;
    DBGrid *DBGrid3;
    QMenu *pmDogNnDet1;
    QAction *Spremeni2;
    QAction *Brisi2; // hidden, without action

    db::TOracleDataSet odsDOGNN;     // the annex list
    db::TOracleDataSet odsDogNnDet;  // the current kind's values
    db::TOracleDataSet odsDogNnDet1; // the current line's values
    // The data module of the annex export, created with the tab.
    std::unique_ptr<annex::TdmNnpor> dmNnpor;

    // --- handlers ---
    // "Dodaj" or "Spremeni" of the annex list, by the sender.
    void bDodajDogNnClick(QObject *sender);
    void dsDogNnDataChange();
    void report_nrClick();
    // "Dodaj" or "Spremeni" of the kind's header values.
    void bDodajDogNNDetClick(QObject *sender);
    void Spremeni1Click();
    void bBrisiDetClick();
    void detail_nrClick();
    // "Dodaj" or "Spremeni" of a detail line.
    void bdodajNNDet1Click(QObject *sender);
    void Spremeni2Click();
    void bBrisiDogNndet1Click();
    // "Xml": the current annex as a numbered annex document.
    void bXmlNnClick();

    // --- operations ---
    void ReloadAnnexList();
    void RefreshAnnexValues();
    void RefreshAnnexLines();
    void FillLineNumbers();

    // The current annex's id (0 with an empty list) and the chosen kind (-1 for none).
    qint64 currentAnnexId() const;
    int currentKind() const;

private:
    void buildLayout();
    void connectHandlers();
    bool annexListEmpty() const;
    // The preconditions of entering a kind's values or a line.
    void requireAnnexAndKind() const;
    // The stored value of `name` among the rows of `values`, walked from the first row with the
    // display frozen; `stay` leaves the data set on the row found, else it returns to the first.
    QString storedValue(db::TOracleDataSet &values, const QString &name, bool stay) const;
    // Shows `dialog` until it is cancelled or `check` passes and `save` succeeds; a refusal
    // and a database error are shown and the dialog comes back with the typed values. True when
    // saved.
    bool enterUntilSaved(TFDialog &dialog, const QString &caption,
                         const std::function<annex::AnnexCheck()> &check,
                         const std::function<void()> &save);
    // A stored value changed through the one-field dialog (the grids' "Spremeni").
    void changeStoredValue(db::TOracleDataSet &values, const std::vector<annex::AnnexField> &fields,
                           const QString &idField, bool line);

    // Shows the kind and the line of a failed export, so the user sees which values to mend.
    void showPlace(const annex::AnnexPlace &place);

    WindowContext &m_ctx;
    annex::AnnexStore m_store;
};

} // namespace vardel
