/*
 * Checks a value typed into a table cell against the kind its column format implies, and returns
 * the value to store or throws ECellValueError, prefixed with the column name. Numbers go through
 * the workstation's parser and a magnitude limit. Dates are read by readTypedDay, and
 * typedDayProblem turns any failing status into a message. Text is scanned for disallowed
 * characters.
 */
#include "checks/cell_value.h"

#include <cmath>

namespace vardel {

namespace {

// The largest magnitude the database's NUMBER holds (Oracle: below 1.0e126).
constexpr double kLargestNumber = 1.0e126;

// Only ASCII digits count, unlike QChar::isDigit, which also accepts digits of other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Whether `text` is written as a decimal number (sign, digits with one separator, an
// exponent), whatever its size.
bool writtenAsNumber(QStringView text, QChar separator)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Digits may stand on either side of the single separator: ",5" and "5," pass, a lone "," does
    // not.
    bool digits = false;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if (text[i] == separator && !separatorSeen)
            separatorSeen = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i == text.size())
        return true;
    // Something other than an exponent marker after the mantissa, as in "1,5x", means not a
    // number.
    if (text[i] != u'e' && text[i] != u'E')
        return false;
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // The exponent needs at least one digit: "1e" and "1e+" fail, "1e400" passes.
    const qsizetype exponent = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i > exponent && i == text.size();
}

// Reads one to `most` digits at `pos`; false when there is none.
bool readNumber(QStringView text, qsizetype &pos, int most, int &value, int &count)
{
    value = 0;
    count = 0;
    // Stops after `most` digits: reading "123" with most 2 gives 12 and leaves pos on '3', which
    // the caller then rejects as a non-separator.
    while (pos < text.size() && isDigit(text[pos]) && count < most) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++count;
    }
    return count > 0;
}

} // namespace

CellValueKind cellValueKind(QStringView format)
{
    // Only the first letter decides, case-sensitively; an empty format is text.
    if (format.startsWith(u'S'))
        return CellValueKind::Number;
    if (format.startsWith(u'D'))
        return CellValueKind::Date;
    return CellValueKind::Text;
}

TypedDay readTypedDay(QStringView text, const WorkstationFormats &formats, int currentYear)
{
    text = text.trimmed();
    TypedDay day;
    // Blank input returns the day as constructed; every other failure below is at least
    // Unreadable.
    if (text.isEmpty())
        return day;
    day.status = TypedDay::Unreadable;
    const QChar sep = formats.dateSeparator;
    qsizetype pos = 0;
    int d = 0, m = 0, y = 0, digits = 0;
    if (!readNumber(text, pos, 2, d, digits) || pos >= text.size() || text[pos] != sep)
        return day;
    ++pos;
    if (!readNumber(text, pos, 2, m, digits))
        return day;
    // "25.03" and "25.03." both take the current year; a currentYear of 0 gives no year to use, so
    // the text is Unreadable.
    if (pos == text.size() || (pos + 1 == text.size() && text[pos] == sep)) {
        // No year: the current one, where the caller completes it.
        if (currentYear == 0)
            return day;
        y = currentYear;
    } else {
        if (text[pos] != sep)
            return day;
        ++pos;
        // The year must end the text and have 2 or 4 digits: "25.03.202" and "25.03.20255" both
        // fail.
        if (!readNumber(text, pos, 4, y, digits) || pos != text.size() ||
            (digits != 2 && digits != 4))
            return day;
        // "25.03.49" becomes 2049 and "25.03.50" becomes 1950, so a two-digit year never falls
        // below 1900.
        if (digits == 2)
            y += y < 50 ? 2000 : 1900;
    }
    // QDate rejects day or month 0 and days past the month's end, leap years included: 29.02.2023
    // is Impossible, 29.02.2024 is valid.
    const QDate date(y, m, d);
    if (!date.isValid()) {
        day.status = TypedDay::Impossible;
        return day;
    }
    // Validity is checked first, so "31.02.1800" reports Impossible rather than OutOfRange.
    if (y < 1900) {
        day.status = TypedDay::OutOfRange;
        return day;
    }
    day.status = TypedDay::Ok;
    day.date = date;
    return day;
}

