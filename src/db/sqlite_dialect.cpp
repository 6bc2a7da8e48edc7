#include "db/sqlite_dialect.h"

#include "db/schema.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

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
    const std::vector<Meets> &meets; // per token: the column a literal or bind meets
};

void rewrite(const Rewrite &r, qsizetype begin, qsizetype end, QString &out);

// CAST(expr AS INTEGER) and CAST(expr AS VARCHAR(n)) at toks[i], with Oracle's conversions;
// returns the index after the closing parenthesis, or -1 when the construct is not one this
// translation handles (it is then passed on unchanged).
qsizetype rewriteCast(const Rewrite &r, qsizetype i, qsizetype end, QString &out)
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

// Days are stored as "yyyy-mm-dd" text and numbers as numbers, the forms SQLite itself
// compares and sorts; the tables' CHECK constraints refuse anything else, so the file needs no
// function of the program to be read, checked or changed in another SQLite tool.

// A day literal in the stored form; one that is no day is left to ora_date, which refuses it
// with Oracle's error when the statement runs.
QString dayLiteral(const Rewrite &r, QStringView literal)
{
    if (const auto day = sql::storedDay(sql::unquoted(literal), r.formats))
        return QLatin1Char('\'') + *day + QLatin1Char('\'');
    return QLatin1StringView("ora_date(") + literal.toString() + QLatin1Char(')');
}

// A number literal in SQLite's form; one that is no number (or too large for Oracle) is left
// to ora_number, which refuses it with Oracle's error when the statement runs.
QString numberLiteral(const Rewrite &r, QStringView literal)
{
    if (const auto number = sql::numericLiteral(sql::unquoted(literal), r.formats))
        return *number;
    return QLatin1StringView("ora_number(") + literal.toString() + QLatin1Char(')');
}

void rewrite(const Rewrite &r, qsizetype begin, qsizetype end, QString &out)
{
    const std::vector<Token> &toks = r.toks;
    for (qsizetype i = begin; i < end; ++i) {
        const Token &t = toks[size_t(i)];
        if (t.kind == Tok::String && t.text == u"''") {
            out += QLatin1StringView("NULL"); // Oracle stores and compares '' as NULL
        } else if (t.kind == Tok::String && r.meets[size_t(i)] == Meets::Day) {
            out += dayLiteral(r, t.text);
        } else if (t.kind == Tok::String && r.meets[size_t(i)] == Meets::Number) {
            out += numberLiteral(r, t.text);
        } else if (t.kind == Tok::Bind && r.meets[size_t(i)] != Meets::Nothing) {
            // A bound text is converted like a literal; a bound day or number passes as it is.
            out += (r.meets[size_t(i)] == Meets::Day ? QLatin1StringView("ora_date(")
                                                     : QLatin1StringView("ora_number(")) +
                   t.text.toString() + QLatin1Char(')');
        } else if (isWord(t, QLatin1StringView("rownum"))) {
            out += QLatin1StringView("row_number() over ()");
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

// ---------------------------------------------------------------------------------------------
// Values

QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const char *message)
{
    sqlite3_result_error(ctx, message, -1);
}

const WorkstationFormats &formatsOf(sqlite3_context *ctx)
{
    return *static_cast<const WorkstationFormats *>(sqlite3_user_data(ctx));
}

// A text as Oracle converts it to a number: blanks around it allowed, the session's decimal
// separator, an optional exponent.
bool textToNumber(const WorkstationFormats &formats, const QString &text, double &out)
{
    auto value = formats.parseNumber(text);
    if (!value)
        return false;
    out = *value;
    return true;
}

// Parses a day in the stored form or in the workstation's short date form.
bool anyDateToIso(const WorkstationFormats &formats, sqlite3_value *v, QString &iso)
{
    const std::optional<QString> day = sql::storedDay(textArg(v), formats);
    if (!day)
        return false;
    iso = *day;
    return true;
}

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

void fnConcat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Oracle: a NULL operand counts as the empty text; both NULL give NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray joined;
    for (int k = 0; k < 2; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            continue;
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[k]));
        joined.append(p, sqlite3_value_bytes(argv[k]));
    }
    sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

