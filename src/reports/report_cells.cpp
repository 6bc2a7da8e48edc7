// Cells of the header report and of the sub-report: one set of handlers serves both grids; the
// differences between them are the fields of CellTarget.

#include "codelists/code_lists.h"
#include "common/errors.h"
#include "db/literals.h"
#include "reports/cell_dialog.h"
#include "reports/reports_tab.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "widgets/date_picker.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vardel {

using db::BindKind;

ReportsTab::CellTarget ReportsTab::headerCells()
{
    // The lambdas read the combo box and the reference field when they are called, so the target
    // follows the current selection. lastValue " , 0 " closes editCell's INSERT for a header cell,
    // and true makes UPDATEs add ID_POROCILA_PARENT=0 and makes cellReport treat it as a header.
    return {odsPorocilo_Details, [this] { return selectedCode(cbSkpPorocila); },
            [this] { return ExtractNumber(ePorRefSt->text()); },
            [] { return QStringLiteral(" , 0 "); }, true};
}

ReportsTab::CellTarget ReportsTab::subReportCells()
{
    // A sub-report cell ends its INSERT with the header's number instead of 0. For example, a
    // header reference whose number is 12 gives " , 12". false leaves out the parent condition in
    // updates and marks the target as a sub-report for cellReport.
    return {
        odsSubPorocilo_Details, [this] { return selectedCode(cbSkpSubPorocila); },
        [this] { return ExtractNumber(cbSubPorRefSt->currentText()); },
        [this] { return QStringLiteral(" , ") + db::IntLiteral(ExtractNumber(ePorRefSt->text())); },
        false};
}

QStringList ReportsTab::cellKeyLines(const db::TOracleDataSet &cells) const
{
    auto number = [&cells](const char *field) {
        return db::IntLiteral(cells.Field(QLatin1String(field)).AsInteger());
    };
    // The five key fields of the grid's current row become literals, with the day formatted by
    // DayText inside quotes. UPDATE and DELETE therefore hit the row the grid stands on when the
    // lines are built.
    return {QStringLiteral("WHERE DAN='") +
                db::DayText(cells.Field(QStringLiteral("DAN")).AsDateTime().date(),
                            m_ctx.session.formats()) +
                QStringLiteral("' "),
            QStringLiteral("AND POROCILO=") + number("POROCILO"),
            QStringLiteral("AND ID_POROCILA=") + number("ID_POROCILA"),
            QStringLiteral("AND IDVRSTICE=") + number("IDVRSTICE"),
            QStringLiteral("AND IDSTOLPCA=") + number("IDSTOLPCA")};
}

namespace {

// Fills a combo box with "<id>-<name>" items (and "[<format>]" for columns) of a report kind.
void fillItems(db::TOracleDataSet &set, qint64 kind, QComboBox *combo, const char *idField,
               bool withFormat)
{
    set.Close();
    // The report kind goes into the set's ID_POROCILA bind. Signals are blocked while the box is
    // cleared and filled, so no change handler runs for the items being added.
    set.BindValue(QStringLiteral("ID_POROCILA"), kind);
    set.Open();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (set.First(); !set.Eof(); set.Next()) {
        const qint64 id = set.Field(QLatin1String(idField)).AsInteger();
        QString text = QString::number(id) + u'-' + set.Field(QStringLiteral("NAZIV")).AsString();
        if (withFormat)
            text += u'[' + set.Field(QStringLiteral("FORMAT")).AsString() + u']';
        // Each item shows "<id>-<name>", with "[<format>]" added for columns, and carries the id
        // as its data, which selectedCode later reads back.
        addCodeItem(combo, text, id);
    }
    set.Close();
    // The box ends with no item selected and empty text, so a new cell starts blank.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

QString itemTextForCode(const QComboBox *combo, qint64 code)
{
    // Returns the text of the first item whose data equals the code, or an empty string when none
    // does.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toLongLong() == code)
            return combo->itemText(i);
    }
    return {};
}

} // namespace

