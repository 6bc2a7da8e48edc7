/*
 * One list of table definitions drives everything here: the SQLite and PostgreSQL schema scripts,
 * the server's check constraints with their Oracle-style messages, and the demo data. The embedded
 * schema names each constraint with the Oracle error text itself. The server schema uses short
 * names (vardel_ckN) that postgresConstraintMessage maps back to the same texts, and these depend
 * on the order in which postgresChecks and postgresSchemaScript walk the tables. Creating a
 * database writes the schema and can then load demo rows through an ordinary session. Opening an
 * embedded file checks its tables and upgrades an older schema in place, after writing a backup
 * copy.
 */
#include "db/schema.h"

#include "common/errors.h"
#include "db/literals.h"
#include "db/pg_backend.h"
#include "db/session.h"
#include "db/sqlite_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vardel::db {

namespace {
using T = ColumnType;

// Joins names with ", ": {"SSF", "KRT"} becomes "SSF, KRT".
QString columnList(const std::vector<const char *> &columns)
{
    QStringList names;
    for (const char *c : columns)
        names << QLatin1String(c);
    return names.join(QStringLiteral(", "));
}

// The table's indexes, as both engines write them.
QStringList indexStatements(const TableDef &table)
{
    // Indexes are numbered from 1 within each table, so NRS_DOG's three become NRS_DOG_I1 to
    // NRS_DOG_I3; the upgrade drops them first because renamed old tables would keep these names.
    QStringList statements;
    int n = 0;
    for (const auto &index : table.indexes)
        statements << QStringLiteral("CREATE INDEX %1_I%2 ON %1 (%3);")
                          .arg(QLatin1String(table.name))
                          .arg(++n)
                          .arg(columnList(index));
    return statements;
}

// Oracle's NUMBER holds magnitudes below 1E126; an infinity never reaches a table.
QString overflowCheck(const QString &table, const QString &column)
{
    // The constraint's name is the message a violation reports. Because of the typeof guard, only
    // stored numbers are tested: NULL and text pass here, and text is refused by the column's type
    // check.
    return QStringLiteral("  CONSTRAINT \"ORA-01426: numeric overflow (%1.%2)\" "
                          "CHECK (typeof(%2) NOT IN ('integer','real') OR abs(%2) < 1e126)")
        .arg(table, column);
}
} // namespace

