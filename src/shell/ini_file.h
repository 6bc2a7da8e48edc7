#pragma once
// The program's configuration file "VARDEL_BPD.ini": a Windows initialisation file (sections in
// square brackets, lines "key=value") whose bytes are Windows-1250. The reader follows the
// Windows profile functions the file was made for:
// - section and key names are matched without regard to case (Slovenian letters included, so
//   "[Splošno]" and "[SPLOŠNO]" are the same section);
// - a value is everything after the first '=' up to the end of the line, untouched;
// - CR LF, LF and a lone CR all end a line;
// - the first section of a name and, within it, the first occurrence of a key win;
// - blank lines, ';' comments, lines without '=' and lines before the first section are ignored;
// - a UTF-8 byte order mark at the start is skipped; when the rest is valid UTF-8 the file is
//   read (and written back) as UTF-8, otherwise as Windows-1250.
// The writer changes one key and keeps every other byte of the file as it was.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace vardel {

// Windows-1250 text, converted by the C library's iconv ("CP1250").
// Bytes the code page leaves undefined (81, 83, 88, 90, 98 hex) decode to U+FFFD.
QString decodeWindows1250(const QByteArray &bytes);
// Throws vardel::Exception (Slovenian text naming the character) when a character has no
// Windows-1250 code.
QByteArray encodeWindows1250(const QString &text);

// Whether `bytes` are valid UTF-8 of Latin letters, punctuation and symbols. Windows-1250
// letters can happen to form valid UTF-8 too ("čšž" is E8 9A 9E), but then of characters no
// Slovenian text holds, such as CJK ideographs.
bool isLatinUtf8(QByteArrayView bytes);

class IniFile
{
public:
    // An empty file (no sections), written as Windows-1250.
    IniFile() = default;

    // Reads the file at `path`. A missing file gives an empty IniFile; a file that exists but
    // cannot be read throws vardel::Exception.
    static IniFile load(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);

    // The value of `key` in `section`, or nothing when the section or the key is absent.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The value, or `defaultValue` when absent (GetPrivateProfileString).
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    bool hasSection(const QString &section) const;

    // Sets `key` in `section` to `value` (an empty value is written as "key="). The first
    // occurrence of the key keeps its own spelling up to the '='; a missing key is added after
    // the last entry of the section, a missing section at the end of the file. Throws
    // vardel::Exception when a name or the value cannot be written as one line of the file
    // (line breaks, '=' in a key, ']' in a section name, characters outside the encoding).
    void setValue(const QString &section, const QString &key, const QString &value);

    // The file's bytes as they would be saved.
    QByteArray toBytes() const;
    // Replaces the file at `path` atomically (a temporary file in the same folder, renamed over
    // the old one). Throws vardel::Exception when that fails; the old file then stays as it was.
    // The new file keeps the old one's permissions; with `ownerOnly` only its owner may read
    // and write it (it is never readable by others, not even for a moment).
    void save(const QString &path, bool ownerOnly = false) const;

    // WritePrivateProfileString: loads the file (or starts an empty one), sets the key, saves.
    static void writeString(const QString &path, const QString &section, const QString &key,
                            const QString &value);

private:
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", "\r" or empty for a last line without one
    };

    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;
    // Index of the line "[section]" of the first section with this name, or -1.
    qsizetype findSection(const QString &foldedSection) const;
    // Index of the first line of the section starting at `sectionLine` holding `key`, or -1.
    qsizetype findKey(qsizetype sectionLine, const QString &foldedKey) const;
    QByteArray newLineEnd() const;

    QByteArray m_bom;
    bool m_utf8 = false;
    std::vector<Line> m_lines;
};

// Decodes the hexadecimal form the pass phrase is kept in: every pair of hex digits (either
// case) is the Windows-1250 code of one character; a trailing odd digit is ignored. A pair that
// is not hexadecimal throws EConvertError "'$<pair>' is not a valid integer value".
QString Odkodiraj(const QString &hex);
// The inverse: every character as two upper-case hex digits of its Windows-1250 code. Throws
// vardel::Exception when a character has no Windows-1250 code.
QString Kodiraj(const QString &text);

} // namespace vardel
