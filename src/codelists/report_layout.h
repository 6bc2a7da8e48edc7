#pragma once
// Report layout maintenance without widgets: the editable data sets of the rows
// (NRS_VRSTICE) and columns (NRS_STOLPCI) of every report kind and of the firm's two
// identifiers, the report filter, and the rules a row must pass before it is stored.

#include "db/session.h"

#include <QString>
#include <QStringList>

namespace vardel::layout {

// The value kinds a column may have, in the order the FORMAT pick list offers them.
const QStringList &formatNames();
// Whether `format` is one of them (exact, case-sensitive).
bool isKnownFormat(const QString &format);

// The data sets of the tab, declared with their statements and fields: rows
// (odsSIFVrstice), columns (odsSIFStolpci), the registration number (odsMts) and the SWIFT
// code (odsSwift). Every one selects each row's rowid, through which a posted row is stored.
void declareSIFVrstice(db::TOracleDataSet &set);
void declareSIFStolpci(db::TOracleDataSet &set);
void declareMts(db::TOracleDataSet &set);
void declareSwift(db::TOracleDataSet &set);

// The filter that shows one report kind: "ID_POROCILA = 11".
QString kindFilter(qint64 kind);

// Before a row of a report table is stored: a new row (no kind yet, or kind 0) gets `kind`,
// the report kind the grid shows; rows that have a kind keep it. A new row while no report
// kind is shown (`kind` 0) is refused: "Najprej izberite poročilo.".
void completeRow(db::TOracleDataSet &set, qint64 kind);

// What becomes of a column before it is stored.
enum class ColumnCheck
{
    Store,
    Refuse // its FORMAT is none of the three: the edit or insert is cancelled
};
// Cancels the row when its FORMAT is unknown (and says so), else completes it as completeRow.
ColumnCheck checkColumn(db::TOracleDataSet &set, qint64 kind);

// The firm's identifiers as typed into the settings tab: an empty text when the value may be
// stored, else the reason (in Slovenian) why not.
QString checkRegistrationNumber(const QString &text);
QString checkSwift(const QString &text);

// Before the registration number (odsMts) or the SWIFT code (odsSwift) is stored: a value that
// fails its check is not stored: the change is cancelled and the reason raised
// (vardel::Exception). When the code list has no row yet, the new row becomes its row.
void beforePostMts(db::TOracleDataSet &set);
void beforePostSwift(db::TOracleDataSet &set);

} // namespace vardel::layout
