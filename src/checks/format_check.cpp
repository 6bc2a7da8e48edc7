#include "checks/format_check.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vardel {

namespace {

constexpr qsizetype kMaxSegments = 10;
// Decimals kept by the "d" rewrite ("0.#####").
constexpr qint64 kDecimals = 5;
// Exponents of a typed number are read up to about this size; beyond it the number is either
// zero after rounding or not a finite number, which the workstation has already refused.
constexpr qint64 kExponentLimit = 1'000'000'000;
// No finite double has more integer digits than this; a guard, not a working limit.
constexpr qint64 kMaxIntegerDigits = 1000;

struct Segment
{
    qint64 count = 0;
    char16_t letter = 0;
};

// Reads the segments of a code: each runs up to its own ')', its count is the decimal number
// before its first '(', its letter the character right after that '('. Anything between the
// letter and the ')' is ignored; text after the last ')' belongs to no segment.
std::vector<Segment> readSegments(const QString &code)
{
    if (code.count(u')') > kMaxSegments)
        throw EFormatError(QStringLiteral("Napaka: Oblika zapisa '%1' ima več kot %2 segmentov!")
                               .arg(code)
                               .arg(kMaxSegments));

    std::vector<Segment> segments;
    qsizetype start = 0;
    for (qsizetype close = code.indexOf(u')'); close >= 0; close = code.indexOf(u')', start)) {
        const QStringView text = QStringView(code).mid(start, close - start);
        const qsizetype number = qsizetype(segments.size()) + 1;
        const qsizetype open = text.indexOf(u'(');
        if (open < 0)
            throw EFormatError(QStringLiteral("Napaka: V obliki zapisa '%1' segment %2 nima "
                                              "oklepaja '('!")
                                   .arg(code)
                                   .arg(number));
        const QStringView countText = text.left(open);
        // The count is an integer of the usual 32-bit range; a bigger one is as unreadable as
        // a count with letters in it.
        const std::optional<qint64> count = parseInteger(countText);
        if (!count || *count > std::numeric_limits<int>::max() ||
            *count < std::numeric_limits<int>::min())
            throw EConvertError::notInteger(countText.toString());
        if (*count < 0)
            throw EFormatError(
                QStringLiteral("Napaka: V obliki zapisa '%1' ima segment %2 negativno dolžino!")
                    .arg(code)
                    .arg(number));
        if (open + 1 >= text.size())
            throw EFormatError(QStringLiteral("Napaka: V obliki zapisa '%1' segment %2 nima črke "
                                              "za oklepajem!")
                                   .arg(code)
                                   .arg(number));
        segments.push_back({*count, text[open + 1].unicode()});
        start = close + 1;
    }
    return segments;
}

// Where each character of `text` starts, plus the text's end: a surrogate pair is one
// character, a lone surrogate is a character of its own.
QList<qsizetype> characterStarts(const QString &text)
{
    QList<qsizetype> starts;
    starts.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        starts.append(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    starts.append(text.size());
    return starts;
}

char32_t characterAt(const QString &text, qsizetype start, qsizetype end)
{
    if (end - start == 2)
        return QChar::surrogateToUcs4(text[start], text[start + 1]);
    return text[start].unicode();
}

bool isClassLetter(char32_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    switch (c) {
    case U'Š':
    case U'Ž':
    case U'š':
    case U'ž':
    case U'Ć':
    case U'Č':
    case U'Đ':
    case U'ć':
    case U'č':
    case U'đ':
        return true;
    default:
        return false;
    }
}

bool fitsClass(char16_t letter, char32_t c)
{
    switch (letter) {
    case u'a':
        return isClassLetter(c);
    case u'n':
        return c >= U'0' && c <= U'9';
    case u'S':
        return c == U'+' || c == U'-';
    default:
        return true;
    }
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Writes a number typed in the workstation's format the way the number format "0.#####"
// writes it: no thousands separators, at most five decimals rounded half away from zero, no
// trailing zeros, no separator when no decimals remain, zero without a sign. The rounding
// works on the typed decimal digits rather than on the nearest binary double, so 0,123455
// becomes 0,12346 as typed and long numbers keep every typed digit. The grammar is the one
// WorkstationFormats::parseNumber reads (blanks around it, a sign, digits with at most one
// separator, an optional exponent). Nothing when the text is not such a number.
std::optional<QString> plainDecimal(QStringView text, QChar separator)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    QByteArray digits;
    qint64 integerDigits = 0;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            digits.append(char(c));
            if (!seenSeparator)
                ++integerDigits;
        } else if (text[i] == separator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;

    qint64 exponent = 0;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            exponentNegative = text[i++] == u'-';
        bool exponentDigits = false;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (!isDigit(c))
                return std::nullopt;
            exponentDigits = true;
            if (exponent < kExponentLimit)
                exponent = exponent * 10 + (c - u'0');
        }
        if (!exponentDigits)
            return std::nullopt;
        if (exponentNegative)
            exponent = -exponent;
    }

