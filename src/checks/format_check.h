#pragma once
// The value check of the supervisor's documents: before a value is written into a numeric or
// annex document it is checked, and where needed cut or rewritten, against a short format
// code such as "7(n)" (up to seven digits) or "3(a)5(n)" (three letters, then five digits).
//
// A format code is a row of segments "<count>(<letter>)", at most 10 of them:
//   a  letters A-Z, a-z and Š Ž š ž Ć Č Đ ć č đ     count = maximum length
//   n  digits 0-9                                   count = maximum length
//   S  the signs + and -                            count = maximum length
//   x  any character                                count = maximum length
//   d  a decimal number, rewritten as a plain decimal with '.' and at most five decimals
//      (only used alone, as "1(d)")
//   any other letter: the segment's characters are skipped unchecked.
// A code with one segment of a, n, S or x cuts a longer value to the count; a code of several
// segments never cuts. Characters beyond the last segment are neither checked nor removed.
// A code without any ')' (e.g. "14a") passes every value unchanged.
//
// Lengths and positions count characters (Unicode code points), not UTF-16 units, so a cut
// never splits a character that is written as a surrogate pair.

#include "common/errors.h"
#include "common/formats.h"

#include <QString>

namespace vardel {

// A value that does not fit its format code, or a format code that cannot be read.
class EFormatError : public Exception
{
public:
    using Exception::Exception;
};

// Checks `value` (with `before` and `after` around it) against `formatCode` and returns the
// checked, possibly cut or rewritten, value.
// Throws EFormatError with the message
//   "Napaka: Za polje '<fieldName>\r\n' podatek '<value>' ni formata <formatCode>!"
// when a character does not fit its segment; EFormatError with its own text for a code of
// more than 10 segments, a negative count, a segment without '(' or without a letter after
// '('; EConvertError::notInteger for a count that is missing, not a decimal number or beyond
// the integer range; EConvertError::notFloat when a "d" segment meets a value that the
// workstation cannot read as a number.
QString ProveraFormata(const QString &fieldName, const QString &value, const QString &formatCode,
                       const WorkstationFormats &formats, const QString &before = {},
                       const QString &after = {});

} // namespace vardel
