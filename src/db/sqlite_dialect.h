#pragma once
// The embedded SQLite database runs the system's Oracle statement texts unchanged. This file
// holds the small translation of the constructs the system really sends, and the functions and
// collation registered on every SQLite connection so that they give Oracle's results.

#include "common/formats.h"
#include "db/oracle_sql.h"

#include <QString>

struct sqlite3;

namespace vardel::db {

struct SqliteStatement
{
    QString sql;                 // the text SQLite runs
    bool setTransaction = false; // "set transaction read write": opens a write transaction
    bool isQuery = false;        // returns rows (SELECT / WITH)
    bool isEmpty = false;        // nothing but blanks
};

// Translates one Oracle statement: CAST to INTEGER/VARCHAR(n) with Oracle's conversion
// errors, ROWNUM as row_number(), the empty text literal as NULL (Oracle does not tell them
// apart), a day literal compared with a DATE column in the stored form (read with the
// workstation's short date form), and "set transaction read write". Everything else passes
// unchanged.
SqliteStatement translateForSqlite(const QString &oracleSql, const WorkstationFormats &formats);

// Registers NVL, TO_DATE, TO_CHAR, CONCAT and the conversion helpers on a connection, and the
// ORADATE collation that databases of earlier versions name in their DDL (needed to read and
// upgrade them). `formats` must outlive the connection.
void registerSqliteFunctions(sqlite3 *db, const WorkstationFormats *formats);

} // namespace vardel::db