    // From here the number is 0.<digits> x 10^point.
    qint64 point = integerDigits + exponent;
    qsizetype leadingZeros = 0;
    while (leadingZeros < digits.size() && digits[leadingZeros] == '0')
        ++leadingZeros;
    digits.remove(0, leadingZeros);
    point -= leadingZeros;

    // Keep the digits before the sixth decimal; the first dropped digit decides the rounding.
    const qint64 keep = point + kDecimals;
    if (keep < digits.size()) {
        if (keep < 0) {
            digits.clear(); // below half of the last kept decimal
        } else {
            const bool up = digits[qsizetype(keep)] >= '5';
            digits.truncate(qsizetype(keep));
            if (up) {
                qsizetype k = digits.size() - 1;
                while (k >= 0 && digits[k] == '9') {
                    digits[k] = '0';
                    --k;
                }
                if (k < 0) {
                    digits.prepend('1');
                    ++point;
                } else {
                    ++digits[k];
                }
            }
        }
    }
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    if (point > kMaxIntegerDigits)
        return std::nullopt;

    const qint64 count = digits.size();
    QString out;
    if (negative)
        out += u'-';
    if (point <= 0) {
        out += u'0';
    } else {
        out += QLatin1String(digits.constData(), qsizetype(std::min(point, count)));
        for (qint64 k = count; k < point; ++k)
            out += u'0';
    }
    if (point < count) {
        out += separator;
        for (qint64 k = point; k < 0; ++k)
            out += u'0';
        const qint64 from = std::max<qint64>(point, 0);
        out += QLatin1String(digits.constData() + from, qsizetype(count - from));
    }
    return out;
}

} // namespace

QString ProveraFormata(const QString &fieldName, const QString &value, const QString &formatCode,
                       const WorkstationFormats &formats, const QString &before,
                       const QString &after)
{
    // The export checks every value of a column with the same code: the code read last is
    // remembered (per thread) with its segments.
    thread_local QString lastCode;
    thread_local std::vector<Segment> lastSegments;
    if (formatCode != lastCode || lastCode.isNull()) {
        lastSegments = readSegments(formatCode);
        lastCode = formatCode;
    }
    const std::vector<Segment> &segments = lastSegments;
    const bool mayCut = segments.size() == 1;

    QString work = before.isEmpty() && after.isEmpty() ? value : before + value + after;
    bool wrong = false;
    qint64 position = 0; // in characters; at most 10 counts of the int range, no overflow
    for (const Segment &segment : segments) {
        switch (segment.letter) {
        case u'a':
        case u'n':
        case u'S': {
            const QList<qsizetype> starts = characterStarts(work);
            const qint64 characters = starts.size() - 1;
            const qint64 end = std::min(characters, position + segment.count);
            for (qint64 k = position; k < end; ++k) {
                if (!fitsClass(segment.letter, characterAt(work, starts[k], starts[k + 1])))
                    wrong = true;
            }
            break;
        }
        case u'd': {
            if (!formats.parseNumber(work))
                throw EConvertError::notFloat(work);
            const std::optional<QString> plain = plainDecimal(work, formats.decimalSeparator);
            if (!plain)
                throw EConvertError::notFloat(work);
            work = *plain;
            work.replace(u',', u'.');
            for (const QChar c : std::as_const(work)) {
                if (!isDigit(c.unicode()) && c != u',' && c != u'-' && c != u'.')
                    wrong = true;
            }
            break;
        }
        default:
            break; // 'x' and every other letter: nothing to check
        }

        const bool cuts = segment.letter == u'a' || segment.letter == u'n' ||
                          segment.letter == u'S' || segment.letter == u'x';
        if (mayCut && cuts) {
            const QList<qsizetype> starts = characterStarts(work);
            if (starts.size() - 1 > segment.count)
                work.truncate(starts[qsizetype(segment.count)]);
        }
        position += segment.count;
    }

    if (wrong)
        throw EFormatError(QStringLiteral("Napaka: Za polje '") + fieldName +
                           QStringLiteral("\r\n") + QStringLiteral("' podatek '") + value +
                           QStringLiteral("' ni formata ") + formatCode + QStringLiteral("!"));
    return work;
}

} // namespace vardel
