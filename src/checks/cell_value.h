#pragma once
// The check of a value typed for a report column, made before anything is sent to the
// database: a number column takes a decimal number written with the workstation's separator, a
// date column a day that exists, a text column any text an XML document can carry. The cell
// dialog uses it, and so can every other way values come in (a spreadsheet import); the
// database's own checks stay behind it as the last guard.
//
// Messages name the place first ("Stolpec '1-Znesek'", "Datum poročila") and then the problem:
//   "Stolpec '1-Znesek': vrednost '12a' ni število (decimalni znak je vejica, na primer 1234,5)."

#include "common/errors.h"
#include "common/formats.h"

#include <QDate>
#include <QString>
#include <QStringView>

namespace vardel {

// Where a column keeps its value: VREDNOST_S, VREDNOST_D or VREDNOST_T.
enum class CellValueKind
{
    Number,
    Date,
    Text
};

// The kind of a column from its FORMAT ("StevilcnaVrednost", "DatumVrednost", ...): the first
// letter S is a number, D a date, anything else a text.
CellValueKind cellValueKind(QStringView format);

// A value its column cannot hold; the message names the column and the value.
class ECellValueError : public Exception
{
public:
    using Exception::Exception;
};

// Checks `value` typed for the column shown as `column` and returns the text to store: a number
// as typed (the database reads it with the workstation's separator), a day in the short date
// form ("05.03.2025" for "5.3.25"), a text unchanged. An empty value is refused for every kind.
// Throws ECellValueError with "Stolpec '<column>': " and one of the problems below.
QString checkCellValue(const QString &column, CellValueKind kind, const QString &value,
                       const WorkstationFormats &formats);

// A day as a user types it: day, month and year with the date separator between them, one or
// two digits for day and month, two or four for the year ("25.03.2025", "5.3.25"); surrounding
// blanks are ignored.
struct TypedDay
{
    enum Status
    {
        Ok,
        Empty,      // nothing but blanks
        Unreadable, // not written as a day
        Impossible, // written as a day that does not exist (31.02.2026, 01.13.2025)
        OutOfRange, // a day before 1900
    };
    Status status = Empty;
    QDate date; // valid exactly when status is Ok
};

// Reads a typed day. Two-digit years are 2000-2049 for 00-49 and 1950-1999 for 50-99.
// When `currentYear` is given (not 0), a day typed without its year ("25.03" or "25.03.") is a
// day of that year; otherwise the year is required.
TypedDay readTypedDay(QStringView text, const WorkstationFormats &formats, int currentYear = 0);

// Why a typed day is refused, to follow "<place>: ": "manjka datum.", "'<text>' ni datum;
// vpišite ga v obliki dd.mm.llll (na primer 25.03.2025).", "datum <text> ne obstaja.",
// "datum <text> je pred letom 1900."; empty for a day that was read.
QString typedDayProblem(const TypedDay &day, QStringView text);

// The first character an XML document cannot carry: a control character other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, or half of a surrogate pair standing alone.
struct ForbiddenCharacter
{
    qsizetype position = -1; // in characters (code points) from 0; -1 when there is none
    char32_t code = 0;
};
ForbiddenCharacter findForbiddenCharacter(QStringView text);

} // namespace vardel
