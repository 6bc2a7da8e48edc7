// The numeric export on a seeded database: one document per report branch compared with the
// expected text and validated against VARDEL2.xsd; the file names and the yearly counter
// across valid and invalid exports; checks and conversions that stop the export without a
// file; a folder that cannot be written; the text form of the cell values.

#include "common/errors.h"
#include "db/session.h"
#include "nrs_xml/file_counter.h"
#include "nrs_xml/numeric_export.h"
#include "test_database.h"
#include "xml/xml_validator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;
using namespace vardel::nrs;

namespace {

// Every export of these tests happens at this moment: the counter's year is "09".
const QDateTime kNow(QDate(2009, 1, 15), QTime(9, 5, 7));
// The two-digit year in the file names and in the counter row's key. It matches the year of kNow,
// which every exporter in these tests uses as its clock.
const QString kYear = QStringLiteral("09");

// An unreadable or missing file gives an empty array. documentPerBranch checks for emptiness so
// that a missing golden file fails before any comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Used both by the exporter and by the direct check of each golden file, so both validate against
// the same VARDEL2.xsd.
QString schemaFolder()
{
    return QCoreApplication::applicationDirPath(); // VARDEL2.xsd is copied beside the tests
}

// Builds an SQL literal. A null QString becomes an unquoted null; anything else is single-quoted
// with inner quotes doubled, e.g. Moody's becomes 'Moody''s'. An empty but non-null QString
// becomes '', which the empty sub-report reference case relies on.
QString literal(const QString &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A fresh demo database, an empty output folder, the header cell set and the exporter.
class Fixture
{
public:
    // The initializers use db and out, so those two members must stay declared ahead of cells and
    // exporter. The clock lambda pins every export to kNow.
    Fixture()
        : cells(createPorociloDetails(db.session())),
          exporter(db.session(), out.path(), schemaFolder(), [] { return kNow; })
    {
    }

    // A header report (ID_POROCILA_PARENT 0).
    void header(const QString &day, int kind, int number, const QString &reference,
                const QString &period, const QString &form = {})
    {
        // Arguments fill, in order, the day, the kind, the number, the reference, the period and
        // the form. A null form goes in as SQL null, and the 0 near the end is the parent that
        // marks a header.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG VALUES (%1, %2, %3, 'BPDXSI2XXXX', %4, %5, "
                               "%6, null, null, null, null, null, null, null, null, 0, null)")
                    .arg(literal(day))
                    .arg(kind)
                    .arg(number)
                    .arg(literal(reference), literal(period), literal(form)));
    }

    // The eight parameter columns of a sub-report, in the order the insert below writes them.
    // Fields left default are null and are stored as SQL null.
    struct Params
    {
        QString irb, lastne, vrsta, valuta, trg, blago, sa, ecai;
    };

    void subReport(const QString &day, int kind, int number, const QString &type, int parent,
                   const Params &p = {}, const QString &reference = {})
    {
        // Without a reference, the number zero-padded to five digits is used, e.g. 17 becomes
        // "00017". An empty but non-null reference is kept as it is.
        const QString ref = reference.isNull()
                                ? QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'))
                                : reference;
        // Each single-argument arg replaces the lowest placeholder still present. So the three
        // leading calls take %1 to %3, the nine-string call fills %4 to %12, and then parent and
        // ecai take %13 and %14; reordering the calls would shift the columns.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG VALUES (%1, %2, %3, null, %4, null, null, %5, "
                               "%6, %7, %8, %9, %10, %11, %12, %13, %14)")
                    .arg(literal(day))
                    .arg(kind)
                    .arg(number)
                    .arg(literal(ref), literal(type), literal(p.irb), literal(p.lastne),
                         literal(p.vrsta), literal(p.valuta), literal(p.trg), literal(p.blago),
                         literal(p.sa))
                    .arg(parent)
                    .arg(literal(p.ecai)));
    }

    // A cell: s, d, t are the three value columns (null when not given).
    void cell(const QString &day, int kind, int number, int row, int column, const QString &s,
              const QString &d, const QString &t, int parent = 0)
    {
        // The three value columns follow row and column. The last value is the header's number for
        // a sub-report cell and 0 for a header cell.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES (%1, %2, %3, %4, %5, %6, %7, "
                               "%8, %9)")
                    .arg(literal(day))
                    .arg(kind)
                    .arg(number)
                    .arg(row)
                    .arg(column)
                    .arg(literal(s), literal(d), literal(t))
                    .arg(parent));
    }

    void setCounter(int value)
    {
        // Seeds the file counter for year '09'. The value is the next number the export will use:
        // after setCounter(7) the file is numbered 0007.
        db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '09', '%1', 'D', 0)")
                    .arg(value));
    }

    // The counter as another connection sees it: only what is committed.
    QString committedCounter() const
    {
        // A second session on the same database file only sees what the fixture's session has
        // committed. This tells a committed counter from one still pending in an open transaction.
        db::TOracleSession other;
        other.LogonDatabase = db.path();
        other.LogOn();
        db::TOracleQuery q(other);
        q.SQL() << QStringLiteral("select NZV from NRS_SIF where SSF='StDatoteke' and KRT='09'");
        q.Execute();
        // A missing counter row gives a marker text, so a comparison against a number fails
        // visibly instead of matching an empty value.
        return q.Eof() ? QStringLiteral("(ni vrstice)") : q.FieldText(QStringLiteral("NZV"));
    }

    // Only regular files are listed, sorted by name, so the lists the tests expect are written in
    // name order.
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
    QString outPath(const QString &name) const { return QDir(out.path()).filePath(name); }

    // The session is not left inside a transaction: a write block can begin.
    bool sessionFree()
    {
        // Opening a write block on a session still inside a transaction throws. A clean begin is
        // rolled back at once so the probe leaves nothing behind.
        try {
            db.session().BeginReadWrite();
            db.session().Rollback();
            return true;
        } catch (const Exception &) {
            return false;
        }
    }

    void openCells(int kind, int number)
    {
        // Closing first makes the new bind values take effect and picks up cells inserted since
        // the last open.
        cells->Close();
        cells->BindValue(QStringLiteral("POROCILO"), kind);
        cells->BindValue(QStringLiteral("ID_POROCILA"), number);
        cells->Open();
    }

    // The fixture's cell set is passed as the one the tab holds. Some branches reopen it or leave
    // it on another row, which later checks inspect.
    ExportOutcome run(const NumericExportInput &input) { return exporter.run(input, *cells); }

    test::TestDatabase db;
    QTemporaryDir out;
    std::unique_ptr<db::TOracleDataSet> cells;
    NumericExport exporter;
};

