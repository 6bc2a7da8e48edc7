/*
 * Reads statement texts as token lists and answers questions about them without a full SQL parser.
 * tokenize splits a text into typed tokens, and the scanning helpers walk that list by index while
 * skipping Space tokens. markValues combines those scans with the schema tables to find the
 * literals and binds that stand against a date or numeric column. Other helpers recognise
 * particular statement shapes and CAST expressions, and turn typed day and number text into stored
 * forms or refusal messages. The last part converts ISO day texts to day counts from 1899-12-30
 * and back.
 */
#include "db/oracle_sql.h"

#include "db/schema.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace vardel::db::sql {

// Every character lands in exactly one token, so the token texts joined together give back the
// input; comments count as Space, so later scans skip them like whitespace.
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
            // A block comment with no closing mark swallows the rest of the text.
            i += 2;
            while (i + 1 < n && !(s[i] == u'*' && s[i + 1] == u'/'))
                ++i;
            i = std::min(n, i + 2);
            kind = Tok::Space;
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    // A doubled quote is an escaped quote, so 'O''Neil' stays one String token; a
                    // string with no closing quote runs to the end of the text.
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
            // Only digits and dots are taken: "3.14" is one Number, and a sign in front of it is a
            // separate Punct token.
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            kind = Tok::Number;
        } else if (c.isLetter() || c == u'_') {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = Tok::Word;
        } else {
            // Any other character, including each of '<', '>', '=' and '!', becomes its own Punct
            // token, so "<=" and "!=" arrive as two tokens.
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
    // Only Punct tokens change the depth, so parentheses inside strings, quoted names or comments
    // are ignored; `open` must be the '(' itself for the depth to return to zero at its partner.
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

qsizetype previousSolid(const std::vector<Token> &toks, qsizetype i)
{
    for (--i; i >= 0; --i) {
        if (toks[size_t(i)].kind != Tok::Space)
            return i;
    }
    return -1;
}

namespace {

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
    // Built once, on the first call, from every schema table; only Day and Number columns are
    // kept, and the lookup returns the first case-insensitive match.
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

// The column on the other side of a comparison or assignment with the value at `i`:
// "[qualifier.]COLUMN op value" or "value op [qualifier.]COLUMN".
Meets comparedWith(const std::vector<Token> &toks, qsizetype i, qsizetype end)
{
    // Looks left first, allowing up to two comparison characters (covering "<=", "<>" and "!=")
    // followed by a word. In "T.DAN = :d" the word DAN decides, and the qualifier before it is
    // simply left behind.
    qsizetype k = previousSolid(toks, i);
    int ops = 0;
    while (k >= 0 && isComparison(toks[size_t(k)]) && ops < 2) {
        k = previousSolid(toks, k);
        ++ops;
    }
    if (ops > 0 && k >= 0 && toks[size_t(k)].kind == Tok::Word)
        return columnNamed(toks[size_t(k)].text);
    // Then looks right for the mirrored form, stepping over a qualifier, so "'x' = T.DAN" resolves
    // DAN.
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
    // Leaves `meets` untouched unless the text starts with INSERT INTO followed by a schema table.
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
    // With a column list, each word in the parentheses gives the kind for its position, or Nothing
    // for a name the table lacks; without a list, the table's columns in schema order are the
    // targets.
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
    // Splits the VALUES list at commas outside nested parentheses. The ')' at `close` ends the
    // last value, and the depth is not lowered there, so that value is still handled. In "VALUES
    // (:a, f(1,2), 'x')" only :a and 'x' are marked, for positions 0 and 2, because `position`
    // also advances past the call.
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

} // namespace

std::vector<Meets> markValues(const std::vector<Token> &toks)
{
    std::vector<Meets> meets(toks.size(), Meets::Nothing);
    // Insert positions are marked first, and the pass below fills only tokens that are still
    // Nothing, so a VALUES position wins over any nearby operator.
    markInsertValues(toks, meets);
    const qsizetype end = qsizetype(toks.size());
    for (qsizetype i = 0; i < end; ++i) {
        const Tok kind = toks[size_t(i)].kind;
        // The empty literal '' is never matched to a column by comparison.
        if ((kind == Tok::String || kind == Tok::Bind) && meets[size_t(i)] == Meets::Nothing &&
            toks[size_t(i)].text != u"''")
            meets[size_t(i)] = comparedWith(toks, i, end);
    }
    return meets;
}

QString unquoted(QStringView literal)
{
    // Expects a whole String token, both quotes included: it drops the first and last characters
    // and undoubles the quotes, so 'O''Neil' gives O'Neil.
    QString text = literal.mid(1, literal.size() - 2).toString();
    text.replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

bool isSetTransaction(const std::vector<Token> &toks)
{
    // The four words must appear in order, in any letter case and spacing; any further token, even
    // a ';', makes the result false.
    static const char *const words[] = {"set", "transaction", "read", "write"};
    const qsizetype count = qsizetype(toks.size());
    qsizetype k = nextSolid(toks, 0, count);
    int matched = 0;
    while (k < count && matched < 4) {
        if (!isWord(toks[size_t(k)], QLatin1StringView(words[matched])))
            return false;
        ++matched;
        k = nextSolid(toks, k + 1, count);
    }
    return matched == 4 && k >= count;
}

bool isQuery(const std::vector<Token> &toks)
{
    const qsizetype count = qsizetype(toks.size());
    const qsizetype first = nextSolid(toks, 0, count);
    // A text that opens with '(' also counts, as in "(SELECT ...) UNION ...".
    return first < count && (isWord(toks[size_t(first)], QLatin1StringView("select")) ||
                             isWord(toks[size_t(first)], QLatin1StringView("with")) ||
                             toks[size_t(first)].text == u"(");
}

// Returns the raw word after INSERT INTO, or an empty view; unlike markInsertValues, it does not
// check the word against the schema.
QStringView insertTable(const std::vector<Token> &toks)
{
    const qsizetype end = qsizetype(toks.size());
    qsizetype k = nextSolid(toks, 0, end);
    if (k >= end || !isWord(toks[size_t(k)], QLatin1StringView("insert")))
        return {};
    k = nextSolid(toks, k + 1, end);
    if (k >= end || !isWord(toks[size_t(k)], QLatin1StringView("into")))
        return {};
    k = nextSolid(toks, k + 1, end);
    if (k >= end || toks[size_t(k)].kind != Tok::Word)
        return {};
    return toks[size_t(k)].text;
}

std::optional<Cast> readCast(const std::vector<Token> &toks, qsizetype i, qsizetype end)
{
    const qsizetype open = nextSolid(toks, i + 1, end);
    if (open >= end || toks[size_t(open)].text != u"(")
        return std::nullopt;
    const qsizetype close = matchingParen(toks, open, end);
    if (close < 0)
        return std::nullopt;
    // The last AS at the top level of the parentheses.
    qsizetype as = -1;
    int depth = 0;
    // Only an AS at depth zero counts, so in "CAST(CAST(x AS INT) AS VARCHAR2(10))" the inner AS
    // is skipped.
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
        return std::nullopt;
    const qsizetype typePos = nextSolid(toks, as + 1, close);
    if (typePos >= close || toks[size_t(typePos)].kind != Tok::Word)
        return std::nullopt;
    Cast cast;
    cast.exprBegin = open + 1;
    cast.exprEnd = as;
    cast.type = toks[size_t(typePos)].text;
    // A length is read only when a Number directly follows a '(' after the type: "VARCHAR2(20)"
    // gives type VARCHAR2 and length "20". `after` is the token past the closing ')'.
    const qsizetype lenOpen = nextSolid(toks, typePos + 1, close);
    if (lenOpen < close && toks[size_t(lenOpen)].text == u"(") {
        const qsizetype lenPos = nextSolid(toks, lenOpen + 1, close);
        if (lenPos < close && toks[size_t(lenPos)].kind == Tok::Number)
            cast.length = toks[size_t(lenPos)].text.toString();
    }
    cast.after = close + 1;
    return cast;
}

bool isIntegerType(QStringView type)
{
    return type.compare(QLatin1StringView("integer"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1StringView("int"), Qt::CaseInsensitive) == 0;
}

bool isVarcharType(QStringView type)
{
    return type.compare(QLatin1StringView("varchar"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1StringView("varchar2"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1StringView("char"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> storedDay(const QString &text, const WorkstationFormats &formats)
{
    // ISO shapes are handled here and never fall through to the workstation forms: "2026-12-31"
    // and "2026-12-31 08:05:09" are accepted, and any other length, or a bad date or time, is
    // refused.
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        QTime time(0, 0);
        if (text.size() > 10) {
            if (text.size() != 19 || text[10] != u' ')
                return std::nullopt;
            time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        }
        if (!day.isValid() || !time.isValid())
            return std::nullopt;
        return isoFromDateTime(QDateTime(day, time));
    }
    if (const auto moment = formats.parseDateTime(text))
        return isoFromDateTime(*moment);
    return std::nullopt;
}

std::optional<QString> numericLiteral(const QString &text, const WorkstationFormats &formats)
{
    const auto value = formats.parseNumber(text);
    // The negated comparison also refuses NaN. Whole values below 9e15 convert to qint64 exactly
    // and are written as integers (12.0 gives "12"); any other value uses the shortest form that
    // reads back the same, so 0.1 gives "0.1".
    if (!value || !(std::fabs(*value) < kOracleNumberLimit))
        return std::nullopt;
    if (*value == std::floor(*value) && std::fabs(*value) < 9e15)
        return QString::number(qint64(*value));
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString numberRefusal(const QString &text, const WorkstationFormats &formats)
{
    // The decimal separator is escaped because it may be a regex character such as '.'. Text
    // shaped like a number, with an optional exponent, is reported as an overflow; anything else
    // is reported as an invalid number.
    const QString sep = QRegularExpression::escape(QString(formats.decimalSeparator));
    const QRegularExpression shape(
        QStringLiteral("^\\s*[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?\\s*$").arg(sep));
    return shape.match(text).hasMatch() ? QStringLiteral("ORA-01426: numeric overflow")
                                        : QStringLiteral("ORA-01722: invalid number");
}

} // namespace vardel::db::sql

namespace vardel::db {

namespace {
// Day zero is 1899-12-30, so 1899-12-31 counts as day 1.
const qint64 kJulianDayZero = QDate(1899, 12, 30).toJulianDay();

// Reads exactly `count` ASCII digits with no sign; on failure `out` is left unchanged.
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
} // namespace

bool isoToDayNumber(const char *p, int len, double &days)
{
    int y, m, d, hh = 0, mi = 0, ss = 0;
    if (!isIsoDate(p, len) || !readInt(p, 4, y) || !readInt(p + 5, 2, m) || !readInt(p + 8, 2, d))
        return false;
    // The time is read only from 19 characters on, at offsets 11, 14 and 17; a shorter text counts
    // as midnight.
    if (len >= 19 &&
        (!readInt(p + 11, 2, hh) || !readInt(p + 14, 2, mi) || !readInt(p + 17, 2, ss)))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    // Whole days plus the time as a fraction of a day: "1900-01-01 12:00:00" gives 2 + 43200/86400
    // = 2.5.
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
    // An invalid time or exact midnight adds nothing, so a plain day comes back as ten characters,
    // the shape that isoToDayNumber reads.
    if (t.isValid() && (t.hour() || t.minute() || t.second()))
        text += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace vardel::db
