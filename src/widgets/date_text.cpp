/*
 * Reads and writes the day texts of the date widgets. readShortDate takes a day, a separator, a
 * month and an optional separator and year, with blanks allowed between the parts. It completes a
 * missing year with today's year and maps a one- or two-digit year into a window of a hundred
 * years around today. blankDateText and fixedDateText build the blank and zero-padded fixed forms,
 * and isValidDateText accepts an empty text, either blank, or a readable day with a positive
 * dayNumber.
 */
#include "widgets/date_text.h"

#include "common/formats.h"

namespace vardel {

namespace {

void skipBlanks(QStringView text, qsizetype &pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
}

// Digits after optional blanks; at most four are taken. False when there is no digit.
bool scanNumber(QStringView text, qsizetype &pos, int &number, int &digits)
{
    skipBlanks(text, pos);
    number = 0;
    digits = 0;
    // At most four digits are taken; a fifth digit is left in place and makes the next separator
    // check or the end check fail.
    while (pos < text.size() && digits < 4 && text[pos] >= u'0' && text[pos] <= u'9') {
        number = number * 10 + (text[pos].unicode() - u'0');
        ++digits;
        ++pos;
    }
    return digits > 0;
}

bool scanChar(QStringView text, qsizetype &pos, QChar c)
{
    skipBlanks(text, pos);
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<QDate> readShortDate(QStringView text, QChar separator, QDate today)
{
    qsizetype pos = 0;
    int day = 0, month = 0, year = 0, digits = 0, yearDigits = 0;
    if (!scanNumber(text, pos, day, digits) || !scanChar(text, pos, separator) ||
        !scanNumber(text, pos, month, digits))
        return std::nullopt;
    if (scanChar(text, pos, separator)) {
        if (!scanNumber(text, pos, year, yearDigits))
            return std::nullopt;
        // The window starts 50 years before today. With today in 2025 the base is 1975, so "30"
        // becomes 1930 and then 2030 because 1930 < 1975, and "80" becomes 1980; two-digit years
        // fall in 1975 to 2074.
        if (yearDigits <= 2) {
            const int centuryBase = today.year() - 50;
            year += centuryBase / 100 * 100;
            if (year < centuryBase)
                year += 100;
        }
    } else {
        year = today.year();
    }
    skipBlanks(text, pos);
    // Any text after the year other than blanks refuses the input, as in "5.3.25x".
    if (pos != text.size() || year < 1 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString blankDateText(bool fourDigitYear, QChar separator)
{
    // For example "  .  .    " (10 characters) or "  .  .  " (8 characters) with '.' as the
    // separator, which sits at indexes 2 and 5.
    return QStringLiteral("  ") + separator + QStringLiteral("  ") + separator +
           QString(fourDigitYear ? 4 : 2, u' ');
}

bool isValidDateText(QStringView text, QChar separator, QDate today)
{
    if (text.isEmpty() || text == blankDateText(true, separator) ||
        text == blankDateText(false, separator))
        return true;
    const auto day = readShortDate(text, separator, today);
    // A readable day must also have a positive dayNumber to count as valid.
    return day && dayNumber(*day) > 0;
}

QString fixedDateText(QDate day, bool fourDigitYear, QChar separator)
{
    // Zero-padded, so 5 March 2025 with '.' gives "05.03.2025", or "05.03.25" with two-digit
    // years.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString year = fourDigitYear
                             ? QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'))
                             : two(day.year() % 100);
    return two(day.day()) + separator + two(day.month()) + separator + year;
}

} // namespace vardel