NumericExportInput input(const QString &group, int kind, const QString &reference,
                         const QString &period = QStringLiteral("Q-Četrtletno"),
                         const QString &form = {})
{
    // matSteZav is left empty, so the export falls back to the code-list registration number
    // 1234567 unless a test sets it. The report date matches kDay.
    NumericExportInput in;
    in.porNZV = group;
    in.groupCode = kind;
    in.swift = QStringLiteral("BPDXSI2XXXX");
    in.reference = reference;
    in.reportDate = QDate(2008, 12, 31);
    in.periodText = period;
    in.formText = form;
    return in;
}

// Report day in the day.month.year text the tables store; it must equal the reportDate of input
// for the export to find the seeded rows.
const QString kDay = QStringLiteral("31.12.2008");

// A liquidity report LIK00044 with one number cell, its cell set open as the tab holds it.
NumericExportInput seedLikvidnost(Fixture &f)
{
    // Kind 3 and number 44 make the reference LIK00044 used by the error messages below. Its
    // single number cell sits at row 1, column 1.
    f.header(kDay, 3, 44, QStringLiteral("LIK00044"), QStringLiteral("M"));
    f.cell(kDay, 3, 44, 1, 1, QStringLiteral("10"), {}, {});
    f.openCells(3, 44);
    return input(QStringLiteral("LIK"), 3, QStringLiteral("LIK00044"), QStringLiteral("M-Mesečno"));
}

// Makes the seeded liquidity report invalid for the schema: a cell of a column whose kind the
// document does not know has no value element.
void spoilLikvidnost(Fixture &f)
{
    // Column 7 gets a kind the document does not know. Its cell holds only a text value, so the
    // written document lacks a value element and fails validation, which gives a .bad file.
    f.db.exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (3, 7, 'Neznano', 'Neznano')"));
    f.cell(kDay, 3, 44, 2, 7, {}, {}, QStringLiteral("x"));
    f.openCells(3, 44);
}

} // namespace

class TstNumericExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test builds its own Fixture, so no database, folder or counter state carries over
    // between tests or data rows.
    void documentPerBranch_data();
    void documentPerBranch();
    void counterAcrossExports();
    void takenNumbersAreSkipped_data();
    void takenNumbersAreSkipped();
    void registrationNumber_data();
    void registrationNumber();
    void fileName_data();
    void fileName();
    void refusedFileNamePart_data();
    void refusedFileNamePart();
    void stopsWithoutFile_data();
    void stopsWithoutFile();
    void unwritableFolder();
    void cellValues_data();
    void cellValues();
};

void TstNumericExport::documentPerBranch_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expectedFile");

    // The group text picks the branch. "Cap" differs from "CAP" only in case and, like a null
    // group, yields the empty document, so the match is case-sensitive.
    QTest::newRow("CAP") << QStringLiteral("CAP") << QStringLiteral("izvoz_ca.xml");
    QTest::newRow("IZP") << QStringLiteral("IZP") << QStringLiteral("izvoz_izpostavljenost.xml");
    QTest::newRow("LIK") << QStringLiteral("LIK") << QStringLiteral("izvoz_likvidnost.xml");
    QTest::newRow("NAL without cells")
        << QStringLiteral("NAL") << QStringLiteral("izvoz_nalozbe.xml");
    QTest::newRow("PREKLICI") << QStringLiteral("PREKLICI") << QStringLiteral("izvoz_preklici.xml");
    QTest::newRow("unknown group") << QStringLiteral("Cap") << QStringLiteral("izvoz_prazen.xml");
    QTest::newRow("no group") << QString() << QStringLiteral("izvoz_prazen.xml");
}