QString typedDayProblem(const TypedDay &day, QStringView text)
{
    const QString shown = text.trimmed().toString();
    switch (day.status) {
    case TypedDay::Ok:
        return {};
    case TypedDay::Empty:
        return QStringLiteral("manjka datum.");
    case TypedDay::Unreadable:
        return QStringLiteral("'%1' ni datum; vpišite ga v obliki dd.mm.llll (na primer "
                              "25.03.2025).")
            .arg(shown);
    case TypedDay::Impossible:
        return QStringLiteral("datum %1 ne obstaja.").arg(shown);
    case TypedDay::OutOfRange:
        return QStringLiteral("datum %1 je pred letom 1900.").arg(shown);
    }
    return {};
}

ForbiddenCharacter findForbiddenCharacter(QStringView text)
{
    qsizetype position = 0;
    // position counts a surrogate pair as one character, so after an emoji it runs one behind i;
    // the reported place stays the character's place.
    for (qsizetype i = 0; i < text.size(); ++i, ++position) {
        const char16_t c = text[i].unicode();
        char32_t code = c;
        bool forbidden = false;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A surrogate without its partner is reported with its own code unit as the code.
            forbidden = true;
        } else if (c < 0x20) {
            forbidden = c != u'\t' && c != u'\n' && c != u'\r';
        } else {
            forbidden = c == 0xFFFE || c == 0xFFFF;
        }
        if (forbidden)
            return {position, code};
    }
    return {};
}

QString checkCellValue(const QString &column, CellValueKind kind, const QString &value,
                       const WorkstationFormats &formats)
{
    const QString place = QStringLiteral("Stolpec '%1': ").arg(column);
    // refuse always throws, so each refuse call ends the check.
    auto refuse = [&place](const QString &problem) { throw ECellValueError(place + problem); };
    if (value.trimmed().isEmpty())
        refuse(QStringLiteral("manjka vrednost."));
    switch (kind) {
    case CellValueKind::Number: {
        const QStringView trimmed = QStringView(value).trimmed();
        const std::optional<double> number = formats.parseNumber(trimmed);
        // The wording tells text that is not a number at all from one written correctly but
        // rejected by the parser, which falls to the range message below; with ',' the example
        // shown is "1234,5".
        if (!number && !writtenAsNumber(trimmed, formats.decimalSeparator)) {
            const bool comma = formats.decimalSeparator == u',';
            refuse(QStringLiteral("vrednost '%1' ni število (decimalni znak je %2, na primer "
                                  "%3).")
                       .arg(value, comma ? QStringLiteral("vejica") : QStringLiteral("pika"),
                            QStringLiteral("1234") + formats.decimalSeparator + u'5'));
        }
        // Anything at or beyond ±1e126 is refused, for example "1e130"; an accepted number is
        // returned as typed, not reformatted.
        if (!number || std::fabs(*number) >= kLargestNumber)
            refuse(QStringLiteral("vrednost '%1' je zunaj obsega števil.").arg(value));
        return value;
    }
    case CellValueKind::Date: {
        const TypedDay day = readTypedDay(value, formats);
        if (day.status != TypedDay::Ok)
            refuse(typedDayProblem(day, value));
        // Unlike numbers, a date is rewritten in the workstation format, so "5.3.25" is stored as
        // that format spells 5 March 2025.
        return formats.formatDate(day.date);
    }
    case CellValueKind::Text: {
        const ForbiddenCharacter bad = findForbiddenCharacter(value);
        if (bad.position >= 0)
            refuse(QStringLiteral("besedilo vsebuje nedovoljen znak U+%1 na %2. mestu.")
                       .arg(QString::number(uint(bad.code), 16).toUpper().rightJustified(4, u'0'))
                       .arg(bad.position + 1));
        return value;
    }
    }
    return value;
}

} // namespace vardel