// TO_DATE(text, mask) for the masks built from mm, dd, yyyy, hh24, mi and ss with literal
// separators between them ('mm/dd/yyyy', 'mm/dd/yyyy hh24:mi:ss', 'dd.mm.yyyy').
void fnToDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]).trimmed();
    const QString mask = textArg(argv[1]).toLower();
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    qsizetype ti = 0, mi = 0;
    auto readField = [&](int maxDigits, int &out) {
        int v = 0, count = 0;
        while (ti < text.size() && count < maxDigits && text[ti].isDigit()) {
            v = v * 10 + text[ti].digitValue();
            ++ti;
            ++count;
        }
        out = v;
        return count > 0;
    };
    while (mi < mask.size()) {
        bool ok = true;
        if (mask.mid(mi, 4) == u"yyyy") {
            ok = readField(4, year);
            mi += 4;
        } else if (mask.mid(mi, 4) == u"hh24") {
            ok = readField(2, hour);
            mi += 4;
        } else if (mask.mid(mi, 2) == u"mm") {
            ok = readField(2, month);
            mi += 2;
        } else if (mask.mid(mi, 2) == u"dd") {
            ok = readField(2, day);
            mi += 2;
        } else if (mask.mid(mi, 2) == u"mi") {
            ok = readField(2, minute);
            mi += 2;
        } else if (mask.mid(mi, 2) == u"ss") {
            ok = readField(2, second);
            mi += 2;
        } else {
            ok = ti < text.size() && text[ti] == mask[mi];
            ++ti;
            ++mi;
        }
        if (!ok) {
            resultError(ctx, "ORA-01861: literal does not match format string");
            return;
        }
    }
    if (ti != text.size()) {
        resultError(ctx, "ORA-01830: date format picture ends before converting entire input "
                         "string");
        return;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        resultError(ctx, month < 1 || month > 12 ? "ORA-01843: not a valid month"
                                                 : "ORA-01847: day of month must be between 1 "
                                                   "and last day of month");
        return;
    }
    resultText(ctx, isoFromDateTime(QDateTime(date, time)));
}

QString numberToText(const WorkstationFormats &formats, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    return formats.formatNumber(sqlite3_value_double(v));
}

// TO_CHAR(number) and TO_CHAR(number, '00000'): the format of zeros and nines gives a
// leading blank for the sign, as Oracle does (hence the TRIM around it in statements).
void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double number = 0;
    if (type == SQLITE_TEXT) {
        if (!textToNumber(formatsOf(ctx), textArg(argv[0]), number)) {
            resultError(ctx, "ORA-01722: invalid number");
            return;
        }
    } else {
        number = sqlite3_value_double(argv[0]);
    }
    if (argc == 1) {
        resultText(ctx, type == SQLITE_TEXT ? formatsOf(ctx).formatNumber(number)
                                            : numberToText(formatsOf(ctx), argv[0]));
        return;
    }
    const QString format = textArg(argv[1]);
    if (format.isEmpty() || format.size() > 38 ||
        !std::all_of(format.begin(), format.end(),
                     [](QChar c) { return c == u'0' || c == u'9'; })) {
        resultError(ctx, "ORA-01481: invalid number format model");
        return;
    }
    const double rounded = std::round(number); // half away from zero, as Oracle rounds
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    if (digits.size() > format.size()) {
        resultText(ctx, QString(format.size() + 1, QLatin1Char('#')));
        return;
    }
    // Leading positions marked '0' are padded with zeros; '9' positions with blanks.
    const qsizetype firstZero = format.indexOf(QLatin1Char('0'));
    const qsizetype minDigits = firstZero < 0 ? 1 : format.size() - firstZero;
    if (digits.size() < minDigits)
        digits = QString(minDigits - digits.size(), QLatin1Char('0')) + digits;
    if (digits == u"0" && firstZero < 0 && rounded == 0)
        digits = QStringLiteral("0");
    const QString sign = rounded < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    resultText(ctx, QString(format.size() - digits.size(), QLatin1Char(' ')) + sign + digits);
}

// CAST(x AS INTEGER): Oracle rounds a fraction and refuses a text that is not a number.
void fnOraInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_int64(ctx, qint64(std::round(sqlite3_value_double(argv[0]))));
        return;
    default: {
        double number = 0;
        const QString text = textArg(argv[0]);
        bool ok = textToNumber(formatsOf(ctx), text, number);
        if (!ok) {
            // Integers written in plain digits are numbers under every session setting.
            bool intOk = false;
            const qint64 whole = text.trimmed().toLongLong(&intOk);
            if (intOk) {
                sqlite3_result_int64(ctx, whole);
                return;
            }
            resultError(ctx, "ORA-01722: invalid number");
            return;
        }
        if (std::fabs(number) > 9.2e18) {
            resultError(ctx, "ORA-01426: numeric overflow");
            return;
        }
        sqlite3_result_int64(ctx, qint64(std::round(number)));
    }
    }
}