void TstNumericExport::documentPerBranch()
{
    QFETCH(QString, group);
    QFETCH(QString, expectedFile);

    // A fresh fixture has no counter row, so every branch writes number 0001.
    Fixture f;
    NumericExportInput in;
    if (group == QLatin1String("CAP")) {
        f.header(kDay, 1, 42, QStringLiteral("CAP00042"), QStringLiteral("Q"),
                 QStringLiteral("POS"));
        // The stored decimal comma and the text with &, < and quotes test the conversion and the
        // escaping that the golden file expects.
        f.cell(kDay, 1, 42, 1, 1, QStringLiteral("1234,5"), {}, {});
        f.cell(kDay, 1, 42, 1, 2, {}, {}, QStringLiteral("Dolg & <obresti> \"Žiro\""));
        f.cell(kDay, 1, 42, 1, 3, {}, QStringLiteral("31.12.2008"), {});
        f.cell(kDay, 1, 42, 2, 4, QStringLiteral("-2,5"), {}, {});
        f.cell(kDay, 1, 42, 9, 1, QStringLiteral("5"), {}, {}); // row 9 is not defined: left out
        // Sub-reports of this header on its day, in the order they were stored.
        f.subReport(kDay, 11, 17, QStringLiteral("CRSA"), 42,
                    {QStringLiteral("3"), QStringLiteral("D"), QStringLiteral("T"),
                     QStringLiteral("EUR"), QStringLiteral("xetr"), QStringLiteral("Žito"),
                     QStringLiteral("12"), QStringLiteral("Moody's")});
        // Sub-report cells carry the header's number 42 as their parent. Six decimals are stored
        // here, and the document carries the value rounded to five.
        f.cell(kDay, 11, 17, 1, 1, QStringLiteral("0,123456"), {}, {}, 42);
        f.cell(kDay, 11, 17, 3, 3, {}, QStringLiteral("01.02.2009"), {}, 42);
        f.subReport(kDay, 12, 18, QStringLiteral("CRSECSA"), 42,
                    {{}, {}, {}, QStringLiteral("USD"), {}, {}, {}, QStringLiteral("S&P")});
        f.cell(kDay, 12, 18, 4, 2, {}, {}, QStringLiteral("opomba"), 42);
        // Rows 19, 20 and 21 cover an empty sub-report and two sub-reports that the header must
        // not pick up: one under another parent, one on another day.
        f.subReport(kDay, 13, 19, QStringLiteral("CRSECIRB"), 42); // no parameters, no cells
        // Not this report's: another header's sub-report, one of another day.
        f.subReport(kDay, 11, 20, QStringLiteral("CRSA"), 43);
        f.subReport(QStringLiteral("30.12.2008"), 11, 21, QStringLiteral("CRSA"), 42);
        // The capital adequacy branch opens the cell set itself when it is closed.
        in = input(group, 1, QStringLiteral("CAP00042"), QStringLiteral("Q-Četrtletno"),
                   QStringLiteral("POS-Posamično poročilo"));
    } else if (group == QLatin1String("IZP")) {
        f.header(kDay, 2, 43, QStringLiteral("IZP00043"), QStringLiteral("M"),
                 QStringLiteral("KONSOL"));
        // The exposure branch reads the cell set as opened below by openCells, unlike the capital
        // adequacy branch, which opens it itself when it is closed.
        f.cell(kDay, 2, 43, 1, 4, QStringLiteral("3"), {}, {});
        // Exposure sub-report kinds go out as stored; their parameters are not read.
        f.subReport(kDay, 21, 22, QStringLiteral("VELIKE_IZP_2"), 43,
                    {{}, {}, {}, QStringLiteral("EUR"), {}, {}, {}, {}});
        f.cell(kDay, 21, 22, 2, 1, QStringLiteral("150000"), {}, {}, 43);
        f.cell(kDay, 21, 22, 2, 2, {}, {}, QStringLiteral("Banka d.d."), 43);
        f.subReport(kDay, 22, 23, QStringLiteral("SKUPINEOSEB"), 43);
        f.openCells(2, 43);
        in = input(group, 2, QStringLiteral("IZP00043"), QStringLiteral("M-Mesečno"),
                   QStringLiteral("KONSOL-Konsolidirano poročilo"));
    } else if (group == QLatin1String("LIK")) {
        f.header(kDay, 3, 44, QStringLiteral("LIK00044"), QStringLiteral("M"));
        f.cell(kDay, 3, 44, 2, 1, QStringLiteral("7,000"), {}, {});
        f.cell(kDay, 3, 44, 1, 3, {}, QStringLiteral("02.01.2009"), {});
        f.subReport(kDay, 11, 24, QStringLiteral("CRSA"), 44); // never read for liquidity
        f.openCells(3, 44);
        in = input(group, 3, QStringLiteral("LIK00044"), QStringLiteral("M-Mesečno"));
    } else if (group == QLatin1String("NAL")) {
        f.header(kDay, 4, 45, QStringLiteral("NAL00045"), QStringLiteral("L"));
        // A header with no cells tests that the branch writes its document without cell elements.
        f.openCells(4, 45);
        in = input(group, 4, QStringLiteral("NAL00045"), QStringLiteral("L-Letno"));
    } else if (group == QLatin1String("PREKLICI")) {
        in = input(group, 5, QStringLiteral("CAP00041"));
    } else {
        in = input(group, 0, QStringLiteral("XYZ00001"));
    }

    // The PREKLICI and unknown-group rows seed no rows, so their documents come from the input
    // values alone.
    const ExportOutcome outcome = f.run(in);

    const QByteArray expected = readFile(QStringLiteral(VARDEL_TEST_DATA "/") + expectedFile);
    QVERIFY(!expected.isEmpty());
    // The golden file is validated on its own first, so a golden file that does not fit the schema
    // is reported as such rather than as a text mismatch.
    const xml::ValidationResult schema = xml::SchemaValidator(schemaFolder()).validate(expected);
    QVERIFY2(schema.ok, qPrintable(schema.errors.join(QLatin1Char('\n'))));
    QVERIFY2(outcome.valid, qPrintable(outcome.errors.join(QLatin1Char('\n'))));
    // The name is the prefix, the registration number, the counter padded to four digits and the
    // year; with no counter row, that gives 0001 and 09.
    QCOMPARE(outcome.path, f.outPath(QStringLiteral("KALIN01_1234567_0001_09.xml")));
    QCOMPARE(f.files(), QStringList{QStringLiteral("KALIN01_1234567_0001_09.xml")});
    const QByteArray written = readFile(outcome.path);
    // Both sides are compared as text, so a failure shows the differing document contents rather
    // than bytes.
    QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(expected));

    if (group == QLatin1String("CAP") || group == QLatin1String("LIK")) {
        // The cell set is left open on its last row, its grid following again.
        QVERIFY(f.cells->Active());
        // A RecNo equal to RecordCount means the set stands on its last row after the export
        // walked it.
        QCOMPARE(f.cells->RecNo(), f.cells->RecordCount());
        QVERIFY(!f.cells->ControlsDisabled());
    }
}

