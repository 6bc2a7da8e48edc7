#pragma once
// The tables of the system and the host table OSB, described once; the embedded database's
// DDL (with the conversions that give Oracle's results) is generated from this description.

#include <QString>
#include <vector>

namespace vardel::db {

class TOracleSession;

enum class ColumnType
{
    Integer,
    Number,
    Date,
    Text
};

struct ColumnDef
{
    const char *name;
    ColumnType type;
    int width = 0; // text width
    bool notNull = false;
};

struct TableDef
{
    const char *name;
    std::vector<ColumnDef> columns; // in table order
    std::vector<std::vector<const char *>> uniqueKeys;
    std::vector<std::vector<const char *>> indexes;
};

// The nine NRS_ tables and OSB.
const std::vector<TableDef> &schemaTables();

// The SQLite script that creates them: typed columns, DATE columns that keep real days
// (stored "yyyy-mm-dd", compared and ordered as days, written as short-date texts), NUMBER
// columns that take a decimal comma, width limits with the database's message, the keys.
QString sqliteSchemaScript();

// Creates an embedded database file with the schema (refusing an existing file unless
// `replace`); with `demo`, loads the demo code lists, report layouts and the firm's row.
// A failure leaves no file behind. Throws vardel::Exception.
void createEmbeddedDatabase(const QString &path, bool demo, bool replace);

// Loads the demo data through the session (Oracle statements, one commit).
void loadDemoData(TOracleSession &session);

} // namespace vardel::db
