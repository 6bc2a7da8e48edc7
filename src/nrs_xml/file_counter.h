#pragma once
// The yearly file counter and the names of exported files, shared by the numeric and the annex
// export. The counter is one row of NRS_SIF per two-digit year (SSF 'StDatoteke', KRT the
// year, NZV the number of the next file as decimal digits); it names the next file and is
// advanced by one after each export whose document is valid.

#include <QDateTime>
#include <QString>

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

// Makes sure the year's counter row exists: runs the select through the scratch data set
// (closed first, its statement and binds replaced) and, when it finds no row, inserts the row
// with counter 1 and commits it at once. The commit matters: the read-write transaction the
// export declares next must be the first statement of its transaction, which an uncommitted
// insert would prevent. Returns true when the row was created. Leaves the scratch set closed.
bool ensureCounterRow(db::TOracleSession &session, db::TOracleDataSet &scratch, const QString &yy);

// Adds one to the year's counter through `uBrojac` and commits. On any error the session is
// rolled back and the error passed on.
void advanceCounter(db::TOracleSession &session, db::TOracleQuery &uBrojac, const QString &yy);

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