void ReportsTab::editCell(const CellTarget &target, bool change)
{
    db::TOracleDataSet &cells = target.cells;
    if (!cells.Active())
        return;
    const auto &formats = m_ctx.session.formats();
    // 1.-2.
    TfDetails dialog(m_ctx.dialogs, formats, this);
    // The grid position is taken before the dialog so the Reopen guard can return to it after the
    // write.
    const int mark = cells.GetBookmark();
    const qint64 kind = target.kind();
    fillItems(odsVrstice, kind, dialog.ComboBox1, "IDVRSTICE", false);
    fillItems(odsStolpci, kind, dialog.ComboBox2, "IDSTOLPCA", true);
    // 3.-4.
    QString oldRowText, oldColumnText;
    if (change) {
        // Changing a cell in an empty list throws instead of opening the dialog.
        if (cells.IsEmpty())
            throw EListError::outOfBounds(-1);
        oldRowText =
            itemTextForCode(dialog.ComboBox1, cells.Field(QStringLiteral("IDVRSTICE")).AsInteger());
        oldColumnText =
            itemTextForCode(dialog.ComboBox2, cells.Field(QStringLiteral("IDSTOLPCA")).AsInteger());
        dialog.ComboBox1->setEditText(oldRowText);
        dialog.ComboBox2->setEditText(oldColumnText);
        // ComboBox2Change is called by hand after the old column's text is set, so the dialog
        // reacts to that column as if it had been chosen.
        dialog.ComboBox2Change();
        dialog.eVrednost->setText(cells.Field(QStringLiteral("VREDNOST_S")).AsString());
        // VREDNOST_D is stored as text. When it does not parse in the session's date format, the
        // date picker keeps its current date.
        if (const auto day =
                formats.parseDate(cells.Field(QStringLiteral("VREDNOST_D")).AsString()))
            dialog.dtpVrednost->setDate(*day);
        dialog.mVrednost->setPlainText(cells.Field(QStringLiteral("VREDNOST_T")).AsString());
    } else {
        dialog.showMemoOnly();
    }
    // 5.
    if (m_ctx.dialogs.exec(dialog) != QDialog::Accepted)
        return;

    // Whatever happens below, the list is read again and the grid goes back to its row (or
    // the nearest one that is left).
    struct Reopen
    {
        ReportsTab *tab;
        db::TOracleDataSet &cells;
        int mark;
        // The destructor runs both when editCell returns after a write and when the write throws.
        // It swallows its own errors, because an exception leaving a destructor during unwinding
        // would end the program.
        ~Reopen()
        {
            try {
                if (!cells.Active())
                    return;
                cells.Close();
                cells.Open();
                tab->updateCellMenus();
                if (cells.RecordCount() > 0)
                    cells.GotoBookmark(std::clamp(mark, 1, cells.RecordCount()));
            } catch (...) {
                // The error of the write itself is the one the user reads.
            }
        }
    } reopen{this, cells, mark};

    const QString memo = dialog.mVrednost->toPlainText();
    const QString number = dialog.eVrednost->text();
    const QString day = db::DayText(dialog.dtpVrednost->date(), formats);
    if (change) {
        // 6. Only what changed.
        QString set;
        // Only one value column is written: the memo if it is shown, else the number, else the
        // date. The row and column are added only when their combo text differs from the text
        // shown at the start.
        if (!dialog.mVrednost->isHidden())
            set = QStringLiteral("VREDNOST_T = '") + db::QuotedText(memo) + QStringLiteral("' ");
        else if (!dialog.eVrednost->isHidden())
            set = QStringLiteral("VREDNOST_S = '") + db::QuotedText(number) + QStringLiteral("' ");
        else
            set = QStringLiteral("VREDNOST_D = '") + day + QStringLiteral("' ");
        if (dialog.ComboBox1->currentText() != oldRowText)
            set += QStringLiteral(", IDVRSTICE=") + db::IntLiteral(selectedCode(dialog.ComboBox1));
        if (dialog.ComboBox2->currentText() != oldColumnText)
            set += QStringLiteral(", IDSTOLPCA=") + db::IntLiteral(selectedCode(dialog.ComboBox2));
        QStringList sql =
            QStringList{QStringLiteral("UPDATE NRS_DOG_DETAILS SET ") + set} + cellKeyLines(cells);
        // Only the header target narrows the update to rows with parent 0.
        if (target.parentCondition)
            sql << QStringLiteral("AND ID_POROCILA_PARENT=0");
        writeBlock([&] { execute(sql); });
        return;
    }
    // 7. A new cell, unless one exists for that row and column.
    const qint64 row = selectedCode(dialog.ComboBox1);
    const qint64 column = selectedCode(dialog.ComboBox2);
    const qint64 reportNumber = target.number();
    const QDate reportDay = dtpPorDatum->date();
    odsCheck.Close();
    odsCheck.BindValue(QStringLiteral("DAN"), reportDay);
    odsCheck.BindValue(QStringLiteral("POROCILO"), kind);
    odsCheck.BindValue(QStringLiteral("ID_POROCILA"), reportNumber);
    odsCheck.BindValue(QStringLiteral("IDVRSTICE"), row);
    odsCheck.BindValue(QStringLiteral("IDSTOLPCA"), column);
    odsCheck.Open();
    const bool exists = !odsCheck.IsEmpty();
    odsCheck.Close();
    if (exists) {
        Napaka(m_ctx.dialogs, QStringLiteral("Vrstica že obstaja!"), QStringLiteral("Ok"));
        return;
    }
    // The INSERT names no columns, so the values follow the table's column order: day, kind,
    // number, row, column, then number, date and memo text (null where the field is hidden), then
    // lastValue. For example, a header cell with only the number shown ends in ", '12,5' , null ,
    // null  , 0 ".
    QString values = QStringLiteral(" '") + db::DayText(reportDay, formats) +
                     QStringLiteral("' , ") + db::IntLiteral(kind) + QStringLiteral(" , ") +
                     db::IntLiteral(reportNumber) + QStringLiteral(" , ") + db::IntLiteral(row) +
                     QStringLiteral(" , ") + db::IntLiteral(column);
    auto piece = [](bool visible, const QString &text) {
        return visible ? QStringLiteral(", '") + db::QuotedText(text) + QStringLiteral("' ")
                       : QStringLiteral(", null ");
    };
    values += piece(!dialog.eVrednost->isHidden(), number);
    values += piece(!dialog.dtpVrednost->isHidden(), day);
    values += piece(!dialog.mVrednost->isHidden(), memo);
    values += target.lastValue();
    writeBlock([&] {
        execute({QStringLiteral(" INSERT INTO NRS_DOG_DETAILS VALUES (") + values +
                 QStringLiteral(")")});
    });
}