void TstNumericExport::counterAcrossExports()
{
    Fixture f;
    NumericExportInput in = seedLikvidnost(f);
    const QString xml1 = QStringLiteral("KALIN01_1234567_0001_09.xml");
    const QString xml2 = QStringLiteral("KALIN01_1234567_0002_09.xml");
    const QString bad2 = QStringLiteral("KALIN01_1234567_0002_09.bad");
    const QString xml3 = QStringLiteral("KALIN01_1234567_0003_09.xml");

    // The first export of the year creates the counter row, writes number 0001 and counts it
    // at once, before any notice is shown.
    ExportOutcome outcome = f.run(in);
    QVERIFY(outcome.valid);
    QCOMPARE(outcome.counter, 1);
    // The export returns number 1, while the committed row already holds 2, the next number. The
    // row was committed before run returned.
    QCOMPARE(f.committedCounter(), QStringLiteral("2"));
    QCOMPARE(f.files(), QStringList{xml1});
    QVERIFY(f.sessionFree());

    // An invalid document is kept as ".bad"; the counter stays and the session is free.
    spoilLikvidnost(f);
    // The second export takes number 0002. The document is invalid, so it is written as .bad and
    // the committed counter stays 2, leaving 0002 free for a valid export.
    outcome = f.run(in);
    QVERIFY(!outcome.valid);
    QVERIFY(!outcome.errors.isEmpty());
    QCOMPARE(outcome.path, f.outPath(bad2));
    QCOMPARE(f.files(), (QStringList{xml1, bad2}));
    QCOMPARE(f.committedCounter(), QStringLiteral("2"));
    QVERIFY(f.sessionFree());

    // Invalid again: the older ".bad" of that number is replaced by this document.
    QFile oldBad(f.outPath(bad2));
    QVERIFY(oldBad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oldBad.write("stara slaba datoteka");
    oldBad.close();
    outcome = f.run(in);
    QVERIFY(!outcome.valid);
    QCOMPARE(f.files(), (QStringList{xml1, bad2}));
    // Column 7's element in the file shows that the new invalid document overwrote the old .bad
    // content instead of being skipped.
    QVERIFY(readFile(f.outPath(bad2)).contains("<StolpecPostavke>7</StolpecPostavke>"));

    // Repaired, the next export takes the number again; the ".bad" stays beside it.
    f.db.exec(QStringLiteral("DELETE FROM NRS_DOG_DETAILS WHERE IDSTOLPCA=7"));
    f.openCells(3, 44);
    outcome = f.run(in);
    QVERIFY(outcome.valid);
    QCOMPARE(outcome.path, f.outPath(xml2));
    QCOMPARE(f.committedCounter(), QStringLiteral("3"));
    // Files sort by name, so 0002_09.bad comes before 0002_09.xml. The old .bad is not removed
    // once a valid file takes its number.
    QCOMPARE(f.files(), (QStringList{xml1, bad2, xml2}));
    QVERIFY(f.sessionFree());
    // No number is written twice: the next one is 0003.
    outcome = f.run(in);
    // The counter advances by one per valid file: after 0003 the committed value is 4.
    QCOMPARE(outcome.path, f.outPath(xml3));
    QCOMPARE(f.committedCounter(), QStringLiteral("4"));
}

void TstNumericExport::takenNumbersAreSkipped_data()
{
    QTest::addColumn<QStringList>("present"); // files in the folder before the export
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("counter"); // committed afterwards

    // A crash after the file took its name and before the counter was committed leaves
    // exactly this: the file of the counter's number. It is another filing; never replaced.
    QTest::newRow("file of the counter's number")
        << QStringList{"KALIN01_1234567_0007_09.xml"} << true << "KALIN01_1234567_0008_09.xml"
        << "9";
    QTest::newRow("several in a row")
        << QStringList{"KALIN01_1234567_0007_09.xml", "KALIN01_1234567_0008_09.xml"} << true
        << "KALIN01_1234567_0009_09.xml"
        << "10";
    // An .xml file with the same number and year holds that number even under another prefix or
    // registration number.
    QTest::newRow("an annex export holds the number")
        << QStringList{"PRILO01_1234567_0007_09.xml"} << true << "KALIN01_1234567_0008_09.xml"
        << "9";
    QTest::newRow("another registration number holds it")
        << QStringList{"KALIN01_7654321_0007_09.xml"} << true << "KALIN01_1234567_0008_09.xml"
        << "9";
    // A .bad file or an .xml of another year does not hold a number, so the counter's own 0007 is
    // written and the counter moves to 8.
    QTest::newRow("a .bad does not hold a number")
        << QStringList{"KALIN01_1234567_0007_09.bad"} << true << "KALIN01_1234567_0007_09.xml"
        << "8";
    QTest::newRow("another year does not")
        << QStringList{"KALIN01_1234567_0007_10.xml"} << true << "KALIN01_1234567_0007_09.xml"
        << "8";
    // An invalid export still passes the taken 0007 and writes 0008.bad, but the committed counter
    // stays at 7.
    QTest::newRow("an invalid document skips too, the counter stays")
        << QStringList{"KALIN01_1234567_0007_09.xml"} << false << "KALIN01_1234567_0008_09.bad"
        << "7";
}

void TstNumericExport::takenNumbersAreSkipped()
{
    QFETCH(QStringList, present);
    QFETCH(bool, valid);
    QFETCH(QString, written);
    QFETCH(QString, counter);

    Fixture f;
    NumericExportInput in = seedLikvidnost(f);
    if (!valid)
        spoilLikvidnost(f);
    // Counter 7 is seeded before the files are placed. Each placed file gets known content, so the
    // check after the export can show it was left untouched.
    f.db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '09', '7', 'D', 0)"));
    for (const QString &name : present) {
        QFile file(f.outPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("druga datoteka");
    }
    const ExportOutcome outcome = f.run(in);
    QCOMPARE(outcome.valid, valid);
    QCOMPARE(outcome.path, f.outPath(written));
    for (const QString &name : present)
        QCOMPARE(readFile(f.outPath(name)), QByteArray("druga datoteka"));
    QCOMPARE(f.committedCounter(), counter);
    QVERIFY(f.sessionFree());
}

void TstNumericExport::registrationNumber_data()
{
    QTest::addColumn<QString>("sessionValue");
    QTest::addColumn<QString>("codeListValue");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("fileName");

    // The session value wins over the code list. The document attribute keeps at most seven
    // characters and drops a leading zero, while the file name keeps the value whole: 123456789
    // becomes 1234567 in the attribute, and 0123456 becomes 123456.
    QTest::newRow("session value first")
        << QStringLiteral("123") << QStringLiteral("1234567") << QStringLiteral("123")
        << QStringLiteral("KALIN01_123_0007_09.xml");
    QTest::newRow("code list when empty")
        << QString() << QStringLiteral("7654321") << QStringLiteral("7654321")
        << QStringLiteral("KALIN01_7654321_0007_09.xml");
    QTest::newRow("longer: cut in the document, whole in the name")
        << QString() << QStringLiteral("123456789") << QStringLiteral("1234567")
        << QStringLiteral("KALIN01_123456789_0007_09.xml");
    QTest::newRow("leading zero") << QStringLiteral("0123456") << QString()
                                  << QStringLiteral("123456")
                                  << QStringLiteral("KALIN01_0123456_0007_09.xml");
}

void TstNumericExport::registrationNumber()
{
    QFETCH(QString, sessionValue);
    QFETCH(QString, codeListValue);
    QFETCH(QString, attribute);
    QFETCH(QString, fileName);

    Fixture f;
    f.setCounter(7);
    // A null codeListValue becomes SQL null through literal, which tests the session value with no
    // code-list value behind it.
    f.db.exec(QStringLiteral("UPDATE NRS_SIF SET NZV=%1 WHERE SSF='MatSteZav'")
                  .arg(literal(codeListValue)));
    NumericExportInput in = seedLikvidnost(f);
    in.matSteZav = sessionValue;
    const ExportOutcome outcome = f.run(in);
    QVERIFY(outcome.valid);
    QCOMPARE(f.files(), QStringList{fileName});
    // The attribute is matched as a raw substring of the written UTF-8 bytes, quotes included.
    QVERIFY(
        readFile(outcome.path)
            .contains(QStringLiteral("MaticnaStevilkaZavezanca=\"%1\"").arg(attribute).toUtf8()));
}

void TstNumericExport::fileName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    const QString numeric = QLatin1String(kNumericFilePrefix);
    QTest::newRow("four digits") << numeric << qint64(7) << QStringLiteral(".xml")
                                 << QStringLiteral("KALIN01_123_0007_09.xml");
    // Counters with more than four digits are written in full, not cut, e.g. 12345.
    QTest::newRow("more digits") << numeric << qint64(12345) << QStringLiteral(".xml")
                                 << QStringLiteral("KALIN01_123_12345_09.xml");
    QTest::newRow("invalid") << numeric << qint64(7) << QStringLiteral(".bad")
                             << QStringLiteral("KALIN01_123_0007_09.bad");
    QTest::newRow("annex") << QString::fromLatin1(kAnnexFilePrefix) << qint64(7)
                           << QStringLiteral(".xml") << QStringLiteral("PRILO01_123_0007_09.xml");
    // The minus sign goes in front of the padded digits, so -3 becomes "-0003".
    QTest::newRow("negative counter") << numeric << qint64(-3) << QStringLiteral(".xml")
                                      << QStringLiteral("KALIN01_123_-0003_09.xml");
}