const std::vector<TableDef> &schemaTables()
{
    // Built once, on the first call. The order of tables and of their columns fixes the order of
    // the generated statements and the numbering of the server's vardel_ckN checks, so reordering
    // renumbers them and a server database created earlier would map its names to other messages.
    static const std::vector<TableDef> tables = {
        {"NRS_SIF",
         {{"SSF", T::Text, 30, true},
          {"SIF", T::Integer},
          {"KRT", T::Text, 20},
          {"NZV", T::Text, 255},
          {"AKTIVNO", T::Text, 1},
          {"PARENT", T::Integer}},
         {},
         {{"SSF", "KRT"}}},
        {"NRS_VRSTICE",
         {{"ID_POROCILA", T::Integer, 0, true},
          {"IDVRSTICE", T::Integer, 0, true},
          {"NAZIV", T::Text, 255}},
         {{"ID_POROCILA", "IDVRSTICE"}},
         {}},
        {"NRS_STOLPCI",
         {{"ID_POROCILA", T::Integer, 0, true},
          {"IDSTOLPCA", T::Integer, 0, true},
          {"NAZIV", T::Text, 255},
          {"FORMAT", T::Text, 20}},
         {{"ID_POROCILA", "IDSTOLPCA"}},
         {}},
        {"NRS_DOG",
         {{"DAN", T::Date},
          {"POROCILO", T::Integer},
          {"ID_POROCILA", T::Integer},
          {"OZNAKA_ZAVEZANCA", T::Text, 11},
          {"REFSTPOROCILA", T::Text, 8},
          {"OBDOBJE_POROCILA", T::Text, 1},
          {"OBLIKA_POROCILA", T::Text, 6},
          {"TIPPOROCILA", T::Text, 14},
          {"IRBKATEGORIJA", T::Number},
          {"LASTNEOCENE", T::Text, 1},
          {"VRSTALIST", T::Text, 1},
          {"VALUTA", T::Text, 3},
          {"TRG", T::Text, 4},
          {"BLAGO", T::Text, 40},
          {"SAKATEGORIJA", T::Number},
          {"ID_POROCILA_PARENT", T::Integer},
          {"ECAI", T::Text, 128}},
         {},
         {{"POROCILO", "ID_POROCILA"}, {"REFSTPOROCILA"}, {"ID_POROCILA_PARENT", "DAN"}}},
        {"NRS_DOG_DETAILS",
         {{"DAN", T::Date},
          {"POROCILO", T::Integer},
          {"ID_POROCILA", T::Integer},
          {"IDVRSTICE", T::Integer, 0, true},
          {"IDSTOLPCA", T::Integer, 0, true},
          {"VREDNOST_S", T::Number},
          {"VREDNOST_D", T::Text, 10},
          {"VREDNOST_T", T::Text, 4000},
          {"ID_POROCILA_PARENT", T::Integer}},
         {{"DAN", "POROCILO", "ID_POROCILA", "IDVRSTICE", "IDSTOLPCA"}},
         {{"POROCILO", "ID_POROCILA"}}},
        {"NRS_COPY",
         {{"PARENT", T::Integer}, {"DAN", T::Date}, {"OLD", T::Integer}, {"NEW", T::Integer}},
         {},
         {{"OLD", "PARENT"}}},
        {"NRS_DOG_NN",
         {{"ID_DOG_NN", T::Integer, 0, true},
          {"CREATE_DATE", T::Date},
          {"CREATE_TIME", T::Date},
          {"MATICNA_STE_ZAV", T::Number},
          {"OPOMBA", T::Text, 100}},
         {{"ID_DOG_NN"}},
         {}},
        {"NRS_DOG_NN_DETAILS",
         {{"IDDOGNNDET", T::Integer, 0, true},
          {"ID_DOG_NN", T::Integer},
          {"REPORT_NR", T::Integer},
          {"DATA_TYPE", T::Text, 100},
          {"DATA_NAME", T::Text, 100},
          {"DATA_VALUE", T::Text, 200}},
         {{"IDDOGNNDET"}, {"ID_DOG_NN", "REPORT_NR", "DATA_NAME"}},
         {}},
        {"NRS_DOG_NN_DETAILS1",
         {{"IDDOGNNDET1", T::Integer, 0, true},
          {"IDDOGNNDET", T::Integer},
          {"DETAIL_NR", T::Integer},
          {"DATA_TYPE", T::Text, 100},
          {"DATA_NAME", T::Text, 100},
          {"DATA_VALUE", T::Text, 200}},
         {{"IDDOGNNDET1"}, {"IDDOGNNDET", "DETAIL_NR", "DATA_NAME"}},
         {}},
        {"OSB", {{"SFOSB", T::Number}, {"SWIFT", T::Text, 35}, {"NAZIV", T::Text, 255}}, {}, {}},
    };
    return tables;
}

namespace {

// One server check: its constraint name, the SQL condition, and the Oracle-style text reported
// when it fails.
struct PgCheck
{
    QString name;
    QString expression;
    QString message;
};

// The check constraints of the server schema, in table and column order; each carries the
// message the embedded database names its constraint with.
const std::vector<PgCheck> &postgresChecks()
{
    // Built once. Each Text column gets a length check and each Number column an overflow check;
    // Integer and Date columns get none. In NRS_SIF, SSF becomes vardel_ck1, KRT ck2, NZV ck3 and
    // AKTIVNO ck4, and NRS_VRSTICE's NAZIV continues with ck5.
    static const std::vector<PgCheck> checks = [] {
        std::vector<PgCheck> list;
        for (const TableDef &table : schemaTables()) {
            const QString t = QLatin1String(table.name);
            for (const ColumnDef &col : table.columns) {
                const QString c = QLatin1String(col.name);
                // The number comes from the checks already listed, so a skipped column takes no
                // number.
                const QString name = QStringLiteral("vardel_ck%1").arg(list.size() + 1);
                switch (col.type) {
                case T::Text:
                    // For NRS_SIF.SSF the message is "ORA-12899: value too large for column
                    // NRS_SIF.SSF (maximum: 30)".
                    list.push_back({name, QStringLiteral("length(%1) <= %2").arg(c).arg(col.width),
                                    QStringLiteral("ORA-12899: value too large for column %1.%2 "
                                                   "(maximum: %3)")
                                        .arg(t, c)
                                        .arg(col.width)});
                    break;
                case T::Number:
                    list.push_back(
                        {name, QStringLiteral("abs(%1) < 1e126").arg(c),
                         QStringLiteral("ORA-01426: numeric overflow (%1.%2)").arg(t, c)});
                    break;
                default:
                    break;
                }
            }
        }
        return list;
    }();
    return checks;
}

} // namespace

// A linear search by exact name; a name that is not one of these checks gives an empty string.
QString postgresConstraintMessage(const QString &name)
{
    for (const PgCheck &check : postgresChecks()) {
        if (check.name == name)
            return check.message;
    }
    return {};
}

