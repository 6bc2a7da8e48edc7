#pragma once
// Reference numbers and short codes as the report statements and the export read them.

#include <QString>

namespace vardel {

// Reference numbers: leading letters A-Z/a-z removed, the rest a decimal integer ("" -> 0);
// "CAP00012" gives 12. Throws EConvertError "'<rest>' is not a valid integer value".
qint64 ExtractNumber(const QString &reference);
// The number with at least five digits: 12 -> "00012".
QString fiveDigits(qint64 number);

// The short code of a KRT-NZV text when saving: the text before its first "-"; empty when the
// text holds no "-".
QString shortCode(const QString &text);
// The same as the export takes it: a text without "-" is its own short code.
QString exportCode(const QString &text);

} // namespace vardel