void TstNumericExport::fileName()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, counter);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // exportFileName is called directly with registration "123" and the test year, without a
    // database.
    QCOMPARE(exportFileName(prefix, QStringLiteral("123"), counter, kYear, extension), expected);
}

void TstNumericExport::refusedFileNamePart_data()
{
    QTest::addColumn<QString>("registration");
    // Each value holds a path separator, "..", a control character or a colon, none of which may
    // end up in a file name.
    QTest::newRow("slash") << QStringLiteral("1234567/../../etc/x");
    QTest::newRow("backslash") << QStringLiteral("1234567\\x");
    QTest::newRow("dots") << QStringLiteral("1234567..");
    QTest::newRow("control character") << QStringLiteral("1234567\nx");
    QTest::newRow("colon") << QStringLiteral("1234567:x");
}

// A registration number that passes its seven-digit check but cannot be part of a file name
// stops the export before anything is written.
void TstNumericExport::refusedFileNamePart()
{
    QFETCH(QString, registration);
    // The check throws on its own, and the export below must stop on the same value before it
    // writes anything.
    QVERIFY_THROWS_EXCEPTION(Exception, checkFileNamePart(registration));

    Fixture f;
    f.setCounter(7);
    NumericExportInput in = seedLikvidnost(f);
    in.matSteZav = registration;
    try {
        f.run(in);
        QFAIL("the export went on");
    } catch (const Exception &e) {
        // The message must name the refused value, so the user can see which registration number
        // stopped the export.
        QVERIFY2(e.message().contains(registration), qPrintable(e.message()));
    }
    QCOMPARE(f.files(), QStringList());
    // The counter stays at the seeded 7, so a refused name spends no number.
    QCOMPARE(f.committedCounter(), QStringLiteral("7"));
}

