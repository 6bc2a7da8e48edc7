/*
 * Turns a grid's cell dataset into GridCell values and writes them as CSV bytes, as clipboard text
 * or as an XLSX workbook. gridCells walks the dataset once, reads each value from the column that
 * matches the cell's kind and puts the dataset back where it was. The CSV and clipboard forms
 * share textRows and differ only in the separator and in the CSV's byte order mark. writeXlsx
 * builds the workbook in a temporary folder with libxlsxwriter, then reads its bytes and passes
 * them to writeFileAtomically, which writeCsv also uses to replace the target.
 */
#include "reports/cell_export.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "db/session.h"
#include "reports/cell_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace vardel::cells {

namespace {

// The title row, in the field order of textRows and of the workbook; writeXlsx also takes the
// number of title cells from its size.
const QStringList kTitles = {QStringLiteral("IDVRSTICE"), QStringLiteral("Vrstica"),
                             QStringLiteral("IDSTOLPCA"), QStringLiteral("Stolpec"),
                             QStringLiteral("Vrednost")};

// The value as a text field: a text that begins like a formula gets an apostrophe in front.
QString fieldText(const GridCell &cell)
{
    // Only Text cells get the apostrophe. A text "-5 %" becomes "'-5 %", while a number such as
    // "-3,5" stays as it is.
    if (cell.kind == CellValueKind::Text && !cell.value.isEmpty() &&
        QStringView(u"=+-@").contains(cell.value[0]))
        return u'\'' + cell.value;
    return cell.value;
}

TextRows textRows(const std::vector<GridCell> &cells)
{
    TextRows rows;
    // One extra slot for the title row.
    rows.reserve(cells.size() + 1);
    rows.push_back(kTitles);
    for (const GridCell &cell : cells)
        rows.push_back({QString::number(cell.row), cell.rowName, QString::number(cell.column),
                        cell.columnName, fieldText(cell)});
    return rows;
}

// Keeps the first error of the workbook's calls.
struct XlsxCalls
{
    // Stays LXW_NO_ERROR until a call fails; later errors do not overwrite it, so the thrown
    // message names the earliest failure.
    lxw_error first = LXW_NO_ERROR;
    void operator()(lxw_error rc)
    {
        if (first == LXW_NO_ERROR)
            first = rc;
    }
};

} // namespace

std::vector<GridCell> gridCells(db::TOracleDataSet &cells)
{
    std::vector<GridCell> list;
    // An inactive dataset gives an empty list and is not moved.
    if (!cells.Active())
        return list;
    // The bookmark lets the user's current row be restored afterwards; a mark of 0 or less is not
    // restored.
    const int mark = cells.GetBookmark();
    // Detaches linked controls while First/Next move through the records; the normal path and the
    // error path both re-enable them.
    cells.DisableControls();
    try {
        list.reserve(size_t(cells.RecordCount()));
        for (cells.First(); !cells.Eof(); cells.Next()) {
            GridCell cell;
            cell.row = cells.Field(QStringLiteral("IDVRSTICE")).AsInteger();
            cell.rowName = cells.Field(QStringLiteral("NAZIVVRS")).AsString();
            cell.column = cells.Field(QStringLiteral("IDSTOLPCA")).AsInteger();
            cell.columnName = cells.Field(QStringLiteral("NAZIVSTO")).AsString();
            cell.kind = cellValueKind(cells.Field(QStringLiteral("FORMAT")).AsString());
            switch (cell.kind) {
            case CellValueKind::Number: {
                const db::TField number = cells.Field(QStringLiteral("VREDNOST_S"));
                if (!number.IsNull()) {
                    cell.number = number.AsFloat();
                    // The text is formatted with the session's formats, so CSV and clipboard carry
                    // the workstation's decimal separator. A null number leaves both number and
                    // value empty.
                    cell.value = cells.session().formats().formatNumber(*cell.number);
                }
                break;
            }
            case CellValueKind::Date:
                // A day is kept as the dataset's text and is not reformatted here.
                cell.value = cells.Field(QStringLiteral("VREDNOST_D")).AsString();
                break;
            case CellValueKind::Text:
                cell.value = cells.Field(QStringLiteral("VREDNOST_T")).AsString();
                break;
            }
            list.push_back(std::move(cell));
        }
    } catch (...) {
        if (mark > 0)
            cells.GotoBookmark(mark);
        cells.EnableControls();
        throw;
    }
    if (mark > 0)
        cells.GotoBookmark(mark);
    cells.EnableControls();
    return list;
}

