#pragma once
// Cells to a spreadsheet: the cells a grid of the tab "Poročila" lists, written as a CSV file,
// as an XLSX workbook or as the clipboard's tab-separated rows. Every form has one row per cell
// with the row code and name, the column code and name and the value last (under the titles
// "IDVRSTICE", "Vrstica", "IDSTOLPCA", "Stolpec", "Vrednost"), which is a shape the import reads
// back: export, change a value, import, and exactly that cell changes.
//
// CSV and the clipboard carry numbers with the decimal comma and days as dd.mm.llll; a text that
// a spreadsheet program would take for a formula (it begins with '=', '+', '-' or '@') is
// written after an apostrophe, which the import drops again. XLSX keeps numbers as numbers,
// days as dates and texts as texts, so nothing there is read as a formula.

#include "checks/cell_value.h"
#include "common/formats.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vardel::db {
class TOracleDataSet;
}

namespace vardel::cells {

// One cell as a grid lists it.
struct GridCell
{
    qint64 row = 0;
    QString rowName;
    qint64 column = 0;
    QString columnName;
    CellValueKind kind = CellValueKind::Text;
    std::optional<double> number; // a number column's value
    QString value;                // the value as text: a number with the decimal separator, a
                                  // day as stored, a text
};

// The cells `cells` lists (a grid's cell list, open), in its order. Its current row is kept.
std::vector<GridCell> gridCells(db::TOracleDataSet &cells);

// The CSV file's bytes: UTF-8 with a byte order mark, ';' between fields, CR LF after each row.
QByteArray csvBytes(const std::vector<GridCell> &cells);
// The clipboard's text: tab-separated rows as spreadsheet programs copy them.
QString clipboardText(const std::vector<GridCell> &cells);

// Writes the CSV file or the XLSX workbook (sheet "Celice") to `path`, replacing a file of that
// name in one step. Throws vardel::Exception when the file cannot be written.
void writeCsv(const QString &path, const std::vector<GridCell> &cells);
void writeXlsx(const QString &path, const std::vector<GridCell> &cells,
               const WorkstationFormats &formats);

} // namespace vardel::cells
