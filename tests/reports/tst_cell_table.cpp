// Text tables from the clipboard and CSV files: the encodings a file is read in, the separator,
// the split into rows and fields, and the way back.

#include "reports/cell_table.h"

#include <QTest>

using namespace vardel;
using namespace vardel::cells;

// Needed so TextEncoding can be a QTest data column.
Q_DECLARE_METATYPE(vardel::cells::TextEncoding)

namespace {

// Rows shown as "field|field" lines, so a case reads as it is meant.
QStringList shown(const TextRows &rows)
{
    // A row with no fields and a row with one empty field both show as an empty line.
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(u'|');
    return lines;
}

} // namespace

class TestCellTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Plain ASCII reads as UTF-8 without a BOM.
        QTest::newRow("ASCII") << QByteArray("1;1;5") << "1;1;5" << TextEncoding::Utf8;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                      "1;2;\xC4\x8D\xC5\xA1\xC5\xBE")
                                        << "1;2;čšž" << TextEncoding::Utf8WithBom;
        QTest::newRow("UTF-8 without BOM")
            << QByteArray("1;2;\xC5\xBDito \xE2\x82\xAC") << "1;2;Žito €" << TextEncoding::Utf8;
        // E8 9A 9E is valid UTF-8 (a CJK ideograph), but these are Windows-1250 letters.
        QTest::newRow("Windows-1250 that looks like UTF-8")
            << QByteArray("1;2;\xE8\x9A\x9E") << "1;2;čšž" << TextEncoding::Windows1250;
        // The literal is broken after each \x9E because the next letter, 'e', is a hex digit and
        // would join the escape.
        QTest::newRow("Windows-1250") << QByteArray("1;2;Pre\x9E"
                                                    "e\x9E"
                                                    "ek \x8Atevilo \xC8")
                                      << "1;2;Prežežek Število Č" << TextEncoding::Windows1250;
        // The length 8 is given because the bytes hold NULs, and without it the array would end at
        // the first one. The two leading bytes are the UTF-16 little-endian byte order mark.
        QTest::newRow("UTF-16 little endian") << QByteArray("\xFF\xFE"
                                                            "1\0\t\0\x0D\x01",
                                                            8)
                                              << "1\tč" << TextEncoding::Utf16;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        // decodeText gives both the text and the encoding it chose.
        const DecodedText decoded = decodeText(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("BOM, then no UTF-8")
            << QByteArray("\xEF\xBB\xBF"
                          "1;1;5\n2;2;\xE8")
            << "Datoteka se začne z oznako UTF-8, vendar ni zapisana v UTF-8 (napaka v 2. "
               "vrstici). Shranite jo znova kot CSV UTF-8.";
        // 0x81 is a byte Windows-1250 leaves undefined.
        QTest::newRow("neither UTF-8 nor Windows-1250")
            << QByteArray("1;1;5\n2;2;6\n3;2;\x81")
            << "Datoteka ni zapisana ne v UTF-8 ne v kodni tabeli Windows-1250 (neznan znak v 3. "
               "vrstici). Shranite jo znova kot CSV UTF-8.";
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // decodeText throws ETableError, so returning at all fails the case.
        try {
            decodeText(bytes);
            QFAIL("the file was read");
        } catch (const ETableError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::newRow("semicolon") << "1;1;1,5\n"
                                   << ";";
        QTest::newRow("tab") << "1\t1\t1,5"
                             << "\t";
        // A line with both a tab and a semicolon counts as semicolon-separated.
        QTest::newRow("semicolon before tab") << "1\t2;3"
                                              << ";";
        // A comma is taken as the separator here, though it is also the decimal sign.
        QTest::newRow("comma") << "1,1,5"
                               << ",";
        // The ';' inside quotes is skipped, which leaves the tab.
        QTest::newRow("quoted separators do not count") << "\"a;b\"\t1\t2"
                                                        << "\t";
        // Empty lines are passed over, and only the first line with content decides, so the later
        // ';' does not count.
        QTest::newRow("first line that has content") << "\n\n1\t2\t3\n4;5"
                                                     << "\t";
        // Without any separator, ';' is the result.
        QTest::newRow("none") << "12"
                              << ";";
    }
    void separators()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QCOMPARE(QString(detectSeparator(text)), separator);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("rows");
        // A line break at the end closes the last row and starts no new one.
        QTest::newRow("CR LF, last line break adds no row") << "1;1;5\r\n2;2;x\r\n"
                                                            << ";" << QStringList{"1|1|5", "2|2|x"};
        QTest::newRow("LF and CR") << "a\tb\nc\td\re"
                                   << "\t" << QStringList{"a|b", "c|d", "e"};
        // An empty line is a row of its own, and ';;' gives three empty fields.
        QTest::newRow("empty fields and lines") << "1;;3\n\n;;\n"
                                                << ";" << QStringList{"1||3", "", "||"};
        // Inside quotes, a ';', a doubled quote and a line break all belong to the field.
        QTest::newRow("quoted separator, quotes and line break")
            << "1;\"a;b \"\"c\"\"\nd\";2\n"
            << ";" << QStringList{"1|a;b \"c\"\nd|2"};
        // A quote opens quoting only at the start of a field.
        QTest::newRow("quote inside an unquoted field stays")
            << "1;5\" zaslon;x"
            << ";" << QStringList{"1|5\" zaslon|x"};
        QTest::newRow("quoted empty field at the end") << "1;\"\""
                                                       << ";" << QStringList{"1|"};
        QTest::newRow("spreadsheet copy of a text with a line break")
            << "1\t2\t\"prva\nvrstica\"\r\n3\t4\t5\r\n"
            << "\t" << QStringList{"1|2|prva\nvrstica", "3|4|5"};
        QTest::newRow("nothing") << ""
                                 << ";" << QStringList{};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, rows);
        // The first character of the data column is the separator.
        QCOMPARE(shown(splitRows(text, separator[0])), rows);
    }

    // What joinRows writes, splitRows reads back field for field.
    void joinAndSplitBack()
    {
        // The rows hold the separator, quotes, blanks at both ends, CRLF inside a field and an
        // empty last field.
        const TextRows rows = {{"IDVRSTICE", "Vrstica", "Vrednost"},
                               {"1", "Kapital; rezerve", "1234,5"},
                               {"2", "Navedek \"x\"", " z blanki "},
                               {"3", "dve\r\nvrstici", ""}};
        for (const QChar separator : {QChar(u';'), QChar(u'\t')}) {
            const QString text = joinRows(rows, separator, u"\r\n");
            QCOMPARE(splitRows(text, separator), rows);
        }
        // A field is quoted only for the separator in use: "a;b" gets quotes with ';' but none
        // with a tab. The line end is whatever the caller passes.
        QCOMPARE(joinRows({{"a;b", "c"}}, u';', u"\r\n"), QStringLiteral("\"a;b\";c\r\n"));
        QCOMPARE(joinRows({{"a;b", "c"}}, u'\t', u"\n"), QStringLiteral("a;b\tc\n"));
    }

    void addresses()
    {
        // Arguments are row, then column. Column letters count like digits with no zero: Z is 26
        // and AA is 27. 26 + 26·26 = 702 columns have one or two letters, so 703 is the first
        // three-letter one, AAA.
        QCOMPARE(cellAddress(1, 1), QStringLiteral("A1"));
        QCOMPARE(cellAddress(5, 3), QStringLiteral("C5"));
        QCOMPARE(cellAddress(12, 26), QStringLiteral("Z12"));
        QCOMPARE(cellAddress(12, 27), QStringLiteral("AA12"));
        QCOMPARE(cellAddress(2, 703), QStringLiteral("AAA2"));
    }
};

QTEST_GUILESS_MAIN(TestCellTable)
#include "tst_cell_table.moc"