void ReportsTab::deleteCell(const CellTarget &target)
{
    db::TOracleDataSet &cells = target.cells;
    if (!cells.Active() || cells.IsEmpty())
        return;
    if (Opozorilo(m_ctx.dialogs, QStringLiteral("Ali želite brisati zapis?"),
                  QStringLiteral("Potrdi"), QStringLiteral("Prekliči")) != 1)
        return;
    // The grid is read again and repositioned only after the delete has returned, with the
    // position clamped as in editCell.
    const int mark = cells.GetBookmark();
    const QStringList sql =
        QStringList{QStringLiteral("DELETE FROM NRS_DOG_DETAILS ")} + cellKeyLines(cells);
    writeBlock([&] { execute(sql); });
    cells.Close();
    cells.Open();
    updateCellMenus();
    if (cells.RecordCount() > 0)
        cells.GotoBookmark(std::clamp(mark, 1, cells.RecordCount()));
}

void ReportsTab::SpeedButton1Click(QObject *sender)
{
    // A call whose sender is the header grid changes the current cell; any other sender adds a new
    // one.
    editCell(headerCells(), sender == dbgPorocilo_Details);
}

void ReportsTab::mPorDelClick()
{
    deleteCell(headerCells());
}

void ReportsTab::mSubPorAddClick(QObject *sender)
{
    // The same rule holds for the sub-report grid, with the sub-report target.
    editCell(subReportCells(), sender == dbgSubPorocilo_Details);
}

void ReportsTab::mSubPorDelClick()
{
    deleteCell(subReportCells());
}

} // namespace vardel
