#pragma once
// Cells from a spreadsheet: the rows pasted from the clipboard or read from a CSV file become
// the cells of a report, each value checked as the cell dialog checks it (and a number also with
// the format code "1(d)" the numeric export checks it with). Nothing is written
// before the caller has shown the preview (what is added, changed, left as it is and refused,
// with the reason for every refused cell) and the user has agreed; the write is then one write
// block, so all of it is stored or nothing.
//
//   const cells::SourceCells source = cells::readSourceCells(cells::splitRows(text, u'\t'));
//   const cells::ImportPreview preview = cells::previewCells(session, report, source);
//   ... show the preview, ask ...
//   cells::writeCells(session, uPorocilo, report, preview);
//
// Two shapes are accepted:
//   - a list: rows of "row code, column code, value", or of "row code, row name, column code,
//     column name, value" (the shape the export writes; the names are not read); a first row
//     whose first field is no code is a title row and is skipped;
//   - a block: the first row holds column codes (its first field is empty or a title), the
//     first column row codes, the fields between them the values; empty fields are left out.
// A code is a whole number, or the item text of the cell dialog ("3-Kapital"): the number
// before the first '-'.
//
// Values are read as a Slovenian user writes them:
//   - numbers with the decimal comma (the workstation's separator); blanks or full stops (when
//     the decimal separator is the comma) may group the thousands ("1.234,50",
//     "1 234,5", "1.234.567"): groups of three digits, one kind of separator, only before the
//     comma. A full stop that is followed by exactly three digits and no comma ("1.234") could
//     be a decimal point as well: it is read as a thousands separator only when other numbers
//     of the same input group their thousands with full stops for certain (with a decimal comma
//     or several groups) and none uses a full stop as a decimal point; otherwise the value is
//     refused as ambiguous. "12.5" (a decimal point) is refused as no number;
//   - days as dd.mm.llll (also "5. 3. 2025" with blanks, and yyyy-mm-dd as spreadsheets save
//     them);
//   - texts as they are; a leading apostrophe before '=', '+', '-' or '@' (how the export
//     keeps a spreadsheet program from reading a text as a formula) is dropped.
// An import never deletes a cell, and a cell whose value is already stored is not written.

#include "checks/cell_value.h"
#include "common/formats.h"
#include "reports/cell_table.h"

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace vardel::db {
class TOracleQuery;
class TOracleSession;
} // namespace vardel::db

namespace vardel::cells {

// Where the cells go: the header report's cells or a sub-report's.
struct CellReport
{
    qint64 kind = 0;   // POROCILO of the cells: the group or the sub-report kind, whose rows
                       // and columns the cells use
    qint64 number = 0; // ID_POROCILA
    QDate day;         // DAN of new cells: the header report's day
    bool subReport = false;
    qint64 headerNumber = 0; // a sub-report's cells: ID_POROCILA_PARENT, the header's number
};

// One value of the input, with the texts that name its row and column.
struct SourceCell
{
    int line = 0;   // row of the input, from 1
    int column = 0; // field of the value, from 1
    QString rowText;
    QString columnText;
    QString value;
    QString problem; // what the input's shape makes wrong with the cell; empty when nothing
};

enum class InputShape
{
    Empty,
    List,
    Block
};

struct SourceCells
{
    InputShape shape = InputShape::Empty;
    std::vector<SourceCell> cells; // in input order
    int emptyBlockCells = 0;       // empty fields of a block, left out
};

// The cells of `rows` in one of the two shapes.
SourceCells readSourceCells(const TextRows &rows);

// A code: a whole number, or the number before the first '-' of an item text; nothing for
// anything else.
std::optional<qint64> readCode(QStringView text);

// The rows and columns of a report kind (NRS_VRSTICE, NRS_STOLPCI).
struct ReportLayout
{
    struct Column
    {
        QString name;
        QString format;
    };
    std::map<qint64, QString> rows; // code -> name
    std::map<qint64, Column> columns;
};
ReportLayout readLayout(db::TOracleSession &session, qint64 kind);

// A stored cell of the report.
struct StoredCell
{
    qint64 row = 0;
    qint64 column = 0;
    QDate day;
    std::optional<double> number; // VREDNOST_S
    QString numberText;           // VREDNOST_S as the grid shows it
    QString date;                 // VREDNOST_D
    QString text;                 // VREDNOST_T
};
// The cells the report's grid lists (every day of that report code and number).
std::vector<StoredCell> readStoredCells(db::TOracleSession &session, qint64 kind, qint64 number);

enum class Decision
{
    Add,
    Change,
    Unchanged,
    Refuse
};

struct CellDecision
{
    Decision decision = Decision::Refuse;
    int line = 0; // place of the value in the input
    int column = 0;
    qint64 row = -1; // report row and column; -1 when not read
    qint64 reportColumn = -1;
    QString rowName;    // "1-Kapital", as the cell dialog lists it; else the input's text
    QString columnName; // "1-Znesek"
    CellValueKind kind = CellValueKind::Text;
    QString oldValue; // the stored value as the grid shows it
    QString newValue; // Add, Change, Unchanged: the value to store
    QDate storedDay;  // Change: the day of the stored cell
    QString reason;   // Refuse: why, in Slovenian

    // "C5": the value's place as a spreadsheet program shows it.
    QString address() const { return cellAddress(line, column); }
};

struct ImportPreview
{
    std::vector<CellDecision> decisions; // in input order
    int emptyBlockCells = 0;
    int count(Decision decision) const;
    bool anythingToWrite() const { return count(Decision::Add) + count(Decision::Change) > 0; }
    // The first refused cell in input order; nullptr when none is refused.
    const CellDecision *firstRefused() const;
    // "Dodane: 3, spremenjene: 1, nespremenjene: 12, zavrnjene: 2."
    QString countsText() const;
};

// Decides every cell of `source` for a report whose day is `reportDay`.
ImportPreview decideCells(const SourceCells &source, const ReportLayout &layout,
                          const std::vector<StoredCell> &stored, QDate reportDay,
                          const WorkstationFormats &formats);

// The same with the report's layout and stored cells read from the database.
ImportPreview previewCells(db::TOracleSession &session, const CellReport &report,
                           const SourceCells &source);

// The statements of the cell dialog: a new cell (" INSERT INTO NRS_DOG_DETAILS VALUES (...)")
// and a changed value ("UPDATE NRS_DOG_DETAILS SET ..." on the stored cell of `storedDay`).
QStringList insertCellLines(const CellReport &report, qint64 row, qint64 column, CellValueKind kind,
                            const QString &value, const WorkstationFormats &formats);
QStringList updateCellLines(const CellReport &report, QDate storedDay, qint64 row, qint64 column,
                            CellValueKind kind, const QString &value,
                            const WorkstationFormats &formats);

// Adds and changes the cells the preview decided on, in one write block through `statement`:
// all of them or, on any error, none. A changed cell that another workstation deleted in the
// meantime fails the block too. Throws vardel::Exception naming what failed.
void writeCells(db::TOracleSession &session, db::TOracleQuery &statement, const CellReport &report,
                const ImportPreview &preview);

} // namespace vardel::cells
