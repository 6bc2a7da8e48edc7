#pragma once
// The Oracle statement texts the program sends, as tokens: what every database dialect reads
// before it rewrites a statement for its engine. Also the rule shared by the dialects for the
// values a statement writes as text into DATE and NUMBER columns.

#include "common/formats.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace vardel::db::sql {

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
    QStringView text; // a view into the statement text, which must outlive the tokens
};

std::vector<Token> tokenize(QStringView s);
bool isWord(const Token &t, QLatin1StringView word);
// The first solid token (not blank) from `i` on, or `end`.
qsizetype nextSolid(const std::vector<Token> &toks, qsizetype i, qsizetype end);
// The solid token before `i`, or -1.
qsizetype previousSolid(const std::vector<Token> &toks, qsizetype i);
// Index of the ')' that closes the '(' at `open`, or -1.
qsizetype matchingParen(const std::vector<Token> &toks, qsizetype open, qsizetype end);

// "set transaction read write", any blanks and letter case.
bool isSetTransaction(const std::vector<Token> &toks);
// A statement that returns rows (SELECT, WITH, or one in parentheses).
bool isQuery(const std::vector<Token> &toks);
// "INSERT INTO table ...": the table's name, else empty.
QStringView insertTable(const std::vector<Token> &toks);

// CAST(expr AS type[(n)]) at toks[i]: the tokens of expr, the type word and n.
struct Cast
{
    qsizetype exprBegin = 0, exprEnd = 0; // [begin, end) of the expression
    QStringView type;
    QString length;      // empty when the type has none
    qsizetype after = 0; // the token after the closing parenthesis
};
std::optional<Cast> readCast(const std::vector<Token> &toks, qsizetype i, qsizetype end);
bool isIntegerType(QStringView type);
bool isVarcharType(QStringView type);

// What a value written into a statement meets: a DATE or a NUMBER column. Days and numbers are
// written as the workstation shows them ('12.12.2026', '1234,5') and converted by the
// database, as Oracle does; each dialect converts a text literal or bind that meets a DATE or
// NUMBER column, by a comparison or an assignment ("DAN='12.12.2026'",
// "VREDNOST_S='1234,5'") or by its place in the VALUES of an INSERT.
enum class Meets : signed char
{
    Nothing,
    Day,
    Number
};
// Per token: the column kind a string literal or bind meets.
std::vector<Meets> markValues(const std::vector<Token> &toks);

// The text of a quoted literal, its doubled quotes made single.
QString unquoted(QStringView literal);
// A day written as text (the short date form, or "yyyy-mm-dd[ hh:mm:ss]") in the stored form
// "yyyy-mm-dd[ hh:mm:ss]" (no time at midnight); nothing when it is no day.
std::optional<QString> storedDay(const QString &text, const WorkstationFormats &formats);
// A number written as text in the workstation's decimal form as an SQL numeric literal;
// nothing when it is no number or one beyond Oracle's range.
std::optional<QString> numericLiteral(const QString &text, const WorkstationFormats &formats);
// Oracle's error for a text that numericLiteral() refuses: ORA-01426 for a well-formed number
// beyond Oracle's range, ORA-01722 otherwise.
QString numberRefusal(const QString &text, const WorkstationFormats &formats);
inline constexpr char kDayRefusal[] = "ORA-01861: literal does not match format string";
// Oracle's NUMBER holds magnitudes below 1E126.
inline constexpr double kOracleNumberLimit = 1e126;

} // namespace vardel::db::sql

namespace vardel::db {

// Days (and fractions) since 30 December 1899 of a stored DATE value "yyyy-mm-dd[ hh:mm:ss]";
// false when the text is not such a value.
bool isoToDayNumber(const char *text, int length, double &days);
// The stored form of a day: "yyyy-mm-dd", or "yyyy-mm-dd hh:mm:ss" when it has a time of day.
QString isoFromDateTime(const QDateTime &moment);

} // namespace vardel::db
