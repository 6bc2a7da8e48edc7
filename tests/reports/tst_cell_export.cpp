// Cells to a spreadsheet: the CSV file's bytes, the XLSX workbook read back (its sheet XML,
// unzipped), and the round trip: export, change one value, import, and exactly that cell changes.

#include "nrs_xml/numeric_export.h"
#include "reports/cell_export.h"
#include "reports/cell_import.h"
#include "reports/cell_table.h"
#include "test_database.h"
#include "test_files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace vardel;
using namespace vardel::cells;
using vardel::test::TestDatabase;

namespace {

// The report day. The seeded rows carry it as the text '05.03.2025', and the exported day cell
// must come back as that same date.
const QDate kDay(2025, 3, 5);
// The seeded header as the import side sees it: POROCILO 1, ID_POROCILA 7 and ID_POROCILA_PARENT
// 0, matching the NRS_DOG row that seed inserts. roundTrip previews and writes against it.
const CellReport kHeader{1, 7, kDay, false, 0};

// Header CAP00007 (05.03.2025) with a cell of every kind, a text with a separator and quotes,
// a text that reads like a formula, a negative and a large number.
void seed(TestDatabase &db)
{
    // Each NRS_DOG_DETAILS row fills one of its three value columns and leaves the other two null:
    // a number as text with a decimal comma, a day, or a text. The seven rows, 1/1 to 3/1, become
    // the seven data lines of kCsv in that order.
    const char *statements[] = {
        "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
        "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('05.03.2025', 1, 7, "
        "'BPDXSI2XXXX', 'CAP00007', 'M', 'POS', 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 1, '1234,5', null, null, 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 2, null, null, "
        "'Kapital; rezerve \"A\"', 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 3, null, '05.03.2025', null, "
        "0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 4, '0,25', null, null, 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 2, 1, '-7', null, null, 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 2, 2, null, null, '=SUM(A1)', 0)",
        "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 3, 1, '12345678,125', null, null, "
        "0)",
    };
    for (const char *statement : statements)
        db.exec(QString::fromUtf8(statement));
}

// Reads the header's cells through nrs::createPorociloDetails, bound to POROCILO 1 and ID_POROCILA
// 7, and turns them into the grid every exporter takes. The binds come before Open. Each call
// reads the database anew.
std::vector<GridCell> headerGrid(TestDatabase &db)
{
    const std::unique_ptr<db::TOracleDataSet> set = nrs::createPorociloDetails(db.session());
    set->BindValue(QStringLiteral("POROCILO"), 1);
    set->BindValue(QStringLiteral("ID_POROCILA"), 7);
    set->Open();
    return gridCells(*set);
}

// Each detail row is one string: row, column, number, day and text joined by '|', with a null as
// an empty field. The expected row "1|4|0,3||" in roundTrip_data shows the form. The fixed order
// lets two snapshots compare line for line.
QStringList allCells(TestDatabase &db)
{
    return db.rows(QStringLiteral("select IDVRSTICE, IDSTOLPCA, VREDNOST_S, VREDNOST_D, "
                                  "VREDNOST_T from NRS_DOG_DETAILS order by IDVRSTICE, "
                                  "IDSTOLPCA"));
}

// The expected export byte for byte: a UTF-8 byte order mark, a title line, CRLF line ends and ';'
// between fields. Numbers keep their stored decimal comma. A field holding ';' or quotes is
// quoted, with its quotes doubled, and a text starting with '=' is led by an apostrophe. The
// literal is broken after the escape \xBE because the following 'e' is a hex digit and would be
// read into the escape.
const QByteArray kCsv = "\xEF\xBB\xBF"
                        "IDVRSTICE;Vrstica;IDSTOLPCA;Stolpec;Vrednost\r\n"
                        "1;Kapital;1;Znesek;1234,5\r\n"
                        "1;Kapital;2;Opis;\"Kapital; rezerve \"\"A\"\"\"\r\n"
                        "1;Kapital;3;Datum;05.03.2025\r\n"
                        "1;Kapital;4;Dele\xC5\xBE;0,25\r\n"
                        "2;Kapitalske zahteve;1;Znesek;-7\r\n"
                        "2;Kapitalske zahteve;2;Opis;'=SUM(A1)\r\n"
                        "3;Prese\xC5\xBE"
                        "ek kapitala;1;Znesek;12345678,125\r\n";

// One member of a zip file, through the unzip command.
QString unzipped(const QString &zip, const QString &member)
{
    // unzip -p writes the member to standard output. A timeout of 30 s or a nonzero exit gives an
    // empty string, which xlsxWorkbook treats as a failed unzip.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class TestCellExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csvFile()
    {
        TestDatabase db;
        seed(db);
        // The bytes in memory and the bytes of the written file must both equal kCsv, so writing
        // to a file adds nothing, not even another line end.
        QCOMPARE(csvBytes(headerGrid(db)), kCsv);
        const QString path = QDir(db.folder()).filePath(QStringLiteral("celice.csv"));
        writeCsv(path, headerGrid(db));
        QCOMPARE(vardel::test::readAll(path), kCsv);
        // The clipboard: tabs; a field is quoted for its quotes, not for a semicolon.
        const QString clipboard = clipboardText(headerGrid(db));
        // Section 2 is the third CRLF line. The title line is 0 and cell 1/1 is 1, so cell 1/2,
        // with the separator and the quotes, is 2.
        QCOMPARE(clipboard.section(QStringLiteral("\r\n"), 2, 2),
                 QStringLiteral("1\tKapital\t2\tOpis\t\"Kapital; rezerve \"\"A\"\"\""));
        // Split back, the clipboard and the CSV give the same fields, so they differ only in
        // separator and quoting. The apostrophe before =SUM(A1) is in the clipboard too.
        QCOMPARE(splitRows(clipboard, u'\t'), splitRows(decodeText(kCsv).text, u';'));
    }

    // The sheet as a spreadsheet program reads it: numbers as numbers, the day as a date
    // (the day number of 05.03.2025 under the date format), texts as shared strings, never a
    // formula.
    void xlsxWorkbook()
    {
        // A missing unzip fails the test instead of skipping it, so the workbook is never left
        // unchecked.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QFAIL("unzip is missing (scripts/install-deps.sh installs it)");
        TestDatabase db;
        seed(db);
        const QString path = QDir(db.folder()).filePath(QStringLiteral("celice.xlsx"));
        writeXlsx(path, headerGrid(db), db.session().formats());
        const QString sheet = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString strings = unzipped(path, QStringLiteral("xl/sharedStrings.xml"));
        const QString styles = unzipped(path, QStringLiteral("xl/styles.xml"));
        // An empty sheet or string list means unzip failed. styles is checked only through its
        // content below.
        QVERIFY2(!sheet.isEmpty() && !strings.isEmpty(), "the workbook could not be unzipped");

        // Shared strings in their order: the titles, then names and texts as met.
        QStringList shared;
        // The pattern takes what stands between <t> and </t>, attributes allowed, and decodes no
        // XML entities. So the quotes of the E3 text must stand in the XML as they are for the
        // compare to match.
        const QRegularExpression text(QStringLiteral("<t[^>]*>([^<]*)</t>"));
        for (auto it = text.globalMatch(strings); it.hasNext();)
            shared << it.next().captured(1);
        // Gives a cell's attributes after r and its content, joined by '|'; "|<v>1</v>" means no
        // type and no style, a plain number. The closing quote after the address keeps A1 from
        // matching A10. A self-closing cell, or no cell, gives an empty string.
        auto cell = [&sheet](const QString &address) {
            const QRegularExpression c(QStringLiteral("<c r=\"%1\"([^>]*)>(.*?)</c>").arg(address));
            const auto m = c.match(sheet);
            return m.hasMatch() ? m.captured(1) + u'|' + m.captured(2) : QString();
        };
        // Only a cell typed t="s" holds an index into shared. Anything else comes back as a marked
        // text, so a failing compare shows what the cell held.
        auto sharedAt = [&](const QString &address) {
            const QRegularExpression v(QStringLiteral("<v>(\\d+)</v>"));
            const QString found = cell(address);
            return found.contains(QStringLiteral("t=\"s\""))
                       ? shared.value(v.match(found).captured(1).toInt())
                       : QStringLiteral("(no string: %1)").arg(found);
        };
        // Row 1 holds the titles, so data line n of the CSV is sheet row n+1.
        QCOMPARE(sharedAt(QStringLiteral("A1")), QStringLiteral("IDVRSTICE"));
        QCOMPARE(sharedAt(QStringLiteral("E1")), QStringLiteral("Vrednost"));
        QCOMPARE(cell(QStringLiteral("A2")), QStringLiteral("|<v>1</v>"));
        QCOMPARE(sharedAt(QStringLiteral("B2")), QStringLiteral("Kapital"));
        // Stored as '1234,5', the number is written into the workbook with a decimal point.
        QCOMPARE(cell(QStringLiteral("E2")), QStringLiteral("|<v>1234.5</v>"));
        QCOMPARE(sharedAt(QStringLiteral("E3")), QStringLiteral("Kapital; rezerve \"A\""));
        // E4 is cell 1/3, the day, so it must carry a style attribute.
        const QString day = cell(QStringLiteral("E4"));
        QVERIFY2(day.endsWith(QStringLiteral("|<v>45721</v>")), qPrintable(day));
        QVERIFY2(day.contains(QStringLiteral(" s=\"")), "the day has no date format");
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"dd.mm.yyyy\"")));
        QCOMPARE(cell(QStringLiteral("E6")), QStringLiteral("|<v>-7</v>"));
        // Unlike in the CSV, the text keeps no apostrophe here: it is a shared string, not a
        // formula.
        QCOMPARE(sharedAt(QStringLiteral("E7")), QStringLiteral("=SUM(A1)"));
        // All three decimals of 12345678,125 must survive.
        QCOMPARE(cell(QStringLiteral("E8")), QStringLiteral("|<v>12345678.125</v>"));
        QVERIFY(!sheet.contains(QStringLiteral("<f>")));
        // Seven data rows after the title row end at row 8.
        QVERIFY(cell(QStringLiteral("A9")).isEmpty());
    }

    // Export, change one value in the file, import: that cell changes, no other.
    void roundTrip_data()
    {
        // from is replaced by to in the exported text. changed is the row allCells should then
        // show for that cell, as row|column|number|day|text, or empty when nothing may change.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("changed");
        QTest::newRow("nothing changed") << QString() << QString() << QString();
        // QString::replace changes every occurrence, so each from is chosen to occur once in the
        // CSV.
        QTest::newRow("a number") << "1;Kapital;4;Dele\u017E;0,25"
                                  << "1;Kapital;4;Dele\u017E;0,3"
                                  << "1|4|0,3||";
        // Only the quoted field is replaced. The import must undo the doubled quotes and store the
        // text with plain ones.
        QTest::newRow("a text with quotes") << "\"Kapital; rezerve \"\"A\"\"\""
                                            << "\"Kapital; rezerve \"\"B\"\"\""
                                            << "1|2|||Kapital; rezerve \"B\"";
        // The apostrophe stays in the file and is dropped on import, so the stored text becomes
        // =SUM(A2).
        QTest::newRow("a formula-like text") << "'=SUM(A1)"
                                             << "'=SUM(A2)"
                                             << "2|2|||=SUM(A2)";
        // A day written with blanks and no leading zeros comes back in VREDNOST_D as 06.03.2025.
        QTest::newRow("a day") << "05.03.2025"
                               << "6. 3. 2025"
                               << "1|3||06.03.2025|";
    }
    void roundTrip()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, changed);
        TestDatabase db;
        seed(db);
        const QStringList before = allCells(db);
        // Decoded from the export bytes as an opened file would be, so detectSeparator finds ';'.
        QString text = decodeText(csvBytes(headerGrid(db))).text;
        if (!from.isEmpty()) {
            QVERIFY(text.contains(from));
            text.replace(from, to);
        }
        const ImportPreview preview = previewCells(
            db.session(), kHeader, readSourceCells(splitRows(text, detectSeparator(text))));
        QVERIFY(!preview.firstRefused());
        QCOMPARE(preview.count(Decision::Change), changed.isEmpty() ? 0 : 1);
        // Every exported cell is already stored, so nothing can be added.
        QCOMPARE(preview.count(Decision::Add), 0);
        db::TOracleQuery statement(db.session());
        writeCells(db.session(), statement, kHeader, preview);

        QStringList expected = before;
        if (!changed.isEmpty()) {
            // The key is the row and the column plus a closing '|': "1|4|" from "1|4|0,3||".
            // Without that '|', column 4 would also match column 40.
            const QString key = changed.section(u'|', 0, 1) + u'|';
            for (QString &row : expected) {
                if (row.startsWith(key))
                    row = changed;
            }
        }
        // With nothing changed, the write still runs, and the table must equal the snapshot.
        QCOMPARE(allCells(db), expected);
    }
};

QTEST_GUILESS_MAIN(TestCellExport)
#include "tst_cell_export.moc"
