#pragma once
// The tables of the system and the host table OSB, described once; the embedded database's
// DDL (with the conversions that give Oracle's results) is generated from this description.

#include <QString>
#include <memory>
#include <vector>

namespace vardel::db {

class SqliteBackend;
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

// The embedded database marks itself in its header: the application id (the letters "VDRL")
// and the version of its schema (user_version). Files of the first version carry neither.
inline constexpr int kVardelApplicationId = 0x5644524C;
inline constexpr int kSchemaVersion = 2;

// The SQLite script that creates them: typed columns; DATE columns that hold days stored
// "yyyy-mm-dd" (compared and ordered as days with SQLite's own collation), NUMBER columns that
// hold numbers, each refusing anything else with Oracle's message (the dialect converts the
// statements' short-date and decimal-comma texts); width limits with the database's message;
// the keys; and the marks in the header. It needs no function of the program, so any SQLite
// tool can check, read and edit the file.
QString sqliteSchemaScript();

// Creates an embedded database file with the schema (refusing an existing file unless
// `replace`); with `demo`, loads the demo code lists, report layouts and the firm's row.
// A failure leaves no file behind. Throws vardel::Exception.
void createEmbeddedDatabase(const QString &path, bool demo, bool replace);

// The PostgreSQL script that creates the same tables on a server: the same columns and keys
// (days as timestamp(0), numbers as numeric, texts with their width checks), a row identity of
// our own ("rowid", last, so positional inserts are unchanged) and the functions the
// statements need that PostgreSQL lacks (ora_to_date, ora_varchar).
QString postgresSchemaScript();
// The statement that removes the program's tables and functions (init --force).
QString postgresDropScript();
// The message a check constraint of the server schema carries (its name is short: the server
// cuts names at 63 characters); empty for a name that is not ours.
QString postgresConstraintMessage(const QString &name);

// Creates the program's tables (and demo data) in a server database; refuses one that holds
// them already unless `replace`. Throws vardel::Exception.
void createServerDatabase(const QString &uri, const QString &user, const QString &password,
                          bool demo, bool replace);

// Opens an existing embedded database for logon: refuses a file that is not a Vardel
// database (naming what is missing), and upgrades one of an earlier version once, in one
// transaction, after writing a copy beside it ("<file>.pred-nadgradnjo"). Throws EOracleError.
std::unique_ptr<SqliteBackend> openEmbeddedDatabase(const QString &path);

// Loads the demo data through the session (Oracle statements, one commit).
void loadDemoData(TOracleSession &session);

} // namespace vardel::db
