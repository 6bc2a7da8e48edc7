// Cells of the two grids from and to a spreadsheet: paste, CSV import, export to CSV or XLSX
// and the copy to the clipboard. What the cells become is decided in cell_import (core); here
// the clipboard and the files are read, the preview is shown and the grid is read again.

#include "checks/reference_numbers.h"
#include "codelists/code_lists.h"
#include "reports/cell_export.h"
#include "reports/cell_import.h"
#include "reports/cell_preview_dialog.h"
#include "reports/reports_tab.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace vardel {

namespace {

// The filter text is also the value exportCells compares the chosen filter against, so this one
// string labels the dialog entry and decides the XLSX choice.
const QString kCsvFilter = QStringLiteral("CSV, ločeno s podpičji (*.csv)");
const QString kXlsxFilter = QStringLiteral("Delovni zvezek Excel (*.xlsx)");

// Names the separator for the import's origin line. Every character other than tab and comma is
// named as a semicolon, which also covers the ';' that detectSeparator returns when it finds none.
QString separatorName(QChar separator)
{
    if (separator == u'\t')
        return QStringLiteral("tabulator");
    if (separator == u',')
        return QStringLiteral("vejica");
    return QStringLiteral("podpičje");
}

// A reference as a part of a file name: letters, digits, '-' and '_' only.
QString namePart(const QString &text)
{
    QString part;
    // Every character that is not a letter, digit or '-' becomes '_', so the length is kept:
    // "RS/00012" gives "RS_00012".
    for (const QChar c : text)
        part += c.isLetterOrNumber() || c == u'-' ? c : u'_';
    return part;
}

// The wait cursor while cells are written.
struct WaitCursor
{
    // The cursor is set in the constructor and restored in the destructor, so it is restored even
    // when writeCells throws. Copying is deleted so that each set is matched by one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// The kind and number come from the target's callbacks, so they are read from the widgets at call
// time. subReport is true only for a target without parentCondition (the sub-report grid), and
// only then does headerNumber carry the header's number taken from its reference text; otherwise
// it is 0.
cells::CellReport ReportsTab::cellReport(const CellTarget &target)
{
    cells::CellReport report;
    report.kind = target.kind();
    report.number = target.number();
    report.day = dtpPorDatum->date();
    report.subReport = !target.parentCondition;
    report.headerNumber = report.subReport ? ExtractNumber(ePorRefSt->text()) : 0;
    return report;
}

QString ReportsTab::chooseFile(bool save, const QString &caption, const QStringList &filters,
                               const QString &suggested, QString *chosenFilter)
{
    // A remembered folder that is empty or has since been removed falls back to the home folder.
    if (m_cellFolder.isEmpty() || !QDir(m_cellFolder).exists())
        m_cellFolder = QDir::homePath();
    // The program's own file dialog (not the desktop's): it is shown through the dialog seam,
    // and a replaced file is confirmed by the program's own question.
    QFileDialog dialog(this, caption, m_cellFolder);
    dialog.setObjectName(save ? QStringLiteral("dlgIzvozCelic") : QStringLiteral("dlgUvozCelic"));
    // The dialog does not ask about replacing a file because exportCells may still add a suffix
    // and asks its own question about the final path.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    // A cancelled dialog, or one with no file selected, gives an empty path, which every caller
    // treats as a cancel.
    if (m_ctx.dialogs.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // The folder of the chosen file is remembered for the next import or export.
    m_cellFolder = QFileInfo(path).absolutePath();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return path;
}

void ReportsTab::takeCells(const CellTarget &target, const cells::SourceCells &source,
                           const QString &caption, const QString &origin)
{
    db::TOracleDataSet &list = target.cells;
    // An empty source shows a message naming the origin ("Odložišče" or the file) and writes
    // nothing.
    if (source.shape == cells::InputShape::Empty) {
        Napaka(m_ctx.dialogs,
               QStringLiteral("%1 ne vsebuje celic. Sprejete so vrstice z oznako vrstice, oznako "
                              "stolpca in vrednostjo ali blok z oznakami stolpcev v prvi vrstici "
                              "in oznakami vrstic v prvem stolpcu.")
                   .arg(origin),
               QStringLiteral("V redu"));
        return;
    }
    const cells::CellReport report = cellReport(target);
    const cells::ImportPreview preview = cells::previewCells(m_ctx.session, report, source);
    CellPreviewDialog dialog(caption, origin, preview, this);
    // The preview is computed before the dialog and shown in it. Nothing is written unless the
    // user accepts and the preview has something to write.
    if (m_ctx.dialogs.exec(dialog) != QDialog::Accepted || !preview.anythingToWrite())
        return;
    {
        // The wait cursor covers only the write, so it is restored before the list is read again
        // and also when the write throws.
        const WaitCursor wait;
        cells::writeCells(m_ctx.session, m_ctx.uPorocilo, report, preview);
    }
    // After the reopen the row count may have changed, so the remembered position is clamped to
    // 1..RecordCount. For example, mark 7 with 5 rows left goes to row 5. An empty list is not
    // positioned.
    const int mark = list.GetBookmark();
    list.Close();
    list.Open();
    updateCellMenus();
    if (list.RecordCount() > 0)
        list.GotoBookmark(std::clamp(mark, 1, list.RecordCount()));
}

void ReportsTab::pasteCells(bool subReport)
{
    const CellTarget target = subReport ? subReportCells() : headerCells();
    if (!target.cells.Active() || !reportDateRead())
        return;
    const QString text = QApplication::clipboard()->text();
    // Spreadsheet programs copy tab-separated rows; a text without tabs may be CSV lines.
    const QChar separator = text.contains(u'\t') ? QChar(u'\t') : cells::detectSeparator(text);
    takeCells(target, cells::readSourceCells(cells::splitRows(text, separator)),
              QStringLiteral("Prilepi celice"), QStringLiteral("Odložišče"));
}

void ReportsTab::importCells(bool subReport)
{
    const CellTarget target = subReport ? subReportCells() : headerCells();
    if (!target.cells.Active() || !reportDateRead())
        return;
    const QString path =
        chooseFile(false, QStringLiteral("Uvoz celic iz CSV"),
                   {kCsvFilter, QStringLiteral("Besedilo, ločeno s tabulatorji (*.txt *.tsv)"),
                    QStringLiteral("Vse datoteke (*)")},
                   QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened throws with its path and Qt's error text. decodeText may then
    // throw ETableError for bytes that fit no encoding.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Datoteke '%1' ni mogoče brati: %2").arg(path, file.errorString()));
    const cells::DecodedText decoded = cells::decodeText(file.readAll());
    const QChar separator = cells::detectSeparator(decoded.text);
    takeCells(target, cells::readSourceCells(cells::splitRows(decoded.text, separator)),
              QStringLiteral("Uvoz celic iz CSV"),
              QStringLiteral("Datoteka %1 (%2, ločilo: %3)")
                  .arg(QDir::toNativeSeparators(path), cells::encodingName(decoded.encoding),
                       separatorName(separator)));
}

void ReportsTab::exportCells(bool subReport)
{
    const CellTarget target = subReport ? subReportCells() : headerCells();
    if (!target.cells.Active())
        return;
    // The suggested name is the header's reference, with '_' and the sub-report's reference added
    // for the sub-report grid (for example "P01_00003.csv").
    QString name = namePart(ePorRefSt->text());
    if (subReport)
        name += u'_' + namePart(cbSubPorRefSt->currentText());
    QString filter;
    QString path = chooseFile(true, QStringLiteral("Izvoz celic"), {kCsvFilter, kXlsxFilter},
                              name + QStringLiteral(".csv"), &filter);
    if (path.isEmpty())
        return;
    QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // A typed "csv" or "xlsx" suffix wins over the chosen filter. Only for another suffix does the
    // filter decide, and that suffix is then appended: "cells" with the XLSX filter becomes
    // "cells.xlsx", and "cells.txt" with the CSV filter becomes "cells.txt.csv".
    const bool xlsx = suffix == QLatin1String("xlsx") ||
                      (suffix != QLatin1String("csv") && filter == kXlsxFilter);
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx")) {
        path += xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        info.setFile(path);
    }
    // The question is asked about the final path, after any suffix was added. Only the first
    // button ("Zamenjaj", return value 1) goes on.
    if (info.exists() &&
        Opozorilo(m_ctx.dialogs,
                  QStringLiteral("Datoteka %1 že obstaja. Ali jo želite zamenjati?")
                      .arg(QDir::toNativeSeparators(path)),
                  QStringLiteral("Zamenjaj"), QStringLiteral("Prekliči")) != 1)
        return;
    // The grid is read once. The same list is written and then counted in the message.
    const std::vector<cells::GridCell> list = cells::gridCells(target.cells);
    if (xlsx)
        cells::writeXlsx(path, list, m_ctx.session.formats());
    else
        cells::writeCsv(path, list);
    // Napaka is used here only as a message box to report the finished export and its cell count.
    Napaka(m_ctx.dialogs,
           QStringLiteral("Celice so izvožene v %1 (celic: %2).")
               .arg(QDir::toNativeSeparators(path))
               .arg(list.size()),
           QStringLiteral("V redu"));
}

void ReportsTab::copyCells(bool subReport)
{
    const CellTarget target = subReport ? subReportCells() : headerCells();
    if (!target.cells.Active())
        return;
    // The clipboard gets the same cells the export would write, as text built by
    // cells::clipboardText.
    QApplication::clipboard()->setText(cells::clipboardText(cells::gridCells(target.cells)));
}

} // namespace vardel
