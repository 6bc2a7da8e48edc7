#pragma once
// The server database (PostgreSQL) runs the system's Oracle statement texts through this small
// translation of the constructs the system really sends; the functions PostgreSQL lacks are
// created by the schema script (see schema.h).

#include "common/formats.h"
#include "db/oracle_sql.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vardel::db {

struct PgStatement
{
    QString sql;                       // the text PostgreSQL runs, binds as $1, $2, ...
    QStringList binds;                 // the bind name of each $n, as written (no colon)
    std::vector<sql::Meets> bindMeets; // the column kind each $n meets
    QString error;                     // a value the statement writes that Oracle refuses
    bool setTransaction = false;       // "set transaction read write"
    bool isQuery = false;              // returns rows
    bool isEmpty = false;              // nothing but blanks
    bool returnsRowid = false;         // an INSERT ... VALUES given "RETURNING rowid"
    bool hidesRowid = false;           // the statement does not name rowid: "*" leaves it out
};

// Translates one Oracle statement: binds ":NAME" as positional parameters, the empty text
// literal as NULL, NVL as COALESCE, TO_DATE with Oracle's masks, CAST to VARCHAR(n) in the
// session's decimal form, ROWNUM as row_number(), day and number literals that meet DATE and
// NUMBER columns in PostgreSQL's forms (one that Oracle would refuse is reported in `error`),
// and "set transaction read write".
PgStatement translateForPostgres(const QString &oracleSql, const WorkstationFormats &formats);

} // namespace vardel::db
