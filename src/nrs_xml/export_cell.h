#pragma once
// Where in a report the numeric export stopped: the cell whose value failed its check (carried
// by the error the export throws) or the cell a validator's reason points at (found in the
// document's text). The report tab selects that cell in its grid, so the user sees which value
// to correct.

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <utility>

namespace vardel::nrs {

// A cell of the exported report.
struct ExportCell
{
    bool subReport = false; // a sub-report's cell, else the header's
    qint64 porocilo = 0;    // report code (POROCILO) of the cell; 0 when not known
    qint64 idPorocila = 0;  // number of its report: the header's or the sub-report's
    qint64 row = 0;         // IDVRSTICE
    qint64 column = 0;      // IDSTOLPCA
};

// The cell an export error belongs to. The export throws its errors for a cell as
// CellError<its usual type>, so callers catch them as before (EFormatError, EConvertError,
// Exception) and, where they want the cell, as ECellFailure.
class ECellFailure
{
public:
    explicit ECellFailure(const ExportCell &at) : cell(at) {}
    virtual ~ECellFailure() = default;
    ExportCell cell;
};

template <class Error> class CellError final : public Error, public ECellFailure
{
public:
    CellError(Error error, const ExportCell &at) : Error(std::move(error)), ECellFailure(at) {}
};

// The line of the first validator reason that names one ("vrstica N: ..."), if any.
std::optional<int> firstReasonLine(const QStringList &reasons);

// The cell of a numeric document (its text as the export wrote it) within which line `line`
// lies: its row and column, whether it is a sub-report's (then idPorocila is that sub-report's
// reference number). Nothing when the line lies outside every cell or the text cannot be read.
std::optional<ExportCell> cellAtLine(const QByteArray &documentText, int line);

} // namespace vardel::nrs