// CAST(x AS VARCHAR(n)): numbers in the session's decimal form; texts longer than n are cut
// to n characters, so a long value shows its beginning in a list instead of failing the list.
void fnOraVarchar(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int length = sqlite3_value_int(argv[1]);
    // A text of no more bytes than the length has no more characters either: it passes as it
    // is. So does a whole number, written in digits.
    if (type == SQLITE_TEXT && (length < 0 || sqlite3_value_bytes(argv[0]) <= length)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (type == SQLITE_INTEGER) {
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(argv[0])).ptr;
        const int size = int(end - digits);
        sqlite3_result_text(ctx, digits, length >= 0 ? std::min(size, length) : size,
                            SQLITE_TRANSIENT);
        return;
    }
    QString text = type == SQLITE_TEXT ? textArg(argv[0]) : numberToText(formatsOf(ctx), argv[0]);
    if (length >= 0 && text.size() > length)
        text.truncate(length);
    resultText(ctx, text);
}

// Stored form of a day written as text (trigger on DATE columns).
void fnOraDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type != SQLITE_TEXT) {
        resultError(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        return;
    }
    QString iso;
    if (!anyDateToIso(formatsOf(ctx), argv[0], iso)) {
        resultError(ctx, "ORA-01861: literal does not match format string");
        return;
    }
    resultText(ctx, iso);
}

// A number written as text in the session's decimal form (trigger on NUMBER columns). A
// well-formed number beyond what Oracle's NUMBER holds (an infinity among them) is refused
// with Oracle's overflow error rather than stored as "inf".
void fnOraNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double number = 0;
    const QString text = textArg(argv[0]);
    if (!textToNumber(formatsOf(ctx), text, number)) {
        resultError(ctx, sql::numberRefusal(text, formatsOf(ctx)).toUtf8().constData());
        return;
    }
    if (!(std::fabs(number) < sql::kOracleNumberLimit)) {
        resultError(ctx, "ORA-01426: numeric overflow");
        return;
    }
    if (number == std::floor(number) && std::fabs(number) < 9e15)
        sqlite3_result_int64(ctx, qint64(number));
    else
        sqlite3_result_double(ctx, number);
}

// Collation of DATE columns in databases of the first version (needed to read and upgrade
// them): stored days and days in the short date form compare as days, and before any other text.
int collateOraDate(void *user, int la, const void *a, int lb, const void *b)
{
    const auto &formats = *static_cast<const WorkstationFormats *>(user);
    const QByteArray ba = QByteArray::fromRawData(static_cast<const char *>(a), la);
    const QByteArray bb = QByteArray::fromRawData(static_cast<const char *>(b), lb);
    const std::optional<QString> da = sql::storedDay(QString::fromUtf8(ba), formats);
    const std::optional<QString> db = sql::storedDay(QString::fromUtf8(bb), formats);
    if (da && db) // the stored form sorts as days
        return da->compare(*db);
    if (bool(da) != bool(db))
        return da ? -1 : 1;
    const int c = std::memcmp(ba.constData(), bb.constData(), size_t(std::min(la, lb)));
    return c != 0 ? c : la - lb;
}

} // namespace

SqliteStatement translateForSqlite(const QString &oracleSql, const WorkstationFormats &formats)
{
    SqliteStatement result;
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
    result.isQuery = sql::isQuery(toks);
    result.sql.reserve(oracleSql.size() + 16);
    const std::vector<Meets> meets = sql::markValues(toks);
    rewrite(Rewrite{toks, formats, meets}, 0, count, result.sql);
    return result;
}

void registerSqliteFunctions(sqlite3 *db, const WorkstationFormats *formats)
{
    void *user = const_cast<WorkstationFormats *>(formats);
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "NVL", 2, det, nullptr, fnNvl, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "CONCAT", 2, det, nullptr, fnConcat, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "TO_DATE", 2, det, user, fnToDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "TO_CHAR", 1, det, user, fnToChar, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "TO_CHAR", 2, det, user, fnToChar, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_INT", 1, det, user, fnOraInt, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_VARCHAR", 2, det, user, fnOraVarchar, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "ORA_DATE", 1, det, user, fnOraDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_NUMBER", 1, det, user, fnOraNumber, nullptr, nullptr,
                               nullptr);
    sqlite3_create_collation_v2(db, "ORADATE", SQLITE_UTF8, user, collateOraDate, nullptr);
}

} // namespace vardel::db
