#include "db/sqlite_dialect.h"

#include "db/schema.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vardel::db {

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens of a statement text. Blanks and comments are kept so untouched parts pass unchanged.

enum class Tok
{
    Space,
    Word,
    Number,
    String,
    QuotedName,
    Bind,
    Punct
};

struct Token
{
    Tok kind;
    QStringView text;
};

std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s[i];
        Tok kind = Tok::Punct;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = Tok::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = Tok::Space;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(s[i] == u'*' && s[i + 1] == u'/'))
                ++i;
            i = std::min(n, i + 2);
            kind = Tok::Space;
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = Tok::String;
        } else if (c == u'"') {
            ++i;
            while (i < n && s[i] != u'"')
                ++i;
            i = std::min(n, i + 1);
            kind = Tok::QuotedName;
        } else if (c == u':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == u'_')) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = Tok::Bind;
        } else if (c.isDigit()) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            kind = Tok::Number;
        } else if (c.isLetter() || c == u'_') {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = Tok::Word;
        } else {
            ++i;
        }
        out.push_back({kind, s.mid(start, i - start)});
    }
    return out;
}

bool isWord(const Token &t, QLatin1StringView word)
{
    return t.kind == Tok::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype nextSolid(const std::vector<Token> &toks, qsizetype i, qsizetype end)
{
    while (i < end && toks[size_t(i)].kind == Tok::Space)
        ++i;
    return i;
}

// Index of the ')' that closes the '(' at `open`, or -1.
qsizetype matchingParen(const std::vector<Token> &toks, qsizetype open, qsizetype end)
{
    int depth = 0;
    for (qsizetype i = open; i < end; ++i) {
        const Token &t = toks[size_t(i)];
        if (t.kind != Tok::Punct)
            continue;
        if (t.text == u"(")
            ++depth;
        else if (t.text == u")" && --depth == 0)
            return i;
    }
    return -1;
}

// What a value written into a statement meets: a DATE or a NUMBER column.
enum class Meets : signed char
{
    Nothing,
    Day,
    Number
};

struct Rewrite
{
    const std::vector<Token> &toks;
    const WorkstationFormats &formats;
    const std::vector<Meets> &meets; // per token: the column a literal or bind meets
};

void rewrite(const Rewrite &r, qsizetype begin, qsizetype end, QString &out);

// CAST(expr AS type) at toks[i]; returns the index after the closing parenthesis, or -1 when
// the construct is not one this translation handles (it is then passed on unchanged).
qsizetype rewriteCast(const Rewrite &r, qsizetype i, qsizetype end, QString &out)
{
    const std::vector<Token> &toks = r.toks;
    const qsizetype open = nextSolid(toks, i + 1, end);
    if (open >= end || toks[size_t(open)].text != u"(")
        return -1;
    const qsizetype close = matchingParen(toks, open, end);
    if (close < 0)
        return -1;
    // The last AS at the top level of the parentheses.
    qsizetype as = -1;
    int depth = 0;
    for (qsizetype k = open + 1; k < close; ++k) {
        const Token &t = toks[size_t(k)];
        if (t.kind == Tok::Punct && t.text == u"(")
            ++depth;
        else if (t.kind == Tok::Punct && t.text == u")")
            --depth;
        else if (depth == 0 && isWord(t, QLatin1StringView("as")))
            as = k;
    }
    if (as < 0)
        return -1;
    const qsizetype typePos = nextSolid(toks, as + 1, close);
    if (typePos >= close)
        return -1;
    const Token &type = toks[size_t(typePos)];
    QString length;
    const qsizetype lenOpen = nextSolid(toks, typePos + 1, close);
    if (lenOpen < close && toks[size_t(lenOpen)].text == u"(") {
        const qsizetype lenPos = nextSolid(toks, lenOpen + 1, close);
        if (lenPos < close && toks[size_t(lenPos)].kind == Tok::Number)
            length = toks[size_t(lenPos)].text.toString();
    }
    QString expr;
    rewrite(r, open + 1, as, expr);
    if (isWord(type, QLatin1StringView("integer")) || isWord(type, QLatin1StringView("int"))) {
        out += QLatin1StringView("ora_int(") + expr + QLatin1Char(')');
    } else if ((isWord(type, QLatin1StringView("varchar")) ||
                isWord(type, QLatin1StringView("varchar2")) ||
                isWord(type, QLatin1StringView("char"))) &&
               !length.isEmpty()) {
        out += QLatin1StringView("ora_varchar(") + expr + QLatin1StringView(", ") + length +
               QLatin1Char(')');
    } else {
        return -1;
    }
    return close + 1;
}

// Days and numbers are stored in one form, the one SQLite itself compares and sorts: days as
// "yyyy-mm-dd" text, numbers as numbers. The statements write them as the workstation shows
// them ('12.12.2026', '1234,5'), and a day or number is converted by the database, as Oracle
// does. So a text literal or a bind that meets a DATE or NUMBER column, by a comparison or an
// assignment ("DAN='12.12.2026'", "VREDNOST_S='1234,5'") or by its place in the VALUES of an
// INSERT, is converted here; the table's CHECK constraints refuse anything else. The file thus
// needs no function of the program to be read, checked or changed in another SQLite tool.

Meets columnKind(const ColumnDef &column)
{
    switch (column.type) {
    case ColumnType::Date:
        return Meets::Day;
    case ColumnType::Number:
        return Meets::Number;
    default:
        return Meets::Nothing;
    }
}

// The kind of a column named in a statement, from its name alone (each name has one kind in
// every table that holds it).
Meets columnNamed(QStringView name)
{
    static const std::vector<std::pair<QString, Meets>> columns = [] {
        std::vector<std::pair<QString, Meets>> list;
        for (const TableDef &table : schemaTables()) {
            for (const ColumnDef &column : table.columns) {
                if (columnKind(column) != Meets::Nothing)
                    list.emplace_back(QLatin1String(column.name), columnKind(column));
            }
        }
        return list;
    }();
    for (const auto &[column, kind] : columns) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return Meets::Nothing;
}

const TableDef *tableNamed(QStringView name)
{
    for (const TableDef &table : schemaTables()) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

bool isComparison(const Token &t)
{
    return t.kind == Tok::Punct &&
           (t.text == u"=" || t.text == u"<" || t.text == u">" || t.text == u"!");
}

// The solid token before `i` (skipping blanks), or -1.
qsizetype previousSolid(const std::vector<Token> &toks, qsizetype i)
{
    for (--i; i >= 0; --i) {
        if (toks[size_t(i)].kind != Tok::Space)
            return i;
    }
    return -1;
}

// The column on the other side of a comparison or assignment with the value at `i`:
// "[qualifier.]COLUMN op value" or "value op [qualifier.]COLUMN".
Meets comparedWith(const std::vector<Token> &toks, qsizetype i, qsizetype end)
{
    qsizetype k = previousSolid(toks, i);
    int ops = 0;
    while (k >= 0 && isComparison(toks[size_t(k)]) && ops < 2) {
        k = previousSolid(toks, k);
        ++ops;
    }
    if (ops > 0 && k >= 0 && toks[size_t(k)].kind == Tok::Word)
        return columnNamed(toks[size_t(k)].text);
    k = nextSolid(toks, i + 1, end);
    ops = 0;
    while (k < end && isComparison(toks[size_t(k)]) && ops < 2) {
        k = nextSolid(toks, k + 1, end);
        ++ops;
    }
    if (ops == 0 || k >= end || toks[size_t(k)].kind != Tok::Word)
        return Meets::Nothing;
    const qsizetype dot = nextSolid(toks, k + 1, end);
    if (dot < end && toks[size_t(dot)].text == u".") {
        k = nextSolid(toks, dot + 1, end);
        if (k >= end || toks[size_t(k)].kind != Tok::Word)
            return Meets::Nothing;
    }
    return columnNamed(toks[size_t(k)].text);
}

// "INSERT INTO table [(columns)] VALUES (v1, v2, ...)": each value that is a lone literal or
// bind meets the column of its place.
void markInsertValues(const std::vector<Token> &toks, std::vector<Meets> &meets)
{
    const qsizetype end = qsizetype(toks.size());
    qsizetype k = nextSolid(toks, 0, end);
    if (k >= end || !isWord(toks[size_t(k)], QLatin1StringView("insert")))
        return;
    k = nextSolid(toks, k + 1, end);
    if (k >= end || !isWord(toks[size_t(k)], QLatin1StringView("into")))
        return;
    k = nextSolid(toks, k + 1, end);
    if (k >= end || toks[size_t(k)].kind != Tok::Word)
        return;
    const TableDef *table = tableNamed(toks[size_t(k)].text);
    if (!table)
        return;
    std::vector<Meets> targets;
    k = nextSolid(toks, k + 1, end);
    if (k < end && toks[size_t(k)].text == u"(") {
        const qsizetype close = matchingParen(toks, k, end);
        if (close < 0)
            return;
        for (qsizetype c = k + 1; c < close; ++c) {
            const Token &t = toks[size_t(c)];
            if (t.kind != Tok::Word)
                continue;
            Meets kind = Meets::Nothing;
            for (const ColumnDef &column : table->columns) {
                if (t.text.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
                    kind = columnKind(column);
            }
            targets.push_back(kind);
        }
        k = nextSolid(toks, close + 1, end);
    } else {
        for (const ColumnDef &column : table->columns)
            targets.push_back(columnKind(column));
    }
    if (k >= end || !isWord(toks[size_t(k)], QLatin1StringView("values")))
        return;
    const qsizetype open = nextSolid(toks, k + 1, end);
    if (open >= end || toks[size_t(open)].text != u"(")
        return;
    const qsizetype close = matchingParen(toks, open, end);
    if (close < 0)
        return;
    size_t position = 0;
    qsizetype start = open + 1;
    int depth = 0;
    for (qsizetype c = open + 1; c <= close; ++c) {
        const Token &t = toks[size_t(c)];
        if (t.kind == Tok::Punct && t.text == u"(")
            ++depth;
        else if (t.kind == Tok::Punct && t.text == u")" && c < close)
            --depth;
        if (c < close && !(depth == 0 && t.kind == Tok::Punct && t.text == u","))
            continue;
        // The value from `start` to before `c`: a lone literal or bind?
        const qsizetype first = nextSolid(toks, start, c);
        if (first < c && nextSolid(toks, first + 1, c) >= c && position < targets.size() &&
            (toks[size_t(first)].kind == Tok::String || toks[size_t(first)].kind == Tok::Bind))
            meets[size_t(first)] = targets[position];
        ++position;
        start = c + 1;
    }
}

std::vector<Meets> markValues(const std::vector<Token> &toks)
{
    std::vector<Meets> meets(toks.size(), Meets::Nothing);
    markInsertValues(toks, meets);
    const qsizetype end = qsizetype(toks.size());
    for (qsizetype i = 0; i < end; ++i) {
        const Tok kind = toks[size_t(i)].kind;
        if ((kind == Tok::String || kind == Tok::Bind) && meets[size_t(i)] == Meets::Nothing &&
            toks[size_t(i)].text != u"''")
            meets[size_t(i)] = comparedWith(toks, i, end);
    }
    return meets;
}

QString unquoted(QStringView literal)
{
    QString text = literal.mid(1, literal.size() - 2).toString();
    text.replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// A day literal in the stored form; one that is no day is left to ora_date, which refuses it
// with Oracle's error when the statement runs.
QString dayLiteral(const Rewrite &r, QStringView literal)
{
    const QString text = unquoted(literal);
    const QByteArray utf8 = text.toUtf8();
    double days = 0;
    if (utf8.size() >= 10 && utf8[4] == '-' && utf8[7] == '-' &&
        isoToDayNumber(utf8.constData(), int(utf8.size()), days)) {
        // Already in the stored form; a time of midnight is dropped, as the stored form does.
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = text.size() >= 19
                               ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"))
                               : QTime(0, 0);
        return QLatin1Char('\'') + isoFromDateTime(QDateTime(day, time)) + QLatin1Char('\'');
    }
    if (const auto moment = r.formats.parseDateTime(text))
        return QLatin1Char('\'') + isoFromDateTime(*moment) + QLatin1Char('\'');
    return QLatin1StringView("ora_date(") + literal.toString() + QLatin1Char(')');
}

// A number literal in SQLite's form; one that is no number (or too large for Oracle) is left
// to ora_number, which refuses it with Oracle's error when the statement runs.
QString numberLiteral(const Rewrite &r, QStringView literal)
{
    const auto value = r.formats.parseNumber(unquoted(literal));
    if (!value || !(std::fabs(*value) < 1e126))
        return QLatin1StringView("ora_number(") + literal.toString() + QLatin1Char(')');
    if (*value == std::floor(*value) && std::fabs(*value) < 9e15)
        return QString::number(qint64(*value));
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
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

const qint64 kJulianDayZero = QDate(1899, 12, 30).toJulianDay();

bool readInt(const char *p, int count, int &out)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    out = v;
    return true;
}

bool isIsoDate(const char *p, int len)
{
    return len >= 10 && p[4] == '-' && p[7] == '-';
}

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

// Oracle's NUMBER holds magnitudes below 1E126.
constexpr double kOracleNumberLimit = 1e126;

// The shape of a number in the session's decimal form, whatever its size: sign, digits with
// one decimal separator, an optional exponent, blanks around.
bool looksLikeNumber(const WorkstationFormats &formats, const QString &text)
{
    const QString sep = QRegularExpression::escape(QString(formats.decimalSeparator));
    const QRegularExpression shape(
        QStringLiteral("^\\s*[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?\\s*$").arg(sep));
    return shape.match(text).hasMatch();
}

// Parses a day in the stored form or in the workstation's short date form.
bool anyDateToIso(const WorkstationFormats &formats, sqlite3_value *v, QString &iso)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int len = sqlite3_value_bytes(v);
    double days = 0;
    if (p && isIsoDate(p, len) && isoToDayNumber(p, len, days)) {
        iso = QString::fromUtf8(p, len);
        return true;
    }
    auto moment = formats.parseDateTime(QString::fromUtf8(p, len));
    if (!moment)
        return false;
    iso = isoFromDateTime(*moment);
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
        resultError(ctx, looksLikeNumber(formatsOf(ctx), text) ? "ORA-01426: numeric overflow"
                                                               : "ORA-01722: invalid number");
        return;
    }
    if (!(std::fabs(number) < kOracleNumberLimit)) {
        resultError(ctx, "ORA-01426: numeric overflow");
        return;
    }
    if (number == std::floor(number) && std::fabs(number) < 9e15)
        sqlite3_result_int64(ctx, qint64(number));
    else
        sqlite3_result_double(ctx, number);
}

// Key of a stored or short-form day, comparable as bytes: "yyyymmddhhmmss".
bool dateKey(const WorkstationFormats &formats, const char *p, int len, char key[15])
{
    int y, m, d, hh = 0, mi = 0, ss = 0;
    if (isIsoDate(p, len)) {
        if (!readInt(p, 4, y) || !readInt(p + 5, 2, m) || !readInt(p + 8, 2, d))
            return false;
        if (len >= 19 &&
            (!readInt(p + 11, 2, hh) || !readInt(p + 14, 2, mi) || !readInt(p + 17, 2, ss)))
            return false;
    } else {
        auto moment = formats.parseDateTime(QString::fromUtf8(p, len));
        if (!moment)
            return false;
        y = moment->date().year();
        m = moment->date().month();
        d = moment->date().day();
        hh = moment->time().hour();
        mi = moment->time().minute();
        ss = moment->time().second();
    }
    auto put = [&key](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            key[at + i] = char('0' + value % 10);
    };
    put(0, y, 4);
    put(4, m, 2);
    put(6, d, 2);
    put(8, hh, 2);
    put(10, mi, 2);
    put(12, ss, 2);
    return true;
}

// Collation of DATE columns: compares stored days and days in the short date form as days.
int collateOraDate(void *user, int la, const void *a, int lb, const void *b)
{
    const auto *pa = static_cast<const char *>(a);
    const auto *pb = static_cast<const char *>(b);
    if (la >= 10 && lb >= 10 && isIsoDate(pa, la) && isIsoDate(pb, lb)) {
        const int c = std::memcmp(pa, pb, size_t(std::min(la, lb)));
        return c != 0 ? c : la - lb;
    }
    const auto &formats = *static_cast<const WorkstationFormats *>(user);
    char ka[15], kb[15];
    const bool oka = dateKey(formats, pa, la, ka);
    const bool okb = dateKey(formats, pb, lb, kb);
    if (oka && okb)
        return std::memcmp(ka, kb, 14);
    if (oka != okb)
        return oka ? -1 : 1; // readable days before anything else
    const int c = std::memcmp(pa, pb, size_t(std::min(la, lb)));
    return c != 0 ? c : la - lb;
}

} // namespace

SqliteStatement translateForSqlite(const QString &oracleSql, const WorkstationFormats &formats)
{
    SqliteStatement result;
    const std::vector<Token> toks = tokenize(oracleSql);
    const qsizetype count = qsizetype(toks.size());
    const qsizetype first = nextSolid(toks, 0, count);
    if (first >= count) {
        result.isEmpty = true;
        return result;
    }
    // "set transaction read write" (any blanks and letter case)
    {
        static const char *const words[] = {"set", "transaction", "read", "write"};
        qsizetype k = first;
        int matched = 0;
        while (k < count && matched < 4) {
            if (!isWord(toks[size_t(k)], QLatin1StringView(words[matched])))
                break;
            ++matched;
            k = nextSolid(toks, k + 1, count);
        }
        if (matched == 4 && k >= count) {
            result.setTransaction = true;
            return result;
        }
    }
    result.isQuery = isWord(toks[size_t(first)], QLatin1StringView("select")) ||
                     isWord(toks[size_t(first)], QLatin1StringView("with")) ||
                     (toks[size_t(first)].text == u"(");
    result.sql.reserve(oracleSql.size() + 16);
    const std::vector<Meets> meets = markValues(toks);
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

bool isoToDayNumber(const char *p, int len, double &days)
{
    int y, m, d, hh = 0, mi = 0, ss = 0;
    if (!isIsoDate(p, len) || !readInt(p, 4, y) || !readInt(p + 5, 2, m) || !readInt(p + 8, 2, d))
        return false;
    if (len >= 19 &&
        (!readInt(p + 11, 2, hh) || !readInt(p + 14, 2, mi) || !readInt(p + 17, 2, ss)))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    days = double(date.toJulianDay() - kJulianDayZero) + (hh * 3600 + mi * 60 + ss) / 86400.0;
    return true;
}

QString isoFromDateTime(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'));
    if (t.isValid() && (t.hour() || t.minute() || t.second()))
        text += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace vardel::db
