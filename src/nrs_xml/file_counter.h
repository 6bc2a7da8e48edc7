#pragma once
// The yearly file counter and the names of exported files, shared by the numeric and the annex
// export. The counter is one row of NRS_SIF per two-digit year (SSF 'StDatoteke', KRT the
// year, NZV the number of the next file as decimal digits); it names the next file and is
// advanced by one after each export whose document is valid.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vardel::db {
class TOracleSession;
class TOracleDataSet;
class TOracleQuery;
} // namespace vardel::db

namespace vardel::nrs {

// File name prefixes of the two documents.
inline constexpr char kNumericFilePrefix[] = "KALIN01_";
inline constexpr char kAnnexFilePrefix[] = "PRILO01_";

// The year of a moment as the counter row and the file name carry it: "09" for 2009.
QString counterYear(const QDateTime &moment);

// The statements of the counter, each a single line, exactly as the program sends them.
// " select Cast(NZV as Integer) from NRS_SIF WHERE SSF='StDatoteke' and KRT='09' "
QString counterSelectStatement(const QString &yy);
// " INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '09', 1, 'D', 0 ) "
QString counterInsertStatement(const QString &yy);
// " UPDATE NRS_SIF set NZV = CAST((CAST(NZV as INTEGER)+1) as VARCHAR(50)) WHERE ... "
QString counterAdvanceStatement(const QString &yy);

// The seven lines of the counter query: the year's counter (column MaxStDat) and the code
// list's registration number (column MatSteZav), with the columns NZV, MAXIdPor and PorNZV
// that the exports do not use.
QStringList counterQueryStatement(const QString &yy);

// Makes sure the year's counter row exists: runs the select through the scratch data set
// (closed first, its statement and binds replaced) and, when it finds no row, looks again in a
// write transaction of its own, inserts the row with counter 1 and commits it at once. The
// commit matters: the read-write transaction the export declares next must be the first
// statement of its transaction, which an uncommitted insert would prevent. Returns true when
// the row was created. Leaves the scratch set closed.
bool ensureCounterRow(db::TOracleSession &session, db::TOracleDataSet &scratch, const QString &yy);

// Where a numbered export goes: the folder, the prefix (kNumericFilePrefix or
// kAnnexFilePrefix), the registration number the name carries and the counter's year.
struct ExportName
{
    QString folder;
    QString prefix;
    QString registration;
    QString yy;
};

struct ExportedFile
{
    QString path;       // the ".xml" name when valid, the ".bad" name otherwise
    qint64 counter = 0; // the number in the name
};

// Takes the next number of the year and saves `text` under it, in one write transaction:
//  - the counter is advanced first, inside the transaction, so its row (on the embedded
//    database the whole file) stays locked until the transaction ends: two exports, from any
//    processes or workstations, never read the same number;
//  - a number whose ".xml" name is already taken in the folder, by either document kind (left
//    by an export that ended before its number was counted, or by anyone else), is skipped;
//  - a valid document takes its ".xml" name only while that name is free (never replacing a
//    file) and the counter is committed at once; an invalid one is saved under the ".bad" name
//    of the number and the transaction is rolled back, so the counter stays.
// The read-write declaration comes before the error guard: when the database refuses it,
// nothing is written and nothing rolled back. Any later error rolls back and is passed on.
ExportedFile saveNumbered(db::TOracleSession &session, db::TOracleQuery &uBrojac,
                          db::TOracleDataSet &scratch, const ExportName &name,
                          const QByteArray &text, bool valid);

// True when the folder holds an exported ".xml" file of either kind with this number and year.
bool exportNumberTaken(const QString &folder, qint64 counter, const QString &yy);

// Throws vardel::Exception when the registration number cannot be part of a file name: empty,
// or holding a path separator, a character that a file name on the workstations cannot carry,
// a control character, or "..".
void checkFileNamePart(const QString &registration);

// prefix + registration + "_" + counter with at least four digits + "_" + yy + extension,
// e.g. "KALIN01_123_0007_09.xml". The registration number is taken whole; one that cannot be
// part of a file name is refused (checkFileNamePart).
QString exportFileName(const QString &prefix, const QString &registration, qint64 counter,
                       const QString &yy, const QString &extension = QStringLiteral(".xml"));

} // namespace vardel::nrs
