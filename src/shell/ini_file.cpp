/*
 * Reads and rewrites a Windows initialisation file while keeping every byte it does not change.
 * fromBytes splits the bytes into lines, each holding its own line end, and picks UTF-8 or
 * Windows-1250 once for the whole file. classify then finds sections and entries in the raw bytes,
 * and only names and values are decoded. value and setValue both find their line through
 * findSection and findKey. toBytes joins the lines behind any byte order mark, and save replaces
 * the file through QSaveFile. Odkodiraj and Kodiraj turn Windows-1250 text into hex pairs and
 * back.
 */
#include "shell/ini_file.h"

#include "common/errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace vardel {

namespace {

// One iconv conversion; glibc ships the CP1250 module with the C library itself.
class IconvHandle
{
public:
    // iconv_open reports failure by returning (iconv_t)-1 rather than a null handle, so that is
    // the value tested here.
    IconvHandle(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw Exception(QStringLiteral(
                "Pretvorba med kodno tabelo Windows-1250 in Unicode ni na voljo (iconv)."));
    }
    ~IconvHandle() { iconv_close(m_cd); }
    // Copying is deleted because two copies would both call iconv_close on the same descriptor.
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Removes only spaces and tabs, the blanks of the file format; a stray CR can never be inside a
// line, because fromBytes already split at CR.
QByteArray trimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin).toByteArray();
}

// What a line of the file is, read from its bytes. The structural characters ('[', ']', '=',
// ';', blanks) are ASCII and mean the same in Windows-1250 and UTF-8, so names and values are
// cut out of the bytes and only they are decoded.
struct LineInfo
{
    enum Kind
    {
        Other,
        Section,
        Entry
    } kind = Other;
    QByteArray name;          // section name or key, blanks around it removed
    qsizetype valueStart = 0; // Entry: index just after the first '='
};

