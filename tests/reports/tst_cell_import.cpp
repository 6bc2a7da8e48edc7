// Cells from a spreadsheet without widgets: the two shapes of the input, the reading of numbers,
// days and texts, the decision for every cell against a report's layout and its stored cells,
// and the write of a whole import as one write block (all or nothing) on a seeded database.

#include "reports/cell_import.h"
#include "test_database.h"

#include <QTest>

using namespace vardel;
using namespace vardel::cells;
using vardel::test::TestDatabase;

namespace {

const QDate kDay(2025, 3, 5);

// Rows 1-4 and columns 1 Znesek (number), 2 Opis (text), 3 Datum (day), 4 Delež (number): the
// layout the demo data gives every report kind.
ReportLayout demoLayout()
{
    // Row codes map to names, and column codes map to a name and a value kind. The refusals in
    // decisions show that the kind decides what a value must be: columns 1 and 4 take numbers, 2
    // takes text, 3 takes days. Rows above 4 are unknown unless a test adds them.
    ReportLayout layout;
    layout.rows = {{1, "Kapital"},
                   {2, "Kapitalske zahteve"},
                   {3, "Presežek kapitala"},
                   {4, "Izpostavljenost do strank"}};
    layout.columns = {{1, {"Znesek", "StevilcnaVrednost"}},
                      {2, {"Opis", "TekstnaVrednost"}},
                      {3, {"Datum", "DatumVrednost"}},
                      {4, {"Delež", "StevilcnaVrednost"}}};
    return layout;
}

// Stored: 1/1 = 100 and 1/2 = "Obstoječe" on the report's day, 2/1 = 5 on an earlier day.
std::vector<StoredCell> storedCells()
{
    // Each StoredCell gives row, column and day, then its value. 1/1 and 2/1 hold a number with
    // its text; 1/2 holds its text in the last field.
    StoredCell amount{1, 1, kDay, 100.0, "100", {}, {}};
    StoredCell text{1, 2, kDay, std::nullopt, {}, {}, "Obstoječe"};
    // 31 days before 05.03.2025 is 02.02.2025, the day the refusal in "cell stored on another day"
    // names.
    StoredCell older{2, 1, kDay.addDays(-31), 5.0, "5", {}, {}};
    return {amount, text, older};
}

// A decision as one line: "<address> + <row>/<column> <value>" for an added cell, '~' changed,
// '=' unchanged, and "<address> ! <reason>" for a refused one.
QString shown(const CellDecision &d)
{
    // A refusal shows its reason instead of a value, e.g. "C1 ! Poročilo nima vrstice 9.".
    if (d.decision == Decision::Refuse)
        return d.address() + QStringLiteral(" ! ") + d.reason;
    const char mark = d.decision == Decision::Add      ? '+'
                      : d.decision == Decision::Change ? '~'
                                                       : '=';
    // A change of 1/1 to 150 found at C4 reads "C4 ~ 1/1 150". newValue is shown as the decision
    // holds it.
    return QStringLiteral("%1 %2 %3/%4 %5")
        .arg(d.address())
        .arg(QLatin1Char(mark))
        .arg(d.row)
        .arg(d.reportColumn)
        .arg(d.newValue);
}

// Decides without a database: tab-separated input against the demo layout, the three stored cells,
// the report day and default formats.
ImportPreview decide(const QString &clipboard)
{
    return decideCells(readSourceCells(splitRows(clipboard, u'\t')), demoLayout(), storedCells(),
                       kDay, WorkstationFormats{});
}

// Header CAP00007 (number 7, 05.03.2025) with sub-report 00003 (kind 11), and cells: header 1/1 =
// 100, 1/2 = "Obstoječe"; sub-report 1/1 = 8.
void seed(TestDatabase &db)
{
    // The sub-report points at the header with ID_POROCILA_PARENT 7, and so does its detail row's
    // last value. The header's detail rows carry 0.
    for (const char *statement :
         {"INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
          "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('05.03.2025', 1, 7, "
          "'BPDXSI2XXXX', 'CAP00007', 'M', 'POS', 0)",
          "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
          "TIPPOROCILA) VALUES ('05.03.2025', 11, 3, '00003', 7, 'CRSA')",
          "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 1, '100', null, null, 0)",
          "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 2, null, null, "
          "'Obstoječe', 0)",
          "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 11, 3, 1, 1, '8', null, null, 7)"})
        db.exec(QString::fromUtf8(statement));
}

const CellReport kHeader{1, 7, kDay, false, 0};
// A sub-report is marked by the flag and carries the header's number 7 as parent; the header has
// 0.
const CellReport kSubReport{11, 3, kDay, true, 7};

// Ordered by POROCILO first, so the header's cells (1) come before the sub-report's (11). Fields
// are joined by '|', with nulls empty.
QStringList allCells(TestDatabase &db)
{
    return db.rows(QStringLiteral("select DAN, POROCILO, ID_POROCILA, IDVRSTICE, IDSTOLPCA, "
                                  "VREDNOST_S, VREDNOST_D, VREDNOST_T, ID_POROCILA_PARENT from "
                                  "NRS_DOG_DETAILS order by POROCILO, IDVRSTICE, IDSTOLPCA"));
}

} // namespace

class TestCellImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- the shapes and the decisions ----------------------------------------------------

    void decisions_data()
    {
        // Each expected line is shown() of one decision, in input order.
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("expected");
        // Three fields per line: row, column, value. The value stands in column C, so line n has
        // address Cn. 1/1 is stored as 100, so 150 is a change; the rest are new.
        QTest::newRow("list of row, column, value")
            << "3\t1\t1234,5\n3\t2\tbesedilo z 'narekovaji'\n3\t3\t05.03.2025\n1\t1\t150"
            << QStringList{"C1 + 3/1 1234,5", "C2 + 3/2 besedilo z 'narekovaji'",
                           "C3 + 3/3 05.03.2025", "C4 ~ 1/1 150"};
        QTest::newRow("export's shape with titles and names")
            << "IDVRSTICE\tVrstica\tIDSTOLPCA\tStolpec\tVrednost\n"
               "1\tKapital\t1\tZnesek\t100\n1\tKapital\t2\tOpis\tObstoječe\n"
               "3\tPresežek kapitala\t4\tDelež\t0,25"
            << QStringList{"E2 = 1/1 100", "E3 = 1/2 Obstoječe", "E4 + 3/4 0,25"};
        // The first line holds column codes after an empty corner, and the first field of each
        // later line is a row code. B2 is row 3, column 1. C2, B3 and D3 are empty and give no
        // decision.
        QTest::newRow("block, empty fields left out")
            << "\t1\t2\t4\n3\t5\t\t0,5\n4\t\tx\t"
            << QStringList{"B2 + 3/1 5", "D2 + 3/4 0,5", "C3 + 4/2 x"};
        // Titles of the form code-name, with an optional [kind]: the code before the hyphen
        // counts. 1.234,50 loses its grouping full stop but keeps both decimals, and 2025-03-05
        // becomes 05.03.2025.
        QTest::newRow("block with item texts and a title")
            << "Vrstica\\Stolpec\t1-Znesek\t3-Datum[DatumVrednost]\n"
               "3-Presežek kapitala\t1.234,50\t2025-03-05"
            << QStringList{"B2 + 3/1 1234,50", "C2 + 3/3 05.03.2025"};
        // 100,00 equals the stored 100 as a number, so it stays unchanged though written
        // otherwise. A text is compared as written, so a trailing blank makes a change.
        QTest::newRow("a number written otherwise is unchanged")
            << "1\t1\t100,00\n1\t2\tObstoječe "
            << QStringList{"C1 = 1/1 100,00", "C2 ~ 1/2 Obstoječe "};
        // Both mentions of 3/1 are refused and name every address, even though the second has no
        // value. 4/1 is unaffected.
        QTest::newRow("a cell given twice, once without a value")
            << "3\t1\t5\n4\t1\t6\n3\t1\t"
            << QStringList{"C1 ! Celica je v podatkih večkrat: C1, C3.", "C2 + 4/1 6",
                           "C3 ! Celica je v podatkih večkrat: C1, C3."};
        // Codes outside the layout, codes that are not numbers and missing codes are each refused
        // with their own reason.
        QTest::newRow("unknown and unreadable codes")
            << "9\t1\t5\n3\t9\t5\nabc\t1\t5\n3\tdva\t5\n\t1\t5\n3\t\t5"
            << QStringList{"C1 ! Poročilo nima vrstice 9.", "C2 ! Poročilo nima stolpca 9.",
                           "C3 ! 'abc' ni oznaka vrstice.", "C4 ! 'dva' ni oznaka stolpca.",
                           "C5 ! Manjka oznaka vrstice.",   "C6 ! Manjka oznaka stolpca."};
        // In the list shape an empty value is refused, not left out. U+0007 follows the seven
        // characters of "zvonec ", hence place 8.
        QTest::newRow("values their columns cannot hold")
            << "3\t1\t12a\n3\t4\t\n3\t3\t31.02.2025\n3\t2\tzvonec \x07"
            << QStringList{
                   "C1 ! Stolpec '1-Znesek': vrednost '12a' ni število (decimalni znak je vejica, "
                   "na primer 1234,5).",
                   "C2 ! Stolpec '4-Delež': manjka vrednost.",
                   "C3 ! Stolpec '3-Datum': datum 31.02.2025 ne obstaja.",
                   "C4 ! Stolpec '2-Opis': besedilo vsebuje nedovoljen znak U+0007 na 8. mestu."};
        // A sign, an exponent and small decimals pass and are kept as written. Blanks around a
        // number are dropped.
        QTest::newRow("numbers the export's format code takes")
            << "3\t1\t+5\n4\t1\t1,5E3\n2\t4\t-0,000001\n3\t4\t 12,5 "
            << QStringList{"C1 + 3/1 +5", "C2 + 4/1 1,5E3", "C3 + 2/4 -0,000001", "C4 + 3/4 12,5"};
        // The lines with 4 fields and with 1 field are refused, and the third line still counts.
        QTest::newRow("wrong number of fields")
            << "3\t1\t5\t6\n3\n4\t1\t7"
            << QStringList{"C1 ! V vrstici je polj: 4; pričakovanih je 3 (oznaka vrstice, oznaka "
                           "stolpca, vrednost).",
                           "C2 ! V vrstici je polj: 1; pričakovanih je 3 (oznaka vrstice, oznaka "
                           "stolpca, vrednost).",
                           "C3 + 4/1 7"};
        // 2/1 is stored on 02.02.2025. A cell stored on a day other than the report's is refused,
        // not changed.
        QTest::newRow("cell stored on another day")
            << "2\t1\t6"
            << QStringList{"C1 ! Celica je shranjena na dan 02.02.2025, poročilo pa je z dne "
                           "05.03.2025; uvoz je ne spremeni."};
        // Days with blanks, year-first days without leading zeros and a two-digit year all become
        // dd.MM.yyyy, with 25 read as 2025.
        QTest::newRow("days as spreadsheets write them")
            << "3\t3\t5. 3. 2025\n4\t3\t2025-3-5\n2\t3\t5.3.25"
            << QStringList{"C1 + 3/3 05.03.2025", "C2 + 4/3 05.03.2025", "C3 + 2/3 05.03.2025"};
        // The apostrophe before a formula is dropped only when '=' follows it. '-5' in the text
        // column stays a text.
        QTest::newRow("formula apostrophe dropped from texts only")
            << "3\t2\t'=SUM(A1)\n4\t2\t'navedek\n2\t2\t-5"
            << QStringList{"C1 + 3/2 =SUM(A1)", "C2 + 4/2 'navedek", "C3 + 2/2 -5"};
        // 4001 characters is one over the column's limit of 4000.
        QTest::newRow("text too long for the column")
            << "3\t2\t" + QString(4001, u'a')
            << QStringList{"C1 ! Stolpec '2-Opis': besedilo ima 4001 znakov, največ jih je 4000."};
    }
    void decisions()
    {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, expected);
        QStringList actual;
        for (const CellDecision &d : decide(clipboard).decisions)
            actual << shown(d);
        QCOMPARE(actual, expected);
    }

    void thousandsSeparators_data()
    {
        // values is split on ';' into one cell each. expected holds each value as read, or '! '
        // and the reason.
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("expected");
        // Grouping full stops go, and the decimal part stays as written.
        QTest::newRow("full stops with a decimal comma")
            << "1.234,50;-12.345.678,9" << QStringList{"1234,50", "-12345678,9"};
        // Each of the three blanks groups digits and is removed.
        QTest::newRow("blanks (space, no-break, narrow no-break)")
            << QString::fromUtf8("1 234,5;1\u00A0234;12\u202F345\u202F678")
            << QStringList{"1234,5", "1234", "12345678"};
        // More than one full stop can only be grouping.
        QTest::newRow("several full stops") << "1.234.567" << QStringList{"1234567"};
        // With no other value to tell, '1.234' could be 1234 or 1,234, so it is refused with both
        // readings offered.
        QTest::newRow("one full stop alone is ambiguous")
            << "1.234;500"
            << QStringList{"! Stolpec '1-Znesek': vrednost '1.234' je dvoumna: pika je lahko "
                           "ločilo tisočic ali decimalna pika. Vpišite 1234 ali 1,234.",
                           "500"};
        // 2.345,5 shows full stops grouping beside a decimal comma, so 1.234 reads as 1234. The
        // reading depends on the other values of the same input.
        QTest::newRow("one full stop where the input groups with full stops")
            << "1.234;2.345,5" << QStringList{"1234", "2345,5"};
        // Once 12.5 shows a decimal point, 1.234 is ambiguous again, and 12.5 itself is refused
        // because only the comma is decimal.
        QTest::newRow("one full stop where the input has decimal points")
            << "1.234;2.345,5;12.5"
            << QStringList{"! Stolpec '1-Znesek': vrednost '1.234' je dvoumna: pika je lahko "
                           "ločilo tisočic ali decimalna pika. Vpišite 1234 ali 1,234.",
                           "2345,5",
                           "! Stolpec '1-Znesek': vrednost '12.5' ni število (decimalni znak je "
                           "vejica, na primer 1234,5)."};
        // Groups after the first must have three digits, so 12.34,5 and 1 23 fail. Mixing a full
        // stop and a blank fails as well.
        QTest::newRow("groups that are not groups of three")
            << "12.34,5;1 23;1.234 567"
            << QStringList{"! Stolpec '1-Znesek': vrednost '12.34,5' ni število (decimalni znak "
                           "je vejica, na primer 1234,5).",
                           "! Stolpec '1-Znesek': vrednost '1 23' ni število (decimalni znak je "
                           "vejica, na primer 1234,5).",
                           "! Stolpec '1-Znesek': vrednost '1.234 567' ni število (decimalni znak "
                           "je vejica, na primer 1234,5)."};
        // Comma grouping with a decimal point is refused.
        QTest::newRow("English grouping") << "1,234.5"
                                          << QStringList{"! Stolpec '1-Znesek': vrednost "
                                                         "'1,234.5' ni število (decimalni znak "
                                                         "je vejica, na primer 1234,5)."};
    }
    // Each value goes into rows 3, 4, ... of column 1.
    void thousandsSeparators()
    {
        QFETCH(QString, values);
        QFETCH(QStringList, expected);
        QString clipboard;
        int row = 3;
        for (const QString &value : values.split(u';'))
            clipboard += QStringLiteral("%1\t1\t%2\n").arg(row++).arg(value);
        QStringList actual;
        ReportLayout layout = demoLayout();
        // The demo layout has rows 1-4, so the loop adds the rest up to the last used row. Three
        // values use rows 3 to 5, row ends at 6, and row 5 is added.
        for (int r = 5; r < row; ++r)
            layout.rows[r] = QStringLiteral("Vrstica %1").arg(r);
        // No cells are stored, so each value is either added or refused.
        const ImportPreview preview = decideCells(readSourceCells(splitRows(clipboard, u'\t')),
                                                  layout, {}, kDay, WorkstationFormats{});
        for (const CellDecision &d : preview.decisions)
            actual << (d.decision == Decision::Refuse ? QStringLiteral("! ") + d.reason
                                                      : d.newValue);
        QCOMPARE(actual, expected);
    }

    void emptyInputAndCounts()
    {
        // A text of only separators and line breaks holds no cells at all.
        QCOMPARE(readSourceCells(splitRows(QStringLiteral("\n\t\t\n"), u'\t')).shape,
                 InputShape::Empty);
        // A block with columns 1 and 2 and rows 1, 3 and 9. B2 changes 1/1 from 100 to 150, and B4
        // names row 9 and is refused. C2, B3, C3 and C4 are empty, which makes the 4.
        const ImportPreview preview = decide(QStringLiteral("\t1\t2\n1\t150\t\n3\t\t\n9\t1\t"));
        QCOMPARE(preview.emptyBlockCells, 4);
        QCOMPARE(preview.countsText(),
                 QStringLiteral("Dodane: 0, spremenjene: 1, nespremenjene: 0, zavrnjene: 1."));
        // A refusal does not keep the change from being written.
        QVERIFY(preview.anythingToWrite());
        QCOMPARE(preview.firstRefused()->address(), QStringLiteral("B4"));
    }

    // --- statements and writes on a database ----------------------------------------------

    // The statements are the cell dialog's, character for character.
    void statementTexts()
    {
        const WorkstationFormats formats;
        // The two inserts are spaced differently, "0 )" against "7)", and must stay exactly so.
        QCOMPARE(insertCellLines(kHeader, 1, 1, CellValueKind::Number, "1234,5", formats),
                 QStringList{" INSERT INTO NRS_DOG_DETAILS VALUES ( '05.03.2025' , 1 , 7 , 1 , 1, "
                             "'1234,5' , null , null  , 0 )"});
        QCOMPARE(insertCellLines(kSubReport, 2, 3, CellValueKind::Date, "05.03.2025", formats),
                 QStringList{" INSERT INTO NRS_DOG_DETAILS VALUES ( '05.03.2025' , 11 , 3 , 2 , 3, "
                             "null , '05.03.2025' , null  , 7)"});
        // The apostrophe in O'Neil is doubled inside the SQL literal.
        QCOMPARE(updateCellLines(kHeader, kDay, 1, 2, CellValueKind::Text, "O'Neil", formats),
                 (QStringList{"UPDATE NRS_DOG_DETAILS SET VREDNOST_T = 'O''Neil' ",
                              "WHERE DAN='05.03.2025' ", "AND POROCILO=1", "AND ID_POROCILA=7",
                              "AND IDVRSTICE=1", "AND IDSTOLPCA=2", "AND ID_POROCILA_PARENT=0"}));
        // The sub-report's update ends with the column condition. Only the header's update adds
        // ID_POROCILA_PARENT=0.
        QCOMPARE(updateCellLines(kSubReport, kDay, 1, 1, CellValueKind::Number, "9", formats)
                     .constLast(),
                 QStringLiteral("AND IDSTOLPCA=1"));
    }

    void writesAddsAndChanges_data()
    {
        QTest::addColumn<bool>("subReport");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("cells");
        // 1.250,5 is stored as 1250,5, and 1/2 stays unchanged. 2/3 and 3/2 are added with parent
        // 0, and the sub-report's cell stays 8.
        QTest::newRow("header")
            << false << "1\t1\t1.250,5\n1\t2\tObstoječe\n2\t3\t5. 3. 2025\n3\t2\tIzjava 'A'"
            << QStringList{"05.03.2025|1|7|1|1|1250,5|||0", "05.03.2025|1|7|1|2|||Obstoječe|0",
                           "05.03.2025|1|7|2|3||05.03.2025||0", "05.03.2025|1|7|3|2|||Izjava 'A'|0",
                           "05.03.2025|11|3|1|1|8|||7"};
        // A block for the sub-report: 1/1 goes from 8 to 9, 1/4 is added with parent 7, and the
        // header's cells stay.
        QTest::newRow("sub-report")
            << true << "\t1\t4\n1\t9\t0,5"
            << QStringList{"05.03.2025|1|7|1|1|100|||0", "05.03.2025|1|7|1|2|||Obstoječe|0",
                           "05.03.2025|11|3|1|1|9|||7", "05.03.2025|11|3|1|4|0,5|||7"};
    }
    void writesAddsAndChanges()
    {
        QFETCH(bool, subReport);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, cells);
        TestDatabase db;
        seed(db);
        const CellReport &report = subReport ? kSubReport : kHeader;
        const ImportPreview preview =
            previewCells(db.session(), report, readSourceCells(splitRows(clipboard, u'\t')));
        QVERIFY(!preview.firstRefused());
        db::TOracleQuery statement(db.session());
        writeCells(db.session(), statement, report, preview);
        QCOMPARE(allCells(db), cells);
    }

    // A write that fails anywhere leaves every cell as it was: a cell another workstation
    // added meanwhile (the insert collides), or one it deleted (the change finds nothing).
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        // The import adds 4/1, so this row makes that insert collide.
        QTest::newRow("added meanwhile")
            << "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 4, 1, '1', null, null, "
               "0)"
            << "Celice niso zapisane; v poročilu ni spremenjeno nič.\n";
        // The import changes 1/2. With the row gone the update finds nothing, and the message
        // names the cell with its row and column names.
        QTest::newRow("deleted meanwhile")
            << "DELETE FROM NRS_DOG_DETAILS WHERE POROCILO=1 AND IDVRSTICE=1 AND IDSTOLPCA=2"
            << "Celice niso zapisane; v poročilu ni spremenjeno nič.\nCelice C2 (vrstica "
               "1-Kapital, stolpec 2-Opis) ni več; medtem jo je izbrisal drug uporabnik.";
    }
    void allOrNothing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        TestDatabase db;
        seed(db);
        // Two changes (1/1, 1/2) and two adds (3/1, 4/1), decided before the other workstation
        // acts.
        const ImportPreview preview =
            previewCells(db.session(), kHeader,
                         readSourceCells(splitRows(
                             QStringLiteral("1\t1\t111\n1\t2\tNovo\n3\t1\t3\n4\t1\t4"), u'\t')));
        QCOMPARE(preview.countsText(),
                 QStringLiteral("Dodane: 2, spremenjene: 2, nespremenjene: 0, zavrnjene: 0."));
        db.exec(meanwhile);
        // Taken after the meanwhile statement, so an untouched table equals this snapshot, not the
        // seeded state.
        const QStringList before = allCells(db);
        db::TOracleQuery statement(db.session());
        try {
            writeCells(db.session(), statement, kHeader, preview);
            QFAIL("the write went through");
        } catch (const Exception &e) {
            // Only the start of the message is compared.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QCOMPARE(allCells(db), before);
        // The session is usable again: the same import, read anew, goes through.
        const ImportPreview again = previewCells(
            db.session(), kHeader, readSourceCells(splitRows(QStringLiteral("3\t1\t3"), u'\t')));
        writeCells(db.session(), statement, kHeader, again);
        QCOMPARE(db.scalar(QStringLiteral("select VREDNOST_S from NRS_DOG_DETAILS where "
                                          "IDVRSTICE=3")),
                 QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestCellImport)
#include "tst_cell_import.moc"
