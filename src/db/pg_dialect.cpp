#include "db/pg_dialect.h"

#include "db/schema.h"

#include <algorithm>

namespace vardel::db {

namespace {

using sql::isWord;
using sql::Meets;
using sql::Tok;
using sql::Token;

struct Rewrite
{
    const std::vector<Token> &toks;
    const WorkstationFormats &formats;
    const std::vector<Meets> &meets;
    PgStatement &out;
};

void rewrite(Rewrite &r, qsizetype begin, qsizetype end, QString &out);

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// ":NAME" as "$n": a name used twice is one parameter.
QString parameter(PgStatement &out, QStringView bind, Meets meets)
{
    const QString name = bind.mid(1).toString();
    for (qsizetype i = 0; i < out.binds.size(); ++i) {
        if (out.binds[i].compare(name, Qt::CaseInsensitive) == 0) {
            if (out.bindMeets[size_t(i)] == Meets::Nothing)
                out.bindMeets[size_t(i)] = meets;
            return QLatin1Char('$') + QString::number(i + 1);
        }
    }
    out.binds << name;
    out.bindMeets.push_back(meets);
    return QLatin1Char('$') + QString::number(out.binds.size());
}

// CAST(expr AS VARCHAR(n)) gives numbers in the session's decimal form and cuts long texts, as
// the program shows them; CAST(expr AS INTEGER) reads a text with the session's decimal form
// and rounds, as Oracle does.
qsizetype rewriteCast(Rewrite &r, qsizetype i, qsizetype end, QString &out)
{
    const std::optional<sql::Cast> cast = sql::readCast(r.toks, i, end);
    if (!cast)
        return -1;
    QString expr;
    rewrite(r, cast->exprBegin, cast->exprEnd, expr);
    if (sql::isIntegerType(cast->type))
        out += QLatin1StringView("ora_int(") + expr + QLatin1Char(')');
    else if (sql::isVarcharType(cast->type) && !cast->length.isEmpty())
        out += QLatin1StringView("ora_varchar(") + expr + QLatin1StringView(", ") + cast->length +
               QLatin1Char(')');
    else
        return -1;
    return cast->after;
}

void rewrite(Rewrite &r, qsizetype begin, qsizetype end, QString &out)
{
    const std::vector<Token> &toks = r.toks;
    for (qsizetype i = begin; i < end; ++i) {
        const Token &t = toks[size_t(i)];
        const Meets meets = r.meets[size_t(i)];
        if (t.kind == Tok::String && t.text == u"''") {
            out += QLatin1StringView("NULL"); // Oracle stores and compares '' as NULL
        } else if (t.kind == Tok::String && meets == Meets::Day) {
            const QString text = sql::unquoted(t.text);
            if (const auto day = sql::storedDay(text, r.formats))
                out += quoted(*day);
            else if (r.out.error.isEmpty())
                r.out.error = QLatin1String(sql::kDayRefusal);
        } else if (t.kind == Tok::String && meets == Meets::Number) {
            const QString text = sql::unquoted(t.text);
            if (const auto number = sql::numericLiteral(text, r.formats))
                out += *number;
            else if (r.out.error.isEmpty())
                r.out.error = sql::numberRefusal(text, r.formats);
        } else if (t.kind == Tok::Bind) {
            out += parameter(r.out, t.text, meets);
        } else if (isWord(t, QLatin1StringView("rownum"))) {
            out += QLatin1StringView("row_number() over ()");
        } else if (isWord(t, QLatin1StringView("new")) || isWord(t, QLatin1StringView("old"))) {
            // NRS_COPY's columns OLD and NEW are words the server reserves.
            out += QLatin1Char('"') + t.text.toString().toLower() + QLatin1Char('"');
        } else if (isWord(t, QLatin1StringView("nvl"))) {
            out += QLatin1StringView("COALESCE");
        } else if (isWord(t, QLatin1StringView("to_date"))) {
            out += QLatin1StringView("ora_to_date"); // Oracle's DATE keeps the time of day
        } else if (isWord(t, QLatin1StringView("to_char"))) {
            out += QLatin1StringView("ora_to_char"); // Oracle's overflow and decimal form
        } else if (isWord(t, QLatin1StringView("cast"))) {
            const qsizetype after = rewriteCast(r, i, end, out);
            if (after < 0) {
                out += t.text;
            } else {
                i = after - 1;
            }
        } else {
            out += t.text;
        }
    }
}

// An INSERT ... VALUES into one of the program's tables, which can hand back its new row's
// identity.
bool insertsValues(const std::vector<Token> &toks)
{
    const QStringView table = sql::insertTable(toks);
    if (table.isEmpty())
        return false;
    bool known = false;
    for (const TableDef &def : schemaTables())
        known = known || table.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0;
    if (!known)
        return false;
    int depth = 0;
    for (const Token &t : toks) {
        if (t.kind == Tok::Punct && t.text == u"(")
            ++depth;
        else if (t.kind == Tok::Punct && t.text == u")")
            --depth;
        else if (depth == 0 && isWord(t, QLatin1StringView("values")))
            return true;
        else if (depth == 0 && (isWord(t, QLatin1StringView("select")) ||
                                isWord(t, QLatin1StringView("returning"))))
            return false;
    }
    return false;
}

} // namespace

PgStatement translateForPostgres(const QString &oracleSql, const WorkstationFormats &formats)
{
    PgStatement result;
    const std::vector<Token> toks = sql::tokenize(oracleSql);
    const qsizetype count = qsizetype(toks.size());
    if (sql::nextSolid(toks, 0, count) >= count) {
        result.isEmpty = true;
        return result;
    }
    if (sql::isSetTransaction(toks)) {
        result.setTransaction = true;
        return result;
    }
    // One statement per call: anything after a ';' is refused, as Oracle refuses it.
    for (qsizetype i = 0; i < count; ++i) {
        if (toks[size_t(i)].kind == Tok::Punct && toks[size_t(i)].text == u";" &&
            sql::nextSolid(toks, i + 1, count) < count) {
            result.error = QStringLiteral("ORA-00911: invalid character");
            return result;
        }
    }
    result.isQuery = sql::isQuery(toks);
    // Oracle's rowid is a pseudo-column that "*" never yields; the server's is a real column.
    result.hidesRowid = std::none_of(toks.begin(), toks.end(), [](const Token &t) {
        return isWord(t, QLatin1StringView("rowid"));
    });
    result.sql.reserve(oracleSql.size() + 32);
    const std::vector<Meets> meets = sql::markValues(toks);
    Rewrite r{toks, formats, meets, result};
    rewrite(r, 0, count, result.sql);
    if (!result.isQuery && insertsValues(toks)) {
        result.sql += QLatin1StringView(" RETURNING rowid");
        result.returnsRowid = true;
    }
    return result;
}

} // namespace vardel::db