void TstNumericExport::stopsWithoutFile_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");

    // Messages are matched by containment, so some rows give only a tail. The "\r\n" inside the
    // quoted field names is part of the expected text.
    QTest::newRow("header reference")
        << QStringLiteral("reference")
        << QStringLiteral(
               "Napaka: Za polje 'CAReferencnaStevilkaPorocila\r\n' podatek 'CA100042' ni formata "
               "3(a)5(n)!");
    QTest::newRow("period")
        << QStringLiteral("period")
        << QStringLiteral("Napaka: Za polje 'ObdobjePorocila\r\n' podatek '1' ni formata 1(a)!");
    QTest::newRow("capital adequacy sub-report type")
        << QStringLiteral("type")
        << QStringLiteral("Napaka: Za polje 'TipPorocila\r\n' podatek 'CR_SA2' ni formata 14(a)!");
    // A sub-report stored with an empty reference fails when that reference is read as an integer,
    // and the export stops before writing.
    QTest::newRow("empty sub-report reference")
        << QStringLiteral("subreference") << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("registration with a letter")
        << QStringLiteral("registration")
        << QStringLiteral(
               "Napaka: Za polje 'MaticnaStevilkaZavezanca\r\n' podatek '12a4567' ni formata "
               "7(n)!");
    // Column 4 takes a number, but the cell holds only a text value. Its empty number column fails
    // the conversion and is reported with the report, the row and the column.
    QTest::newRow("empty number cell")
        << QStringLiteral("number")
        << QStringLiteral(
               "Napaka! Celica poročila LIK00044 (vrstica 1 'Kapital', stolpec 4 'Delež'): "
               "'' is not a valid floating point value");
    QTest::newRow("unreadable date cell")
        << QStringLiteral("date")
        << QStringLiteral("Napaka! Celica poročila LIK00044 (vrstica 1 'Kapital', stolpec 3 "
                          "'Datum'): '31.02.2008' is not a valid date");
    // The cell's number is stored in the number column of a date column; the empty date value is
    // what fails.
    QTest::newRow("empty date cell")
        << QStringLiteral("emptydate")
        << QStringLiteral("(vrstica 2 'Kapitalske zahteve', "
                          "stolpec 3 'Datum'): '' is not a valid date");
    QTest::newRow("empty FORMAT")
        << QStringLiteral("format")
        << QStringLiteral("Napaka! Celica poročila LIK00044 (vrstica 1 "
                          "'Kapital', stolpec 8 'Brez vrste'): stolpec nima določene vrste "
                          "vrednosti (FORMAT je prazen).");
    QTest::newRow("negative row")
        << QStringLiteral("row")
        << QStringLiteral("Napaka! Celica poročila LIK00044 (vrstica -1 "
                          "'Negativna', stolpec 1 'Znesek'): številka vrstice ne sme biti "
                          "negativna.");
    QTest::newRow("negative column")
        << QStringLiteral("column")
        << QStringLiteral("(vrstica 1 'Kapital', stolpec -2 'Negativen'): številka stolpca "
                          "ne sme biti negativna.");
    // Characters an XML document cannot carry are named with the cell, not with a line of the
    // document.
    QTest::newRow("control character in a text cell")
        << QStringLiteral("control")
        << QStringLiteral("Napaka! Celica poročila LIK00044 (vrstica 1 'Kapital', stolpec 2 "
                          "'Opis'): besedilo vsebuje znak U+0001, ki ga dokument XML ne dovoli.");
    QTest::newRow("U+FFFF in a text cell")
        << QStringLiteral("noncharacter")
        << QStringLiteral("stolpec 2 'Opis'): besedilo vsebuje znak U+FFFF");
    QTest::newRow("control character in the firm's identifier")
        << QStringLiteral("swift")
        << QStringLiteral("Napaka! Polje 'OznakaZavezanca' vsebuje znak U+001B, ki ga dokument "
                          "XML ne dovoli.");
    // With the cell set left closed, the liquidity branch stops with the data set's own error
    // instead of opening it.
    QTest::newRow("cell set not open")
        << QStringLiteral("closed")
        << QStringLiteral("odsPorocilo_Details: Cannot perform this operation on a closed "
                          "dataset");
}