QByteArray csvBytes(const std::vector<GridCell> &cells)
{
    // The UTF-8 byte order mark goes in front of the joined rows.
    return QByteArray("\xEF\xBB\xBF") + joinRows(textRows(cells), u';', u"\r\n").toUtf8();
}

QString clipboardText(const std::vector<GridCell> &cells)
{
    // Same rows as the CSV, but tab-separated and without a byte order mark.
    return joinRows(textRows(cells), u'\t', u"\r\n");
}

void writeCsv(const QString &path, const std::vector<GridCell> &cells)
{
    writeFileAtomically(path, csvBytes(cells));
}

void writeXlsx(const QString &path, const std::vector<GridCell> &cells,
               const WorkstationFormats &formats)
{
    // The library writes a file of its own naming; the workbook is made in a private folder
    // and then takes the target's name in one step.
    QTemporaryDir scratch;
    // Nothing has been written yet when the folder cannot be made, so the target is left
    // untouched.
    if (!scratch.isValid())
        throw Exception(QStringLiteral("Datoteke '%1' ni mogoče zapisati: začasne mape ni mogoče "
                                       "ustvariti (%2).")
                            .arg(path, scratch.errorString()));
    // A fixed name inside the private folder; the folder and the file are removed when scratch
    // goes out of scope.
    const QString temporary = scratch.filePath(QStringLiteral("celice.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(temporary).constData());
    if (!book)
        throw Exception(QStringLiteral("Datoteke '%1' ni mogoče zapisati: delovnega zvezka ni "
                                       "mogoče ustvariti.")
                            .arg(path));
    // Only calls that return an lxw_error are passed through call; the first error is checked
    // after the workbook is closed.
    XlsxCalls call;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Celice");
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "dd.mm.yyyy");
    for (lxw_col_t c = 0; c < lxw_col_t(kTitles.size()); ++c)
        call(worksheet_write_string(sheet, 0, c, kTitles[c].toUtf8().constData(), title));
    // Column widths in character units: the codes are narrow, the names wide and the value in
    // between.
    call(worksheet_set_column(sheet, 0, 0, 11, nullptr));
    call(worksheet_set_column(sheet, 1, 1, 40, nullptr));
    call(worksheet_set_column(sheet, 2, 2, 11, nullptr));
    call(worksheet_set_column(sheet, 3, 3, 40, nullptr));
    call(worksheet_set_column(sheet, 4, 4, 22, nullptr));
    // Freezes the title row so that it stays visible while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t r = 1;
    for (const GridCell &cell : cells) {
        call(worksheet_write_number(sheet, r, 0, double(cell.row), nullptr));
        call(worksheet_write_string(sheet, r, 1, cell.rowName.toUtf8().constData(), nullptr));
        call(worksheet_write_number(sheet, r, 2, double(cell.column), nullptr));
        call(worksheet_write_string(sheet, r, 3, cell.columnName.toUtf8().constData(), nullptr));
        // A day column's text is parsed with the workstation formats. For example, "05.03.2025"
        // becomes a real date shown as dd.mm.yyyy; text that does not parse falls through to the
        // string branch.
        const std::optional<QDate> date =
            cell.kind == CellValueKind::Date ? formats.parseDate(cell.value) : std::nullopt;
        // A stored number comes first. A cell with neither a number, a date nor text gets no value
        // cell at all, leaving that spreadsheet cell empty.
        if (cell.number) {
            call(worksheet_write_number(sheet, r, 4, *cell.number, nullptr));
        } else if (date) {
            lxw_datetime moment{date->year(), date->month(), date->day(), 0, 0, 0.0};
            call(worksheet_write_datetime(sheet, r, 4, &moment, day));
        } else if (!cell.value.isEmpty()) {
            // A day that cannot be read stays the text it is.
            call(worksheet_write_string(sheet, r, 4, cell.value.toUtf8().constData(), nullptr));
        }
        ++r;
    }
    const lxw_error closed = workbook_close(book); // also frees the workbook
    // The close result is recorded like any other call, so an error in closing is reported only if
    // no earlier call failed.
    call(closed);
    // The check comes after closing, so the workbook is freed before anything is thrown.
    if (call.first != LXW_NO_ERROR)
        throw Exception(QStringLiteral("Datoteke '%1' ni mogoče zapisati: %2")
                            .arg(path, QString::fromUtf8(lxw_strerror(call.first))));
    QFile file(temporary);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Datoteke '%1' ni mogoče zapisati: %2").arg(path, file.errorString()));
    // The finished workbook reaches the target through the same writer as the CSV.
    writeFileAtomically(path, file.readAll());
}

} // namespace vardel::cells