// Writes, table by table, the columns with server types, a rowid identity, the unique keys and the
// checks, then the table's indexes. After the tables come the ora_* functions that the dialect's
// rewritten statements call.
QString postgresSchemaScript()
{
    QStringList script;
    const std::vector<PgCheck> &checks = postgresChecks();
    // nextCheck walks postgresChecks in the same table and column order and with the same
    // Text/Number filter, so each column receives the check built for it; the two loops must keep
    // filtering alike.
    size_t nextCheck = 0;
    for (const TableDef &table : schemaTables()) {
        const QString name = QLatin1String(table.name);
        QStringList lines;
        for (const ColumnDef &col : table.columns) {
            // OLD and NEW are reserved words on the server: written quoted, as the dialect
            // writes them in statements.
            const QString column = QLatin1String(col.name);
            // "OLD" becomes "old" in double quotes, the same spelling the dialect writes in
            // statements, so both name the same column.
            const bool reserved = column == QLatin1String("OLD") || column == QLatin1String("NEW");
            QString line = QStringLiteral("  %1 ").arg(
                reserved ? QLatin1Char('"') + column.toLower() + QLatin1Char('"') : column);
            switch (col.type) {
            case T::Integer:
                line += QStringLiteral("bigint");
                break;
            case T::Number:
                line += QStringLiteral("numeric");
                break;
            case T::Date:
                // Whole seconds, with the time of day kept.
                line += QStringLiteral("timestamp(0)");
                break;
            case T::Text:
                // Unbounded text: the width is enforced by the length check instead, so a
                // violation carries the Oracle message.
                line += QStringLiteral("text");
                break;
            }
            if (col.notNull)
                line += QStringLiteral(" NOT NULL");
            lines << line;
        }
        // A stable identity per row for editing through grids (the row's physical place moves
        // on every update).
        lines << QStringLiteral("  rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE");
        for (const auto &key : table.uniqueKeys)
            lines << QStringLiteral("  UNIQUE (%1)").arg(columnList(key));
        for (const ColumnDef &col : table.columns) {
            if (col.type != T::Text && col.type != T::Number)
                continue;
            // Takes the next check in order, which belongs to this column because the filter above
            // matches postgresChecks.
            const PgCheck &check = checks[nextCheck++];
            lines << QStringLiteral("  CONSTRAINT %1 CHECK (%2)").arg(check.name, check.expression);
        }
        // For example "CREATE TABLE OSB (\n  SFOSB numeric,\n ... \n);", with the column lines
        // joined by ",\n".
        script << QStringLiteral("CREATE TABLE %1 (\n%2\n);")
                      .arg(name, lines.join(QStringLiteral(",\n")));
        script << indexStatements(table);
    }
    // Oracle's TO_DATE keeps the time of day (the session's time zone is UTC, so the round
    // trip through a time stamp with zone changes nothing).
    // A month or day out of range is refused with Oracle's own error.
    script << QStringLiteral(
        "CREATE FUNCTION ora_to_date(t text, mask text) RETURNS timestamp(0) LANGUAGE plpgsql "
        "STABLE STRICT AS $$ DECLARE month text; BEGIN "
        "RETURN to_timestamp(t, mask)::timestamp(0); "
        "EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN "
        "month := substr(t, strpos(lower(mask), 'mm'), 2); "
        "IF month !~ '^[0-9]+$' THEN "
        "RAISE EXCEPTION 'ORA-01861: literal does not match format string' USING ERRCODE = "
        "'22007'; END IF; "
        "IF month::int NOT BETWEEN 1 AND 12 THEN "
        "RAISE EXCEPTION 'ORA-01843: not a valid month' USING ERRCODE = 'VD843'; END IF; "
        "RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month' "
        "USING ERRCODE = 'VD847'; END $$;");
    // CAST(x AS VARCHAR(n)): numbers in the session's decimal form, texts cut to n characters.
    script << QStringLiteral(
        "CREATE FUNCTION ora_varchar(v text, n integer) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT left(v, n) $$;");
    // trim_scale drops trailing zeros, and '.' becomes the session's separator, or ',' when the
    // setting is missing or empty. So 1234.50 becomes "1234,5" before being cut to n characters.
    // It is STABLE rather than IMMUTABLE because it reads a setting.
    script << QStringLiteral(
        "CREATE FUNCTION ora_varchar(v numeric, n integer) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT left(replace(trim_scale(v)::text, '.', "
        "coalesce(nullif(current_setting('vardel.decimal_separator', true), ''), ',')), n) $$;");
    // Integers print without a separator and are only cut to n characters.
    script << QStringLiteral(
        "CREATE FUNCTION ora_varchar(v bigint, n integer) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT left(v::text, n) $$;");
    script << QStringLiteral(
        "CREATE FUNCTION ora_varchar(v integer, n integer) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT left(v::text, n) $$;");
    // The session's decimal separator, set at logon.
    const QString separator = QStringLiteral(
        "coalesce(nullif(current_setting('vardel.decimal_separator', true), ''), ',')");
    // CAST(x AS INTEGER): a text in the session's decimal form, rounded half away from zero.
    script << QStringLiteral(
                  "CREATE FUNCTION ora_int(v text) RETURNS bigint LANGUAGE plpgsql STABLE STRICT "
                  "AS $$ DECLARE sep text := %1; BEGIN "
                  "IF sep <> '.' AND strpos(v, '.') > 0 THEN "
                  "RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02'; END IF; "
                  "RETURN round(replace(v, sep, '.')::numeric)::bigint; END $$;")
                  .arg(separator);
    // round on numeric rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The text
    // variant above converts "2,5" to 2.5 first, and refuses "2.5" with ORA-01722 when the
    // separator is not '.'.
    script << QStringLiteral("CREATE FUNCTION ora_int(v numeric) RETURNS bigint LANGUAGE sql "
                             "IMMUTABLE AS $$ SELECT round(v)::bigint $$;")
           << QStringLiteral("CREATE FUNCTION ora_int(v bigint) RETURNS bigint LANGUAGE sql "
                             "IMMUTABLE AS $$ SELECT v $$;")
           << QStringLiteral("CREATE FUNCTION ora_int(v integer) RETURNS bigint LANGUAGE sql "
                             "IMMUTABLE AS $$ SELECT v::bigint $$;");
    // TO_CHAR(n) in the session's decimal form; TO_CHAR(n, '000') with Oracle's sign position
    // and its overflow, a row of '#' one longer than the mask.
    script << QStringLiteral("CREATE FUNCTION ora_to_char(v numeric) RETURNS text LANGUAGE sql "
                             "STABLE AS $$ SELECT replace(trim_scale(v)::text, '.', %1) $$;")
                  .arg(separator);
    // PostgreSQL's to_char fills a number that does not fit the mask with '#'. Any such result is
    // replaced by '#' repeated one more time than the mask is long: 1234 with mask '000' gives
    // "####".
    script << QStringLiteral(
        "CREATE FUNCTION ora_to_char(v numeric, mask text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN strpos(to_char(v, mask), '#') > 0 "
        "THEN repeat('#', length(mask) + 1) ELSE to_char(v, mask) END $$;");
    // Timestamps print as a day, with the time dropped: 2026-12-12 10:30 gives "12.12.2026", cut
    // to n characters.
    script << QStringLiteral(
        "CREATE FUNCTION ora_varchar(v timestamp, n integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT left(to_char(v, 'DD.MM.YYYY'), n) $$;");
    // One newline-joined text, which executeScript runs as a single transaction.
    return script.join(QLatin1Char('\n'));
}