// A failed check or conversion stops the export: no file, the counter as it was, and no
// transaction left open.
void TstNumericExport::stopsWithoutFile()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);

    Fixture f;
    f.setCounter(7);
    NumericExportInput in = seedLikvidnost(f);
    // These three problems need a capital adequacy header with a valid sub-report. Its cell set is
    // closed so the branch opens it itself.
    if (problem == QLatin1String("reference") || problem == QLatin1String("type") ||
        problem == QLatin1String("subreference")) {
        f.header(kDay, 1, 42, QStringLiteral("CAP00042"), QStringLiteral("Q"),
                 QStringLiteral("POS"));
        f.subReport(kDay, 11, 17, QStringLiteral("CRSA"), 42);
        if (problem == QLatin1String("type"))
            f.subReport(kDay, 11, 18, QStringLiteral("CR_SA2"), 42);
        if (problem == QLatin1String("subreference"))
            f.subReport(kDay, 11, 18, QStringLiteral("CRSA"), 42, {}, QString(""));
        f.cells->Close();
        in = input(QStringLiteral("CAP"), 1,
                   problem == QLatin1String("reference") ? QStringLiteral("CA100042")
                                                         : QStringLiteral("CAP00042"),
                   QStringLiteral("Q"), QStringLiteral("POS"));
    } else if (problem == QLatin1String("period")) {
        // The period text "1-Prvo" reaches the check as '1', the part before the dash, and fails
        // the period's format.
        in.periodText = QStringLiteral("1-Prvo");
    } else if (problem == QLatin1String("registration")) {
        in.matSteZav = QStringLiteral("12a4567");
    } else if (problem == QLatin1String("number")) {
        f.cell(kDay, 3, 44, 1, 4, {}, {}, QStringLiteral("vnešeno kot besedilo"));
    } else if (problem == QLatin1String("date")) {
        f.cell(kDay, 3, 44, 1, 3, {}, QStringLiteral("31.02.2008"), {});
    } else if (problem == QLatin1String("emptydate")) {
        f.cell(kDay, 3, 44, 2, 3, QStringLiteral("5"), {}, {});
    } else if (problem == QLatin1String("format")) {
        // A column defined with a null FORMAT makes the export stop on any cell in that column.
        f.db.exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (3, 8, 'Brez vrste', null)"));
        f.cell(kDay, 3, 44, 1, 8, {}, {}, QStringLiteral("x"));
    } else if (problem == QLatin1String("row")) {
        // The row and the column need definitions with names so the messages can quote them beside
        // the negative numbers.
        f.db.exec(QStringLiteral("INSERT INTO NRS_VRSTICE VALUES (3, -1, 'Negativna')"));
        f.cell(kDay, 3, 44, -1, 1, QStringLiteral("1"), {}, {});
    } else if (problem == QLatin1String("column")) {
        f.db.exec(QStringLiteral(
            "INSERT INTO NRS_STOLPCI VALUES (3, -2, 'Negativen', 'TekstnaVrednost')"));
        f.cell(kDay, 3, 44, 1, -2, {}, {}, QStringLiteral("x"));
    } else if (problem == QLatin1String("closed")) {
        f.cells->Close();
    } else if (problem == QLatin1String("control")) {
        f.cell(kDay, 3, 44, 1, 2, {}, {}, QStringLiteral("a\u0001b"));
    } else if (problem == QLatin1String("noncharacter")) {
        f.cell(kDay, 3, 44, 1, 2, {}, {}, QStringLiteral("a\uffffb"));
    } else if (problem == QLatin1String("swift")) {
        in.swift = QStringLiteral("BPD\u001bSI2");
    }
    // Sets closed on purpose, for the capital adequacy and closed-set cases, stay closed.
    if (f.cells->Active())
        f.openCells(3, 44); // re-read with the added cell

    try {
        f.run(in);
        QFAIL("the export went on");
    } catch (const Exception &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // After every failure no file exists, the counter still reads 7 and no transaction is left
    // open. The grid controls are enabled again.
    QCOMPARE(f.files(), QStringList());
    QCOMPARE(f.committedCounter(), QStringLiteral("7"));
    QVERIFY(f.sessionFree());
    QVERIFY(!f.cells->ControlsDisabled());
}

