#pragma once
// Text tables as spreadsheet programs hand them over: the clipboard's tab-separated rows and CSV
// files. Reading finds the file's encoding and separator; writing gives what a Slovenian
// spreadsheet program opens without asking (UTF-8 with a byte order mark, semicolons, CR LF).
//
// Encodings of a file, in this order:
//   - a UTF-8 byte order mark: UTF-8 (a file that is then no valid UTF-8 is refused);
//   - a UTF-16 byte order mark (the "Unicode text" of spreadsheet programs): UTF-16;
//   - valid UTF-8 of Latin letters and punctuation: UTF-8;
//   - anything else: Windows-1250 (a byte that code page leaves undefined refuses the file).
// Windows-1250 letters can form valid UTF-8 by chance ("čšž" is E8 9A 9E), but then of
// characters no Slovenian report holds (a CJK ideograph), which is why UTF-8 must be Latin.

#include "common/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace vardel::cells {

enum class TextEncoding
{
    Utf8,
    Utf8WithBom,
    Utf16,
    Windows1250
};

// "UTF-8", "UTF-8 z oznako BOM", "UTF-16", "Windows-1250".
QString encodingName(TextEncoding encoding);

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// A file that cannot be read as text; the message says why, in Slovenian.
class ETableError : public Exception
{
public:
    using Exception::Exception;
};

// The text of a file's bytes in the encoding found (see above); the byte order mark is dropped.
// Throws ETableError for bytes that fit no accepted encoding.
DecodedText decodeText(const QByteArray &bytes);

// The separator of a CSV text: of ';', tab and ',', the first one found in this order among the
// characters of its first non-empty line outside quotes; ';' when there is none.
QChar detectSeparator(QStringView text);

// Rows of fields split at `separator`. A field may be quoted ("..."), and then holds separators,
// line breaks and doubled quotes; a quote inside an unquoted field is kept as it is. Lines end
// with CR LF, LF or CR. A last line break adds no row; empty lines are empty rows.
using TextRows = std::vector<QStringList>;
TextRows splitRows(QStringView text, QChar separator);

// The inverse: fields quoted where they hold the separator, a quote, a line break or blanks at
// either end; rows joined by `lineEnd`, a line end after the last row too.
QString joinRows(const TextRows &rows, QChar separator, QStringView lineEnd);

// The address of a field as a spreadsheet program shows it: column letters and row number, both
// counted from 1 ("A1", "C5", "AA12").
QString cellAddress(int row, int column);

} // namespace vardel::cells