// Drops the tables first, then every ora_* overload by its full signature. IF EXISTS lets the
// script run on a database that lacks some of them.
QString postgresDropScript()
{
    QStringList script;
    for (const TableDef &table : schemaTables())
        script << QStringLiteral("DROP TABLE IF EXISTS %1;").arg(QLatin1String(table.name));
    script << QStringLiteral("DROP FUNCTION IF EXISTS ora_to_date(text, text);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_varchar(text, integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_varchar(numeric, integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_varchar(bigint, integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_varchar(integer, integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_varchar(timestamp, integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_int(text);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_int(numeric);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_int(bigint);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_int(integer);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_to_char(numeric);")
           << QStringLiteral("DROP FUNCTION IF EXISTS ora_to_char(numeric, text);");
    return script.join(QLatin1Char('\n'));
}

// The backend opens with Schema::Optional so that an empty database is accepted. The inner block
// closes that connection before any demo session logs on.
void createServerDatabase(const QString &uri, const QString &user, const QString &password,
                          bool demo, bool replace)
{
    {
        PgBackend backend({uri, user, password, {}}, PgBackend::Schema::Optional);
        if (backend.hasProgramTables()) {
            // Replacement is refused while other connections to the database exist, and the
            // message gives their count.
            if (replace && backend.otherSessions() > 0)
                throw Exception(QStringLiteral("Baze \"%1\" ni mogoče zamenjati: je v uporabi (%2 "
                                               "drugih povezav). Zaprite programe, ki jo "
                                               "uporabljajo, in poskusite znova.")
                                    .arg(backend.displayName())
                                    .arg(backend.otherSessions()));
            if (!replace)
                throw Exception(QStringLiteral("Baza \"%1\" že vsebuje tabele programa Vardel; "
                                               "ni prepisana (--force jih nadomesti).")
                                    .arg(backend.displayName()));
            // Drop and create run as one script, and so in one transaction, so a failure while
            // creating leaves the old tables in place.
            backend.executeScript(postgresDropScript() + QLatin1Char('\n') +
                                  postgresSchemaScript());
        } else {
            backend.executeScript(postgresSchemaScript());
        }
    }
    // Demo rows are written through an ordinary session logged on to the same URI with the same
    // user.
    if (demo) {
        TOracleSession session;
        session.LogonDatabase = uri;
        session.LogonUsername = user;
        session.LogonPassword = password;
        session.LogOn();
        loadDemoData(session);
    }
}