// A folder that cannot be written (its parent is a regular file, which even root cannot
// create a folder in): the error is passed on after a rollback, nothing is left behind.
void TstNumericExport::unwritableFolder()
{
    // A Fixture cannot be used here because the exporter's folder must lie under a regular file.
    test::TestDatabase db;
    QTemporaryDir parent;
    QFile blocker(parent.filePath(QStringLiteral("datoteka")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This path cannot be created, since its parent "datoteka" is a file.
    const QString folder = parent.filePath(QStringLiteral("datoteka/izvoz"));

    db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '09', '7', 'D', 0)"));
    db.exec(QStringLiteral("INSERT INTO NRS_DOG VALUES ('31.12.2008', 4, 45, 'BPDXSI2XXXX', "
                           "'NAL00045', 'L', null, null, null, null, null, null, null, null, "
                           "null, 0, null)"));
    auto cells = createPorociloDetails(db.session());
    cells->BindValue(QStringLiteral("POROCILO"), 4);
    cells->BindValue(QStringLiteral("ID_POROCILA"), 45);
    cells->Open();
    NumericExport exporter(db.session(), folder, schemaFolder(), [] { return kNow; });
    try {
        exporter.run(input(QStringLiteral("NAL"), 4, QStringLiteral("NAL00045")), *cells);
        QFAIL("the export went on");
    } catch (const Exception &e) {
        // The error names the file the export was about to write, numbered with the seeded counter
        // 7.
        QVERIFY2(e.message().contains(QStringLiteral("KALIN01_1234567_0007_09.xml")),
                 qPrintable(e.message()));
    }
    // Hidden entries are listed too, so a leftover temporary file would fail the check.
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("datoteka")});
    // The counter is read on the same session; after the rollback it still holds 7.
    QCOMPARE(db.scalar(QStringLiteral("select NZV from NRS_SIF where SSF='StDatoteke'")),
             QStringLiteral("7"));
    // Rolled back: the next write block can declare its transaction.
    db.session().BeginReadWrite();
    db.session().Rollback();
}

void TstNumericExport::cellValues_data()
{
    QTest::addColumn<int>("column"); // 1 number, 2 text, 3 day
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    // Numbers are written with a decimal point, rounded to at most five decimals and without
    // trailing zeros. For example 0,123456 becomes 0.12346 and 1234,5 becomes 1234.5.
    QTest::newRow("decimal comma")
        << 1 << QStringLiteral("1234,5")
        << QStringLiteral("<StevilcnaVrednost>1234.5</StevilcnaVrednost>");
    QTest::newRow("five decimals")
        << 1 << QStringLiteral("0,123456")
        << QStringLiteral("<StevilcnaVrednost>0.12346</StevilcnaVrednost>");
    QTest::newRow("negative") << 1 << QStringLiteral("-2,5")
                              << QStringLiteral("<StevilcnaVrednost>-2.5</StevilcnaVrednost>");
    QTest::newRow("whole") << 1 << QStringLiteral("3")
                           << QStringLiteral("<StevilcnaVrednost>3</StevilcnaVrednost>");
    QTest::newRow("large") << 1 << QStringLiteral("123456789012,25")
                           << QStringLiteral(
                                  "<StevilcnaVrednost>123456789012.25</StevilcnaVrednost>");
    QTest::newRow("day") << 3 << QStringLiteral("31.12.2008")
                         << QStringLiteral("<DatumVrednost>2008-12-31</DatumVrednost>");
    // Days are written year-month-day with two-digit parts, so 5.3.2009 becomes 2009-03-05.
    QTest::newRow("day with one-digit parts")
        << 3 << QStringLiteral("5.3.2009")
        << QStringLiteral("<DatumVrednost>2009-03-05</DatumVrednost>");
    // Text is written as stored, decimal comma included, with &, < and > escaped.
    QTest::newRow("text as stored")
        << 2 << QStringLiteral("1,5 & <več>")
        << QStringLiteral("<TekstnaVrednost>1,5 &amp; &lt;več&gt;</TekstnaVrednost>");
}

void TstNumericExport::cellValues()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QString, written);

    Fixture f;
    f.header(kDay, 3, 46, QStringLiteral("LIK00046"), QStringLiteral("M"));
    // The stored value goes into the value column that matches the column's kind; the other two
    // stay null.
    f.cell(kDay, 3, 46, 1, column, column == 1 ? stored : QString(),
           column == 3 ? stored : QString(), column == 2 ? stored : QString());
    f.openCells(3, 46);
    const ExportOutcome outcome =
        f.run(input(QStringLiteral("LIK"), 3, QStringLiteral("LIK00046"), QStringLiteral("M")));
    QVERIFY2(outcome.valid, qPrintable(outcome.errors.join(QLatin1Char('\n'))));
    const QString text = QString::fromUtf8(readFile(outcome.path));
    QVERIFY2(text.contains(written), qPrintable(text));
}

// The main function without widgets still creates the application object, which schemaFolder needs
// for its directory.
QTEST_GUILESS_MAIN(TstNumericExport)
#include "tst_numeric_export.moc"
