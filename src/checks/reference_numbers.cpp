/*
 * Turns reference texts into numbers, writes numbers back as padded text, and cuts the short code
 * off a KRT-NZV text.
 */
#include "checks/reference_numbers.h"

#include "common/errors.h"
#include "common/formats.h"

namespace vardel {

qint64 ExtractNumber(const QString &reference)
{
    // Only ASCII letters are skipped; any other leading character stays in the rest given to
    // parseInteger.
    qsizetype i = 0;
    while (i < reference.size() && ((reference[i] >= u'A' && reference[i] <= u'Z') ||
                                    (reference[i] >= u'a' && reference[i] <= u'z')))
        ++i;
    const QString rest = reference.mid(i);
    // A reference made only of letters, such as "CAP", gives 0 without parsing.
    if (rest.isEmpty())
        return 0;
    const auto number = parseInteger(rest);
    if (!number)
        throw EConvertError::notInteger(rest);
    return *number;
}

QString fiveDigits(qint64 number)
{
    const QString digits = QString::number(std::llabs(number));
    const QString padded = digits.size() < 5 ? QString(5 - digits.size(), u'0') + digits : digits;
    // The sign goes before the padding: -12 gives "-00012".
    return number < 0 ? QLatin1Char('-') + padded : padded;
}

QString shortCode(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    return dash < 0 ? QString() : text.left(dash);
}

QString exportCode(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    return dash < 0 ? text : text.left(dash);
}

} // namespace vardel