// Uses Oracle's type names (NUMBER, VARCHAR2, DATE), which SQLite accepts as column types. Each
// rule is a CHECK named with the Oracle error text, so a violation reports that text. The checks
// follow the columns and unique keys in each CREATE TABLE.
QString sqliteSchemaScript()
{
    QStringList script;
    for (const TableDef &table : schemaTables()) {
        const QString name = QLatin1String(table.name);
        QStringList lines;
        QStringList checks;
        for (const ColumnDef &col : table.columns) {
            const QString c = QLatin1String(col.name);
            QString line = QStringLiteral("  %1 ").arg(c);
            switch (col.type) {
            case T::Integer:
                line += QStringLiteral("INTEGER");
                // Oracle refuses a text that is not a number in a number column.
                checks << QStringLiteral("  CONSTRAINT \"ORA-01722: invalid number (%1.%2)\" "
                                         "CHECK (typeof(%2) IN ('integer','real','null'))")
                              .arg(name, c)
                       << overflowCheck(name, c);
                break;
            case T::Number:
                line += QStringLiteral("NUMBER");
                // Numbers are stored as numbers: the statements' texts ('1234,5') are
                // converted by the dialect with the workstation's decimal comma, as Oracle
                // converts them, and anything else is refused here.
                checks << QStringLiteral("  CONSTRAINT \"ORA-01722: invalid number (%1.%2)\" "
                                         "CHECK (typeof(%2) IN ('integer','real','null'))")
                              .arg(name, c)
                       << overflowCheck(name, c);
                break;
            case T::Date:
                // Days are stored as "yyyy-mm-dd" (with " hh:mm:ss" when there is a time of
                // day), so they compare and sort as days with SQLite's own collation. The
                // statements' days ('12.12.2026') are converted by the dialect; anything that is
                // not a day in the stored form is refused here, without a function of the
                // program, so the file can be checked and edited with any SQLite tool.
                line += QStringLiteral("DATE");
                // The stored form must be exact: '2026-12-12' passes because date() returns it
                // unchanged, and '2026-12-12 10:30:00' passes as a datetime with a time.
                // '2026-12-12 00:00:00' is refused, because midnight must be stored as the bare
                // day, and '12.12.2026' is refused because date() gives NULL for it.
                checks << QStringLiteral("  CONSTRAINT \"ORA-01861: literal does not match format "
                                         "string (%1.%2)\" CHECK (%2 IS NULL OR %2 IS date(%2) "
                                         "OR (%2 IS datetime(%2) AND time(%2) <> '00:00:00'))")
                              .arg(name, c);
                break;
            case T::Text:
                // In SQLite the width in VARCHAR2(n) limits nothing; the length check below
                // enforces it.
                line += QStringLiteral("VARCHAR2(%1)").arg(col.width);
                checks << QStringLiteral("  CONSTRAINT \"ORA-12899: value too large for column "
                                         "%1.%2 (maximum: %3)\" CHECK (length(%2) <= %3)")
                              .arg(name, c)
                              .arg(col.width);
                break;
            }
            if (col.notNull)
                line += QStringLiteral(" NOT NULL");
            lines << line;
        }
        for (const auto &key : table.uniqueKeys)
            lines << QStringLiteral("  UNIQUE (%1)").arg(columnList(key));
        lines << checks;
        script << QStringLiteral("CREATE TABLE %1 (\n%2\n);")
                      .arg(name, lines.join(QStringLiteral(",\n")));
        script << indexStatements(table);
    }
    // application_id marks the file as the program's, and user_version is the schema version that
    // openEmbeddedDatabase compares before upgrading.
    script << QStringLiteral("PRAGMA application_id = %1;").arg(kVardelApplicationId)
           << QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion);
    return script.join(QLatin1Char('\n'));
}