// Examples: "  Baza = x" gives Entry with name "Baza" and valueStart just after '='; "[Splošno"
// with no ']' gives Section "Splošno"; "=x" has an empty name and stays Other; "; c" and blank
// lines are Other.
LineInfo classify(const QByteArray &text)
{
    LineInfo info;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i == text.size() || text[i] == ';')
        return info;
    if (text[i] == '[') {
        qsizetype close = text.indexOf(']', i + 1);
        if (close < 0)
            close = text.size();
        info.kind = LineInfo::Section;
        info.name = trimBlanks(QByteArrayView(text).sliced(i + 1, close - i - 1));
        return info;
    }
    // Only the first '=' splits the line, so a value may hold further '=' characters.
    const qsizetype eq = text.indexOf('=', i);
    if (eq < 0)
        return info;
    info.name = trimBlanks(QByteArrayView(text).sliced(i, eq - i));
    if (info.name.isEmpty())
        return info;
    info.kind = LineInfo::Entry;
    info.valueStart = eq + 1;
    return info;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString decodeWindows1250(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    IconvHandle cd("UTF-8", "CP1250");
    // Every Windows-1250 character lies below U+FFFF: at most three UTF-8 bytes per byte.
    QByteArray out(bytes.size() * 3, Qt::Uninitialized);
    // iconv's signature takes a non-const input pointer, but it only reads through it.
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // A successful call has used up all the input, so the loop ends. After a failure, errno
        // says why.
        if (iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            throw Exception(QStringLiteral("Napaka pri pretvorbi iz kodne tabele Windows-1250: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        // A byte the code page leaves undefined: the replacement character, then go on.
        std::memcpy(outPtr, "\xEF\xBF\xBD", 3);
        outPtr += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
}

QByteArray encodeWindows1250(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const QByteArray utf8 = text.toUtf8();
    IconvHandle cd("CP1250", "UTF-8");
    // Every Windows-1250 character is one byte and takes at least one UTF-8 byte, so the output
    // can never be longer than the UTF-8 input.
    QByteArray out(utf8.size(), Qt::Uninitialized); // one byte per character at most
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // A single call converts everything or stops at the first character with no code. `in` then
    // points at that character, and its code point is shown in the message.
    if (iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
        const QString rest = QString::fromUtf8(in, qsizetype(inLeft));
        const char32_t code = rest.isEmpty() ? 0 : rest.toUcs4().value(0);
        throw Exception(
            QStringLiteral("Znaka »%1« (U+%2) ni mogoče zapisati v kodni tabeli Windows-1250.")
                .arg(QString::fromUcs4(&code, 1),
                     QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')));
    }
    out.truncate(outPtr - out.data());
    return out;
}

// Takes UTF-16 code units from the decoder, so characters above U+FFFF arrive as surrogates. These
// fall outside every allowed range and make the test fail.
bool isLatinUtf8(QByteArrayView bytes)
{
    QStringDecoder probe(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = probe(bytes); // hasError() is known once decoded
    const auto latin = [](QChar c) {
        const char16_t u = c.unicode();
        // ASCII, then U+00A0 to U+024F (Latin-1 Supplement to Latin Extended-B), then U+2000 to
        // U+20CF (general punctuation, super- and subscripts, currency symbols).
        return u < 0x80 || (u >= 0xa0 && u <= 0x24f) || (u >= 0x2000 && u <= 0x20cf);
    };
    return !probe.hasError() && std::all_of(decoded.begin(), decoded.end(), latin);
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return IniFile();
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Datoteke \"%1\" ni mogoče brati: %2").arg(path, file.errorString()));
    return fromBytes(file.readAll());
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    QByteArrayView body(bytes);
    // With a byte order mark the rest must only be valid UTF-8. Without one it must also pass
    // isLatinUtf8. Pure ASCII stays Windows-1250, which reads it the same way.
    if (body.startsWith("\xEF\xBB\xBF")) {
        ini.m_bom = QByteArray("\xEF\xBB\xBF");
        body = body.sliced(3);
        QStringDecoder probe(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = probe(body); // hasError() is known once decoded
        ini.m_utf8 = !probe.hasError();
    } else if (std::any_of(body.begin(), body.end(), [](char c) { return (c & 0x80) != 0; })) {
        // Most editors save UTF-8 without a byte-order mark today ("Splošno" is
        // "Splo\xC5\xA1no" there). Saving keeps the encoding found.
        ini.m_utf8 = isLatinUtf8(body);
    }
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n" gives "a" with end CR LF, "b" with CR, and "c" with LF. A final line
    // end adds no empty line after it.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\r' && c != '\n')
            continue;
        Line line;
        line.text = body.sliced(start, i - start).toByteArray();
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
            line.end = QByteArray("\r\n");
            ++i;
        } else {
            line.end = QByteArray(1, c);
        }
        ini.m_lines.push_back(std::move(line));
        start = i + 1;
    }
    // Only text after the last line end becomes a line with an empty end, so toBytes writes it
    // back without one.
    if (start < body.size())
        ini.m_lines.push_back(Line{body.sliced(start).toByteArray(), QByteArray()});
    return ini;
}

QString IniFile::decode(const QByteArray &bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : decodeWindows1250(bytes);
}

QByteArray IniFile::encode(const QString &text) const
{
    return m_utf8 ? text.toUtf8() : encodeWindows1250(text);
}

qsizetype IniFile::findSection(const QString &foldedSection) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const LineInfo info = classify(m_lines[i].text);
        // Each name is decoded and case-folded on every search, so a file with several hundred
        // lines costs as many decodings per lookup.
        if (info.kind == LineInfo::Section && decode(info.name).toCaseFolded() == foldedSection)
            return qsizetype(i);
    }
    return -1;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString &foldedKey) const
{
    // Searching from the line after the section header, up to the next header, keeps lines before
    // the first section from ever matching.
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size(); ++i) {
        const LineInfo info = classify(m_lines[i].text);
        if (info.kind == LineInfo::Section)
            break;
        if (info.kind == LineInfo::Entry && decode(info.name).toCaseFolded() == foldedKey)
            return qsizetype(i);
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype sectionLine = findSection(section.trimmed().toCaseFolded());
    if (sectionLine < 0)
        return std::nullopt;
    const qsizetype keyLine = findKey(sectionLine, key.trimmed().toCaseFolded());
    if (keyLine < 0)
        return std::nullopt;
    const QByteArray &text = m_lines[size_t(keyLine)].text;
    // The value is not trimmed: for "Baza = x" the result is " x".
    return decode(text.mid(classify(text).valueStart));
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section.trimmed().toCaseFolded()) >= 0;
}

