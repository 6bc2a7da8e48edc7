/*
 * Converts dates, times and numbers between values and text, using the workstation's dateSeparator
 * and decimalSeparator, and maps dates to day numbers counted from kDayZero. Parsing is strict:
 * each parse function walks the text character by character and returns nullopt, rather than
 * throwing, on anything it does not accept. formatNumber writes the shortest exact form through
 * std::to_chars when it can and otherwise falls back to Qt's 15-digit formatting. parseNumber
 * rewrites the text in C form, reads it with std::from_chars and leaves the unusual cases to Qt.
 */
#include "common/formats.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vardel {

namespace {
// Day number 0; dayNumber and dateFromDayNumber are inverse offsets from it.
const QDate kDayZero(1899, 12, 30);

bool readDigits(QStringView text, qsizetype &pos, int minDigits, int maxDigits, int &out)
{
    int value = 0;
    int count = 0;
    // isDigit alone would also accept digits of other scripts; the test below 128 keeps ASCII 0 to
    // 9 only. Reading stops at maxDigits, so "123" with a maximum of 2 reads 12 and leaves pos at
    // the '3'.
    while (pos < text.size() && count < maxDigits && text[pos].isDigit() &&
           text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    // pos has already moved past the digits read, even on failure; every caller returns at once in
    // that case.
    if (count < minDigits)
        return false;
    out = value;
    return true;
}
} // namespace

QString WorkstationFormats::formatDate(QDate date) const
{
    if (!date.isValid())
        return {};
    // Day and month are padded to two digits and the year to four: day 5 gives "05", and year 987
    // gives "0987".
    return QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + dateSeparator +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + dateSeparator +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString WorkstationFormats::formatDateTime(const QDateTime &moment) const
{
    if (!moment.isValid())
        return {};
    QString text = formatDate(moment.date());
    const QTime t = moment.time();
    // Exactly midnight shows the date alone. Any non-zero part, even the milliseconds alone, adds
    // the time, though the milliseconds themselves are not written.
    if (t.hour() || t.minute() || t.second() || t.msec())
        text += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

std::optional<QDateTime> WorkstationFormats::parseDateTime(QStringView text) const
{
    text = text.trimmed();
    qsizetype pos = 0;
    int d = 0, m = 0, y = 0;
    // Day and month take one or two digits, each followed by the separator. With '.', "7.3.24"
    // reads d=7, m=3 and y=24.
    if (!readDigits(text, pos, 1, 2, d) || pos >= text.size() || text[pos] != dateSeparator)
        return std::nullopt;
    ++pos;
    if (!readDigits(text, pos, 1, 2, m) || pos >= text.size() || text[pos] != dateSeparator)
        return std::nullopt;
    ++pos;
    const qsizetype yearStart = pos;
    if (!readDigits(text, pos, 1, 4, y))
        return std::nullopt;
    // The century is decided by the digit count, not the value: y=24 becomes 2024 and y=75 becomes
    // 1975, while four digits "0024" stay year 24.
    if (pos - yearStart <= 2)
        y += (y < 50) ? 2000 : 1900; // two-digit years: the usual century window
    QDate date(y, m, d);
    // QDate rejects impossible days, such as day 31 in a 30-day month, so that text gives nullopt.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (pos < text.size()) {
        // After the date, only a space may follow. Then come any number of spaces, hours, a colon,
        // minutes and optional seconds, with nothing after them.
        if (text[pos] != QLatin1Char(' '))
            return std::nullopt;
        while (pos < text.size() && text[pos] == QLatin1Char(' '))
            ++pos;
        int hh = 0, mm = 0, ss = 0;
        if (!readDigits(text, pos, 1, 2, hh) || pos >= text.size() || text[pos] != u':')
            return std::nullopt;
        ++pos;
        if (!readDigits(text, pos, 1, 2, mm))
            return std::nullopt;
        if (pos < text.size() && text[pos] == u':') {
            ++pos;
            if (!readDigits(text, pos, 1, 2, ss))
                return std::nullopt;
        }
        if (pos != text.size())
            return std::nullopt;
        // Two digits allow hours up to 99 and minutes or seconds up to 99; QTime rejects those out
        // of range.
        time = QTime(hh, mm, ss);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<QDate> WorkstationFormats::parseDate(QStringView text) const
{
    // The time part is accepted and dropped, so text with a valid time still parses as a date.
    auto moment = parseDateTime(text);
    if (!moment)
        return std::nullopt;
    return moment->date();
}

QString WorkstationFormats::formatNumber(double value) const
{
    // NaN and infinity get Qt's own text, with no decimal separator applied.
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    // The common case first, without the arbitrary-precision formatting below: a magnitude
    // that '%.15g' writes without an exponent, whose shortest exact form has at most fifteen
    // significant digits. Any decimal of at most fifteen digits survives the trip through a
    // double, so '%.15g' writes exactly that shortest form here.
    const double magnitude = std::fabs(value);
    // Zero is tested on its own because it falls below the 1e-4 bound; a negative zero is turned
    // into "0" below.
    if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e15)) {
        char buffer[64];
        // Fixed format without a precision gives the shortest digits that read back as the same
        // double.
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (error == std::errc()) {
            int digits = 0;
            bool leading = true;
            // The loop counts significant digits: leading zeros, including those after the point
            // in 0.00012, are skipped, and the sign and the point are not digits.
            for (const char *p = buffer; p != end; ++p) {
                if (*p < '0' || *p > '9')
                    continue;
                if (leading && *p == '0')
                    continue;
                leading = false;
                ++digits;
            }
            // Trailing zeros of a whole number count as digits above; they are exact anyway.
            if (digits <= 15 || value == std::floor(value)) {
                QString text = QString::fromLatin1(buffer, end - buffer);
                if (text == QLatin1String("-0"))
                    return QStringLiteral("0");
                text.replace(QLatin1Char('.'), decimalSeparator);
                return text;
            }
        }
    }
    // Fifteen significant digits, the shortest form that holds them (no trailing zeros).
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Plain decimals for every magnitude a report holds; exponents only for extremes.
        const double magnitude = std::fabs(value);
        // From 1e-5 up to 1e-4, 'g' already writes an exponent, so 'f' with 15 decimals and the
        // trailing zeros cut is used instead: 0.00005 gives 0.000050000000000, then 0.00005.
        if (magnitude >= 1e-5 && magnitude < 1e15) {
            text = QString::number(value, 'f', 15);
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
        } else {
            // "1e-07" -> "1E-7"
            const qsizetype e = text.indexOf(QLatin1Char('e'));
            QString exponent = text.mid(e + 1);
            const bool negative = exponent.startsWith(QLatin1Char('-'));
            // A '+' sign is dropped as well: "1e+20" becomes "1E20".
            exponent.remove(0, (negative || exponent.startsWith(QLatin1Char('+'))) ? 1 : 0);
            while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
                exponent.remove(0, 1);
            text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) +
                   exponent;
        }
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // The separator is swapped last; the exponent letter stays 'E' for every separator.
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

std::optional<double> WorkstationFormats::parseNumber(QStringView text) const
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The number in C form: its sign, digits, '.', exponent.
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    qsizetype i = 0;
    // At most one leading sign is taken.
    if (text[i] == u'+' || text[i] == u'-')
        ascii += char(text[i++].unicode());
    bool digits = false;
    // nonZero records any digit other than 0, so that a true zero can be told apart from an
    // underflow to zero below.
    bool nonZero = false;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits = true;
            nonZero = nonZero || c.unicode() != '0';
            ascii += char(c.unicode());
        } else if (c == decimalSeparator && !separator) {
            separator = true;
            ascii += '.';
        } else {
            break;
        }
    }
    // A lone sign or a lone separator has no digits and is refused.
    if (!digits)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii += char(text[i++].unicode());
        bool expDigits = false;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            expDigits = true;
            ascii += char(c.unicode());
        }
        // An 'e' with no digits after it, as in "1e" or "1e-", is refused.
        if (!expDigits)
            return std::nullopt;
    }
    // An ordinary number (or a zero written as one) is read directly; anything else (overflow,
    // underflow, subnormal) by Qt, whose verdict on it the program keeps.
    double value = 0;
    const char *const end = ascii.data() + ascii.size();
    // from_chars does not accept a leading '+', so it is skipped; a '-' is passed on.
    const char *const start = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    const auto [stop, error] = std::from_chars(start, end, value);
    // The result is kept only when the whole string was read and it is normal, or a true zero with
    // no non-zero digit; "1e-400" underflows and goes to Qt.
    if (error == std::errc() && stop == end && (std::isnormal(value) || (value == 0 && !nonZero)))
        return value;
    bool ok = false;
    value = QString::fromLatin1(ascii.data(), qsizetype(ascii.size())).toDouble(&ok);
    // Overflow to infinity is refused; whatever Qt returns for an underflow is kept.
    if (!ok || std::isinf(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype i = 0;
    // Only spaces are skipped, and only before the sign; a trailing space, or a space between the
    // sign and the digits, makes the text invalid.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // An empty text or a lone sign has no digits.
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        // The test runs before the multiply, so value*10 plus the digit never exceeds the qint64
        // maximum; the accepted range is minus that maximum to plus it.
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

qint64 dayNumber(QDate date)
{
    // Days counted from kDayZero; earlier dates give negative numbers.
    return kDayZero.daysTo(date);
}

QDate dateFromDayNumber(qint64 days)
{
    return kDayZero.addDays(days);
}

} // namespace vardel