// An existing file is replaced only when asked and only when no other program has it open. Any
// failure while creating the schema or loading demo rows removes every file written and rethrows,
// so no half-built database remains.
void createEmbeddedDatabase(const QString &path, bool demo, bool replace)
{
    if (QFileInfo::exists(path)) {
        if (!replace)
            throw Exception(QStringLiteral("Datoteka \"%1\" že obstaja; ni prepisana.").arg(path));
        // Removing the file of an open database would take its committed rows from under the
        // program that uses it, without a word.
        if (embeddedDatabaseInUse(path))
            throw Exception(QStringLiteral("Baze \"%1\" ni mogoče zamenjati: je v uporabi (odprta "
                                           "v drugem programu). Zaprite program, ki jo uporablja, "
                                           "in poskusite znova.")
                                .arg(path));
        // Removes the database together with SQLite's side files, so that a leftover journal or
        // WAL is not taken for part of the new file. The first file that cannot be removed stops
        // the replacement.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString file = path + QLatin1String(suffix);
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw Exception(QStringLiteral("Datoteke \"%1\" ni mogoče izbrisati.").arg(file));
        }
    }
    try {
        {
            // The inner block closes the creating connection before the demo session opens the
            // same file.
            SqliteBackend backend(path, SqliteBackend::OpenMode::Create);
            backend.executeScript(sqliteSchemaScript());
        }
        if (demo) {
            TOracleSession session;
            session.LogonDatabase = path;
            session.LogOn();
            loadDemoData(session);
        }
    } catch (...) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