// New lines copy the line end of the first line that has one, so the file keeps a single style.
// Only a file with no ended line gets CR LF.
QByteArray IniFile::newLineEnd() const
{
    for (const Line &line : m_lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QByteArray("\r\n"); // the file is a Windows file
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // These checks keep a written line readable as the same thing. A ']' would cut the section
    // name short. A key starting with '[' or ';' would read as a header or a comment, and a line
    // break would split the line.
    if (sectionName.isEmpty() || hasLineBreak(sectionName) ||
        sectionName.contains(QLatin1Char(']')))
        throw Exception(QStringLiteral("Neveljavno ime razdelka \"%1\".").arg(section));
    if (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(QLatin1Char('=')) ||
        keyName.startsWith(QLatin1Char('[')) || keyName.startsWith(QLatin1Char(';')))
        throw Exception(QStringLiteral("Neveljavno ime ključa \"%1\".").arg(key));
    if (hasLineBreak(value))
        throw Exception(
            QStringLiteral("Vrednost ključa \"%1\" ne sme segati čez več vrstic.").arg(keyName));
    // The value is encoded before any line changes, so a character outside the encoding throws
    // while the lines are still untouched.
    const QByteArray encodedValue = encode(value);

    const QByteArray end = newLineEnd();
    const qsizetype sectionLine = findSection(sectionName.toCaseFolded());
    if (sectionLine < 0) {
        // A last line without a line end first gets one; otherwise the new header would be joined
        // onto it.
        if (!m_lines.empty() && m_lines.back().end.isEmpty())
            m_lines.back().end = end;
        m_lines.push_back(Line{"[" + encode(sectionName) + "]", end});
        m_lines.push_back(Line{encode(keyName) + "=" + encodedValue, end});
        return;
    }
    const qsizetype keyLine = findKey(sectionLine, keyName.toCaseFolded());
    if (keyLine >= 0) {
        Line &line = m_lines[size_t(keyLine)];
        // Everything up to and including the first '=' stays as it was. For example, "BAZA = old"
        // set to "new" becomes "BAZA =new".
        line.text = line.text.left(classify(line.text).valueStart) + encodedValue;
        return;
    }
    // After the last line of the section that is not blank (blank lines before the next
    // section stay where they are).
    size_t last = size_t(sectionLine);
    for (size_t i = last + 1; i < m_lines.size(); ++i) {
        if (classify(m_lines[i].text).kind == LineInfo::Section)
            break;
        // Comment lines count as not blank, so a comment at the end of a section stays above the
        // new entry.
        if (!trimBlanks(m_lines[i].text).isEmpty())
            last = i;
    }
    if (m_lines[last].end.isEmpty())
        m_lines[last].end = end;
    // last can be the header itself, when the section has no other non-blank line. The entry then
    // goes directly after the header.
    m_lines.insert(m_lines.begin() + qsizetype(last) + 1,
                   Line{encode(keyName) + "=" + encodedValue, end});
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes = m_bom;
    for (const Line &line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

void IniFile::save(const QString &path, bool ownerOnly) const
{
    QSaveFile file(path);
    const QByteArray bytes = toBytes();
    // The temporary file gets its permissions before the first byte is written.
    if (!file.open(QIODevice::WriteOnly) ||
        (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(
            QStringLiteral("Datoteke \"%1\" ni mogoče zapisati: %2").arg(path, file.errorString()));
}

void IniFile::writeString(const QString &path, const QString &section, const QString &key,
                          const QString &value)
{
    // A missing file loads as an empty IniFile. The new file is then Windows-1250 with CR LF line
    // ends and is saved without ownerOnly.
    IniFile ini = load(path);
    ini.setValue(section, key, value);
    ini.save(path);
}

QString Odkodiraj(const QString &hex)
{
    const auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return int(u - '0');
        if (u >= 'A' && u <= 'F')
            return int(u - 'A' + 10);
        if (u >= 'a' && u <= 'f')
            return int(u - 'a' + 10);
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // The condition i + 1 < size drops an odd last digit: "414" decodes as "A", just as "41" does.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            throw EConvertError::notInteger(QLatin1Char('$') + hex.mid(i, 2));
        bytes.append(char(high * 16 + low));
    }
    return decodeWindows1250(bytes);
}

QString Kodiraj(const QString &text)
{
    // toHex gives lower-case digits, and toUpper turns them to upper case: "AB" becomes "4142".
    return QString::fromLatin1(encodeWindows1250(text).toHex().toUpper());
}

} // namespace vardel
