/*
 * Turns bytes of a delimited text file into rows of fields and back. It decodes the bytes by their
 * byte order mark or their content, guesses the field separator from the first line with content,
 * and splits the text into rows, honouring quoted fields. The intended order is decodeText, then
 * detectSeparator, then splitRows; joinRows writes rows so that splitRows reads them back with the
 * same separator. Decoding failures are thrown as ETableError, with a Slovenian message that names
 * the line where one can be found.
 */
#include "reports/cell_table.h"

#include "shell/ini_file.h"

#include <QStringDecoder>

namespace vardel::cells {

namespace {

constexpr QChar kQuote = u'"';
// The character the decoders put in place of bytes they cannot read; its first position gives the
// line that is reported.
constexpr char16_t kReplacement = 0xFFFD;

// The line (from 1) of position `at` in `text` (of its end when `at` is negative).
int lineOf(QStringView text, qsizetype at)
{
    // Counts the newlines before `at`: in "a\nb\nc", at = 4 gives 2 + 1 = 3. A negative `at`
    // (indexOf found nothing) counts the whole text.
    return int(text.first(at < 0 ? text.size() : at).count(u'\n')) + 1;
}

} // namespace

// The encoding names shown to the user; a value outside the enum gives an empty string.
QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8 z oznako BOM");
    case TextEncoding::Utf16:
        return QStringLiteral("UTF-16");
    case TextEncoding::Windows1250:
        return QStringLiteral("Windows-1250");
    }
    return {};
}

// The checks run in this order: UTF-8 mark, UTF-16 mark in either byte order, then isLatinUtf8,
// then Windows-1250. A mark is cut off before decoding. Once a mark is found, content that does
// not decode under it throws instead of trying another encoding.
DecodedText decodeText(const QByteArray &bytes)
{
    const QByteArrayView all(bytes);
    if (all.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8(all.sliced(3));
        if (utf8.hasError())
            throw ETableError(QStringLiteral("Datoteka se začne z oznako UTF-8, vendar ni "
                                             "zapisana v UTF-8 (napaka v %1. vrstici). Shranite "
                                             "jo znova kot CSV UTF-8.")
                                  .arg(lineOf(text, text.indexOf(QChar(kReplacement)))));
        return {std::move(text), TextEncoding::Utf8WithBom};
    }
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(all.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        QString text = utf16(all.sliced(2));
        if (utf16.hasError())
            throw ETableError(QStringLiteral("Datoteka se začne z oznako UTF-16, vendar ni "
                                             "zapisana v UTF-16."));
        return {std::move(text), TextEncoding::Utf16};
    }
    // Without a mark, bytes that isLatinUtf8 accepts are read as UTF-8; all other bytes are read
    // as Windows-1250.
    if (isLatinUtf8(all))
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    QString text = decodeWindows1250(bytes);
    // Any replacement character in the Windows-1250 result refuses the whole file and reports the
    // line of the first one.
    const qsizetype undefined = text.indexOf(QChar(kReplacement));
    if (undefined >= 0)
        throw ETableError(QStringLiteral("Datoteka ni zapisana ne v UTF-8 ne v kodni tabeli "
                                         "Windows-1250 (neznan znak v %1. vrstici). Shranite "
                                         "jo znova kot CSV UTF-8.")
                              .arg(lineOf(text, undefined)));
    return {std::move(text), TextEncoding::Windows1250};
}

// Looks only at the first line that has content. Blank lines before it are passed over, and
// separators and line ends inside quotes are ignored. The choice goes by precedence, not by count:
// "a;b,c" gives ';', "a\tb,c" gives tab, and a line with none of the three gives ';'.
QChar detectSeparator(QStringView text)
{
    bool quoted = false;
    bool semicolon = false, tab = false, comma = false;
    bool content = false;
    for (const QChar c : text) {
        if (c == kQuote) {
            quoted = !quoted;
            content = true;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (content)
                break;
        } else if (!quoted) {
            semicolon |= c == u';';
            tab |= c == u'\t';
            comma |= c == u',';
            content = true;
        }
    }
    if (semicolon)
        return u';';
    if (tab)
        return u'\t';
    if (comma)
        return u',';
    return u';';
}

// A quote opens quoted mode only at the start of a field. Inside it, "" adds one quote and a lone
// quote closes it; anything after the closing quote, even another quote, is added to the same
// field. CR, LF and CRLF each end a row, so an empty line gives a row with one empty field.
TextRows splitRows(QStringView text, QChar separator)
{
    TextRows rows;
    QStringList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool fieldQuoted = false; // the field began with a quote
    bool rowOpen = false;     // something of the current row has been read
    auto endField = [&] {
        row << field;
        field.clear();
        fieldQuoted = false;
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row = QStringList();
        rowOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == kQuote) {
                if (i + 1 < text.size() && text[i + 1] == kQuote) {
                    field += kQuote;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
            rowOpen = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else if (c == kQuote && field.isEmpty() && !fieldQuoted) {
            quoted = true;
            fieldQuoted = true;
            rowOpen = true;
        } else {
            field += c;
            rowOpen = true;
        }
    }
    // Keeps a last row that has no line end after it. A text that ends with a line end adds no
    // extra empty row, so "a;b" and "a;b\n" both give one row.
    if (rowOpen || !field.isEmpty())
        endRow();
    return rows;
}

// A field is quoted, with its quotes doubled, when it holds the separator, a quote, CR or LF, or
// starts or ends with a blank. Every row, the last one too, ends with lineEnd.
QString joinRows(const TextRows &rows, QChar separator, QStringView lineEnd)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += separator;
            const QString &field = row[i];
            const bool quote = field.contains(separator) || field.contains(kQuote) ||
                               field.contains(u'\n') || field.contains(u'\r') ||
                               field.startsWith(u' ') || field.endsWith(u' ');
            if (quote) {
                QString doubled = field;
                doubled.replace(kQuote, QStringLiteral("\"\""));
                out += kQuote + doubled + kQuote;
            } else {
                out += field;
            }
        }
        out += lineEnd;
    }
    return out;
}

// Turns the column into letters where A..Z are 1..26 and there is no zero digit. For 28: (27 % 26)
// gives 'B', then n = 27 / 26 = 1 gives 'A', so the result is "AB". cellAddress(5, 3) is "C5", and
// a column of 0 or less gives only the row number.
QString cellAddress(int row, int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}

} // namespace vardel::cells