namespace {

// Quotes a text as an SQL literal, doubling its quotes: O'Brien becomes 'O''Brien'.
QString sqlText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A free name beside the database for its copy before an upgrade.
QString backupPath(const QString &path)
{
    // For "baza.db" the first free name among "baza.db.pred-nadgradnjo",
    // "baza.db.pred-nadgradnjo-2", "-3" and so on.
    const QString base = path + QStringLiteral(".pred-nadgradnjo");
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Brings a database of the first version (days compared through a collation of the program's,
// NUMBER columns with SQLite's numeric affinity) to the present schema, in one transaction,
// after a copy of it has been written beside it. The rows are copied as they are: days were
// stored "yyyy-mm-dd" and numbers as numbers already.
void upgradeSchema(SqliteBackend &backend)
{
    const QString path = backend.path();
    const QString backup = backupPath(path);
    try {
        // VACUUM INTO writes a complete copy of the database; if that fails, nothing has been
        // changed yet and the upgrade stops.
        backend.execRaw(("VACUUM INTO " + sqlText(backup)).toUtf8().constData());
    } catch (const Exception &e) {
        throw EOracleError(QStringLiteral("Baze \"%1\" ni mogoče nadgraditi: varnostne kopije ni "
                                          "mogoče zapisati (%2).")
                               .arg(path, e.message()));
    }
    try {
        // IMMEDIATE takes the write lock at once, so no other writer can step in between the
        // renames and the copies.
        backend.execRaw("BEGIN IMMEDIATE");
        QStringList drops;
        {
            // Lists every index and trigger that has its own SQL, one per line as 'index "NAME"'.
            // The automatic indexes of UNIQUE constraints have no SQL and go away with their
            // tables.
            auto rows = backend.queryText(
                "SELECT group_concat(type || ' \"' || name || '\"', char(10)) FROM sqlite_master "
                "WHERE type IN ('index','trigger') AND sql IS NOT NULL");
            for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                drops << QStringLiteral("DROP ") + row;
        }
        for (const QString &drop : drops)
            backend.execRaw(drop.toUtf8().constData());
        for (const TableDef &table : schemaTables()) {
            // Each old table is renamed to NAME__v1 so that the new schema can create the original
            // names.
            backend.execRaw(QStringLiteral("ALTER TABLE %1 RENAME TO %1__v1")
                                .arg(QLatin1String(table.name))
                                .toUtf8()
                                .constData());
        }
        // The new schema script also sets user_version to the present version, so the next open
        // does not upgrade again.
        backend.execRaw(sqliteSchemaScript().toUtf8().constData());
        for (const TableDef &table : schemaTables()) {
            QStringList columns;
            for (const ColumnDef &column : table.columns)
                columns << QLatin1String(column.name);
            const QString list = columns.join(QStringLiteral(", "));
            // The columns are listed by name on both sides, and the new checks test every copied
            // row. A row they refuse fails the whole upgrade, which is then rolled back.
            backend.execRaw(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1__v1; "
                                           "DROP TABLE %1__v1;")
                                .arg(QLatin1String(table.name), list)
                                .toUtf8()
                                .constData());
        }
        backend.execRaw("COMMIT");
    } catch (const Exception &e) {
        // Everything since BEGIN IMMEDIATE is undone; the message names the backup copy.
        backend.rollback();
        throw EOracleError(QStringLiteral("Baze \"%1\" ni mogoče nadgraditi: %2. Ostala je "
                                          "nespremenjena; kopija je v \"%3\".")
                               .arg(path, e.message(), backup));
    }
}

} // namespace

// Opens only an existing file and compares its upper-cased table names with the schema, along with
// its application id and user_version.
std::unique_ptr<SqliteBackend> openEmbeddedDatabase(const QString &path)
{
    auto backend = std::make_unique<SqliteBackend>(path, SqliteBackend::OpenMode::ExistingOnly);
    const QString tables = backend->queryText(
        "SELECT group_concat(upper(name), ',') FROM sqlite_master WHERE type='table'");
    const QStringList present = tables.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int applicationId = backend->queryText("PRAGMA application_id").toInt();
    const int version = backend->queryText("PRAGMA user_version").toInt();
    QStringList missing;
    for (const TableDef &table : schemaTables()) {
        if (!present.contains(QLatin1String(table.name)))
            missing << QLatin1String(table.name);
    }
    // The file is rejected as foreign when its application id belongs to another program (0 means
    // unset and is accepted) or when it has none of the tables.
    if ((applicationId != 0 && applicationId != kVardelApplicationId) ||
        missing.size() == int(schemaTables().size()))
        throw EOracleError(QStringLiteral("Datoteka \"%1\" ni baza Vardel: v njej ni tabele "
                                          "NRS_SIF.")
                               .arg(path));
    // Some of the tables are present but not all; the message lists the missing ones.
    if (!missing.isEmpty())
        throw EOracleError(QStringLiteral("Baza \"%1\" ni popolna baza Vardel: manjka tabela %2.")
                               .arg(path, missing.join(QStringLiteral(", "))));
    // Only an older file that can be written is upgraded; a read-only file opens at the version it
    // has.
    if (version < kSchemaVersion && !backend->readOnly())
        upgradeSchema(*backend);
    return backend;
}

// Builds every demo INSERT as text through the literal helpers, then runs them all in one write
// block and commits them together. An error thrown by a statement leaves the commit unreached.
void loadDemoData(TOracleSession &session)
{
    QStringList statements;
    // Fills NRS_SIF's columns in order: list SSF, code SIF, KRT, name NZV, 'D' for AKTIVNO, and
    // PARENT, which defaults to 0.
    auto sif = [&](const char *list, int code, const QString &krt, const QString &name,
                   int parent = 0) {
        statements << QStringLiteral("INSERT INTO NRS_SIF VALUES (%1, %2, %3, %4, 'D', %5)")
                          .arg(TextLiteral(QLatin1String(list)), IntLiteral(code), TextLiteral(krt),
                               TextLiteral(name), IntLiteral(parent));
    };
    struct Kind
    {
        int code;
        const char *krt;
        QString name;
        int parent;
    };
    // Codes 1 to 5 are top-level kinds (parent 0); 11 to 15 sit under 1 and 21 to 22 under 2.
    const std::vector<Kind> kinds = {
        {1, "CAP", QStringLiteral("Kapitalska ustreznost"), 0},
        {2, "IZP", QStringLiteral("Izpostavljenosti"), 0},
        {3, "LIK", QStringLiteral("Likvidnost"), 0},
        {4, "NAL", QStringLiteral("Naložbe"), 0},
        {5, "PREKLICI", QStringLiteral("Preklici poročil"), 0},
        {11, "CRSA", QStringLiteral("CRSA"), 1},
        {12, "CRSECSA", QStringLiteral("CRSECSA"), 1},
        {13, "CRSECIRB", QStringLiteral("CRSECIRB"), 1},
        {14, "CRSECDET", QStringLiteral("CRSECDETAILS"), 1},
        {15, "TVEGANJE", QStringLiteral("TRZNOTVEGANJE"), 1},
        {21, "VELIKE", QStringLiteral("VELIKEIZP"), 2},
        {22, "SKUPINE", QStringLiteral("SKUPINEOSEB"), 2},
    };
    for (const Kind &k : kinds)
        sif("Porocila", k.code, QLatin1String(k.krt), k.name, k.parent);
    // Each entry is "KRT|name": "M|Mesečno" gives KRT "M" and NZV "Mesečno", with codes 1 to 4 in
    // list order.
    const QStringList periods = {QStringLiteral("M|Mesečno"), QStringLiteral("Q|Četrtletno"),
                                 QStringLiteral("P|Polletno"), QStringLiteral("L|Letno")};
    for (int i = 0; i < periods.size(); ++i)
        sif("OBD", i + 1, periods[i].section(u'|', 0, 0), periods[i].section(u'|', 1));
    sif("OBL_CAP", 1, QStringLiteral("POS"), QStringLiteral("Posamično poročilo"));
    sif("OBL_CAP", 2, QStringLiteral("KON"), QStringLiteral("Konsolidirano poročilo"));
    sif("OBL_IZP", 1, QStringLiteral("POSAM"), QStringLiteral("Posamično poročilo"));
    sif("OBL_IZP", 2, QStringLiteral("KONSOL"), QStringLiteral("Konsolidirano poročilo"));
    const QStringList irb = {QStringLiteral("Centralne ravni držav"), QStringLiteral("Institucije"),
                             QStringLiteral("Podjetja"), QStringLiteral("Bančništvo na drobno"),
                             QStringLiteral("Lastniški vrednostni papirji")};
    // The KRT of each CAIRB entry is its code as text, "1" to "5".
    for (int i = 0; i < irb.size(); ++i)
        sif("CAIRB", i + 1, QString::number(i + 1), irb[i]);
    sif("CALastneOcene", 1, QStringLiteral("D"), QStringLiteral("Da"));
    sif("CALastneOcene", 2, QStringLiteral("N"), QStringLiteral("Ne"));
    sif("CAVrstaList", 1, QStringLiteral("T"), QStringLiteral("Tradicionalna"));
    sif("CAVrstaList", 2, QStringLiteral("S"), QStringLiteral("Sintetična"));
    const QStringList sa = {QStringLiteral("Centralne ravni držav"),
                            QStringLiteral("Regionalne ali lokalne oblasti"),
                            QStringLiteral("Osebe javnega sektorja"),
                            QStringLiteral("Institucije"),
                            QStringLiteral("Podjetja"),
                            QStringLiteral("Izpostavljenosti na drobno"),
                            QStringLiteral("Zavarovane z nepremičninami"),
                            QStringLiteral("Zapadle postavke"),
                            QStringLiteral("Kolektivni naložbeni podjemi"),
                            QStringLiteral("Druge postavke")};
    for (int i = 0; i < sa.size(); ++i)
        sif("CASA", i + 1, QString::number(i + 1), sa[i]);
    sif("MatSteZav", 1, QStringLiteral("MSZ"), QStringLiteral("1234567"));
    sif("OznakaZavezanca", 1, QStringLiteral("SWIFT"), QStringLiteral("BPDXSI2XXXX"));

    const QStringList rowNames = {QStringLiteral("Kapital"), QStringLiteral("Kapitalske zahteve"),
                                  QStringLiteral("Presežek kapitala"),
                                  QStringLiteral("Izpostavljenost do strank")};
    // Every kind gets four rows and four columns under its code as ID_POROCILA, so the 12 kinds
    // give 48 NRS_VRSTICE and 48 NRS_STOLPCI rows. "Znesek|StevilcnaVrednost" gives NAZIV "Znesek"
    // and FORMAT "StevilcnaVrednost".
    for (const Kind &k : kinds) {
        for (int r = 0; r < rowNames.size(); ++r) {
            statements << QStringLiteral("INSERT INTO NRS_VRSTICE VALUES (%1, %2, %3)")
                              .arg(IntLiteral(k.code), IntLiteral(r + 1), TextLiteral(rowNames[r]));
        }
        const QStringList columns = {
            QStringLiteral("Znesek|StevilcnaVrednost"), QStringLiteral("Opis|TekstnaVrednost"),
            QStringLiteral("Datum|DatumVrednost"), QStringLiteral("Delež|StevilcnaVrednost")};
        for (int c = 0; c < columns.size(); ++c) {
            statements << QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (%1, %2, %3, %4)")
                              .arg(IntLiteral(k.code), IntLiteral(c + 1),
                                   TextLiteral(columns[c].section(u'|', 0, 0)),
                                   TextLiteral(columns[c].section(u'|', 1)));
        }
    }
    statements << QStringLiteral("INSERT INTO OSB VALUES (2, 'BPDXSI2XXXX', %1)")
                      .arg(TextLiteral(QStringLiteral("Borznoposredniška družba d.d.")));

    // All statements run inside this block and are committed together by block.commit().
    WriteBlock block(session);
    for (const QString &statement : statements)
        RunSQL(session, statement, false);
    block.commit();
}

} // namespace vardel::db
