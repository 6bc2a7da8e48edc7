// The annex export on a seeded database: one document per kind compared with the expected text
// (creation date and time masked) and validated against PRILO01.xsd; every failure of the
// build, with no file and the counter as it was; the text form of the values; the counter
// shared with the numeric export; invalid documents kept as ".bad" with their place named.

#include "annex/annex_catalogue.h"
#include "annex/annex_export.h"
#include "annex_seed.h"
#include "nrs_xml/file_counter.h"
#include "nrs_xml/numeric_export.h"
#include "test_database.h"
#include "test_files.h"
#include "xml/xml_validator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;
using namespace vardel::annex;
using test::AnnexSeed;

namespace {

// The exports of these tests happen at this moment unless they use the clock: year "09".
const QDateTime kNow(QDate(2009, 1, 15), QTime(9, 5, 7));
const QString kYear = QStringLiteral("09");

QString schemaFolder()
{
    return QCoreApplication::applicationDirPath(); // PRILO01.xsd is copied beside the tests
}

// The creation date and time, which change with every run, replaced by a mark.
QString masked(const QByteArray &document)
{
    static const QRegularExpression stamp(QStringLiteral("(Creation(Date|Time))=\"[^\"]*\""));
    return QString::fromUtf8(document).replace(stamp, QStringLiteral("\\1=\"*\""));
}

// A fresh demo database, an empty output folder and the data module.
struct Fixture
{
    explicit Fixture(TdmNnpor::Clock clock = [] { return kNow; })
        : seed(db.session()), dm(db.session(), out.path(), schemaFolder(), std::move(clock))
    {
    }

    QStringList files() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
    QString outPath(const QString &name) const { return QDir(out.path()).filePath(name); }
    QString committedCounter(const QString &yy = kYear) const
    {
        return test::committedFileCounter(db.path(), yy);
    }

    test::TestDatabase db;
    QTemporaryDir out;
    AnnexSeed seed;
    TdmNnpor dm;
};

// A numeric export between annex exports: a cancellation, which needs no stored report.
nrs::ExportOutcome numericExport(Fixture &f)
{
    nrs::NumericExportInput in;
    in.porNZV = QStringLiteral("PREKLICI");
    in.swift = QStringLiteral("BPDXSI2XXXX");
    in.reference = QStringLiteral("CAP00041");
    auto cells = nrs::createPorociloDetails(f.db.session());
    nrs::NumericExport exporter(f.db.session(), f.out.path(), schemaFolder(), [] { return kNow; });
    return exporter.run(in, *cells);
}

} // namespace

class TstAnnexExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentPerKind_data();
    void documentPerKind();
    void stopsWithoutFile_data();
    void stopsWithoutFile();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void dateValue_data();
    void dateValue();
    void counterSharedWithNumericExport();
    void fileNameCarriesTheCodeListNumber();
    void invalidDocumentNamesItsPlace_data();
    void invalidDocumentNamesItsPlace();
    void dataSetsAfterTheBuild();
};

void TstAnnexExport::documentPerKind_data()
{
    QTest::addColumn<QList<int>>("kinds"); // in the order they are entered
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("Posredniško poslovanje") << QList<int>{0} << "prilo_posrednisko.xml";
    QTest::newRow("Poravnalno poslovanje") << QList<int>{1} << "prilo_poravnalno.xml";
    QTest::newRow("Priloga k izkazu poslovnega izida") << QList<int>{2} << "prilo_izkaz.xml";
    QTest::newRow("Priloga k poslovnemu poročilu") << QList<int>{3} << "prilo_poslovno.xml";
    QTest::newRow("Preklic, three lines") << QList<int>{4} << "prilo_preklic.xml";
    // Porocila holds just the settlement report; Preklici follows it.
    QTest::newRow("settlement and cancellations")
        << QList<int>{4, 1} << "prilo_poravnalno_preklic.xml";
    // The document's order of the kinds, whatever the order they were entered in.
    QTest::newRow("every kind, entered backwards") << QList<int>{4, 3, 2, 1, 0} << "prilo_vse.xml";
    QTest::newRow("no kind") << QList<int>{} << "prilo_prazna.xml";
}

// Exported on the clock (the stamps masked), compared with the expected file, which the
// schema accepts as well.
void TstAnnexExport::documentPerKind()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QString, expectedFile);

    Fixture f(TdmNnpor::Clock{}); // the real clock
    const qint64 id = f.seed.annex();
    for (const int kind : kinds)
        f.seed.fullKind(id, kind);
    const AnnexExportOutcome outcome = f.dm.run(id);

    const QByteArray expected = test::readAll(QStringLiteral(VARDEL_TEST_DATA "/") + expectedFile);
    QVERIFY(!expected.isEmpty());
    const xml::ValidationResult schema = xml::SchemaValidator(schemaFolder()).validate(expected);
    QVERIFY2(schema.ok, qPrintable(schema.errors.join(QLatin1Char('\n'))));
    QVERIFY2(outcome.valid, qPrintable(outcome.errors.join(QLatin1Char('\n'))));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString name = QStringLiteral("PRILO01_1234567_0001_%1.xml").arg(yy);
    QCOMPARE(outcome.path, f.outPath(name));
    QCOMPARE(outcome.counter, 1);
    QCOMPARE(f.files(), QStringList{name});
    const QByteArray written = test::readAll(outcome.path);
    QCOMPARE(masked(written), masked(expected));
    // The stamps themselves are today's and now's.
    QVERIFY(written.contains(QStringLiteral("CreationDate=\"%1\"")
                                 .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                                 .toUtf8()));
    QVERIFY(QRegularExpression(QStringLiteral("CreationTime=\"\\d\\d:\\d\\d:\\d\\d\""))
                .match(QString::fromUtf8(written))
                .hasMatch());
    QCOMPARE(f.committedCounter(yy), QStringLiteral("2"));
}

void TstAnnexExport::stopsWithoutFile_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind"); // of the place the failure names (-1: none or the annex)
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("field");

    const auto at = [](const char *kind) {
        return QStringLiteral("\nMesto: vrsta priloge \"%1\"").arg(QString::fromUtf8(kind));
    };
    QTest::newRow("no such annex") << "missing"
                                   << "Napaka! Ne najdem podatkov." << -1 << qint64(0) << "";
    QTest::newRow("a third line") << "thirdLine"
                                  << "Napaka! Število vnešenih postavk poročila mora biti 2 (3)." +
                                         at("Posredniško poslovanje") + "."
                                  << 0 << qint64(0) << "";
    // The count is the highest line number.
    QTest::newRow("line 1 deleted, lines 2 and 3")
        << "secondAndThird"
        << "Napaka! Število vnešenih postavk poročila mora biti 2 (3)." +
               at("Poravnalno poslovanje") + "."
        << 1 << qint64(0) << "";
    QTest::newRow("values without lines")
        << "noLines"
        << "Napaka! Število vnešenih postavk poročila mora biti 2 (0)." +
               at("Priloga k izkazu poslovnega izida") + "."
        << 2 << qint64(0) << "";
    QTest::newRow("line 1 missing, count 2")
        << "onlySecond"
        << "Napaka! Ne najdem podatkov poročila (1)." + at("Priloga k poslovnemu poročilu") +
               ", postavka 1."
        << 3 << qint64(1) << "";
    QTest::newRow("cancellation without lines")
        << "noCancellations"
        << "Napaka! Število vnešenih postavk preklica mora biti najmanj 1 (0)." + at("Preklic") +
               "."
        << 4 << qint64(0) << "";
    QTest::newRow("cancellation lines 1 and 3")
        << "cancellationGap"
        << "Napaka! Ne najdem podatkov preklica (2)." + at("Preklic") + ", postavka 2." << 4
        << qint64(2) << "";
    QTest::newRow("not a date")
        << "notADate"
        << "Napaka! Podatek mora biti pravilen datum (DatumPorocila: konec leta)." +
               at("Posredniško poslovanje") + ", podatek DatumPorocila."
        << 0 << qint64(0) << "DatumPorocila";
    QTest::newRow("a day that does not exist")
        << "noSuchDay"
        << "Napaka! Podatek mora biti pravilen datum (ZacetniDatum: 31.02.2008)." +
               at("Priloga k izkazu poslovnega izida") + ", podatek ZacetniDatum."
        << 2 << qint64(0) << "ZacetniDatum";
    QTest::newRow("a count with a letter")
        << "countLetter"
        << "Napaka: Za polje 'StOBPZ\r\n' podatek '12a' ni formata 7(n)!" +
               at("Priloga k poslovnemu poročilu") + ", postavka 2, podatek StOBPZ."
        << 3 << qint64(2) << "StOBPZ";
    // Seven digits is what the document carries; an eighth is refused rather than cut.
    QTest::newRow("a count of eight digits")
        << "countTooLong"
        << "Napaka! Podatek ima lahko največ 7 števk (StStrankIzvrsevanje: 12345678)." +
               at("Priloga k poslovnemu poročilu") + ", podatek StStrankIzvrsevanje."
        << 3 << qint64(0) << "StStrankIzvrsevanje";
    QTest::newRow("an amount that is not a number")
        << "amount"
        << "'dvesto' is not a valid floating point value" + at("Poravnalno poslovanje") +
               ", postavka 1, podatek TerjatveKDD."
        << 1 << qint64(1) << "TerjatveKDD";
    QTest::newRow("a control character in a text")
        << "control"
        << "Napaka! Podatek vsebuje znak U+0001, ki ga dokument XML ne dovoli "
           "(ReferencnaStevilkaPorocila)." +
               at("Preklic") + ", postavka 3, podatek ReferencnaStevilkaPorocila."
        << 4 << qint64(3) << "ReferencnaStevilkaPorocila";
    QTest::newRow("a registration number of eight digits")
        << "registrationTooLong"
        << "Napaka! Podatek ima lahko največ 7 števk (MaticnaStevilkaZavezanca: 12345678).\n"
           "Mesto: podatek MaticnaStevilkaZavezanca."
        << -1 << qint64(0) << "MaticnaStevilkaZavezanca";
    QTest::newRow("no registration number")
        << "noRegistration"
        << "'' is not a valid integer value\nMesto: podatek MaticnaStevilkaZavezanca." << -1
        << qint64(0) << "MaticnaStevilkaZavezanca";
}

// A failed check or a missing line stops the export: no file, the counter as it was, no
// transaction left open, and the message names the kind, the line and the field.
void TstAnnexExport::stopsWithoutFile()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(qint64, line);
    QFETCH(QString, field);

    Fixture f;
    test::setFileCounter(f.db.session(), kYear, 7);
    AnnexSeed &s = f.seed;
    qint64 id = s.annex(problem == QLatin1String("registrationTooLong") ? QStringLiteral("12345678")
                        : problem == QLatin1String("noRegistration")    ? QString()
                                                                     : QStringLiteral("1234567"));
    // A good kind first: the failing one is not the first the export meets.
    if (kind != 0)
        s.fullKind(id, 0);
    if (problem == QLatin1String("missing")) {
        id = 99;
    } else if (problem == QLatin1String("thirdLine")) {
        s.fullKind(id, 0);
        s.line(id, 0);
    } else if (problem == QLatin1String("secondAndThird")) {
        s.fullKind(id, 1);
        s.line(id, 1);
        s.deleteLine(id, 1, 1);
    } else if (problem == QLatin1String("noLines")) {
        s.kind(id, 2);
    } else if (problem == QLatin1String("onlySecond")) {
        s.fullKind(id, 3);
        s.deleteLine(id, 3, 1); // line 2 stands: the count is 2, line 1 is missing
    } else if (problem == QLatin1String("noCancellations")) {
        s.kind(id, 4);
    } else if (problem == QLatin1String("cancellationGap")) {
        s.fullKind(id, 4);
        s.deleteLine(id, 4, 2);
    } else if (problem == QLatin1String("notADate")) {
        s.fullKind(id, 0);
        s.storeValue(id, 0, QStringLiteral("DatumPorocila"), QStringLiteral("konec leta"));
    } else if (problem == QLatin1String("noSuchDay")) {
        s.fullKind(id, 2);
        s.storeValue(id, 2, QStringLiteral("ZacetniDatum"), QStringLiteral("31.02.2008"));
    } else if (problem == QLatin1String("countLetter")) {
        s.fullKind(id, 3);
        s.storeLineValue(id, 3, 2, QStringLiteral("StOBPZ"), QStringLiteral("12a"));
    } else if (problem == QLatin1String("countTooLong")) {
        s.fullKind(id, 3);
        s.storeValue(id, 3, QStringLiteral("StStrankIzvrsevanje"), QStringLiteral("12345678"));
    } else if (problem == QLatin1String("amount")) {
        s.fullKind(id, 1);
        s.storeLineValue(id, 1, 1, QStringLiteral("TerjatveKDD"), QStringLiteral("dvesto"));
    } else if (problem == QLatin1String("control")) {
        s.fullKind(id, 4);
        s.storeLineValue(id, 4, 3, QStringLiteral("ReferencnaStevilkaPorocila"),
                         QStringLiteral("CAP\u000100042"));
    }

    try {
        f.dm.run(id);
        QFAIL("the export went on");
    } catch (const EAnnexExportError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.place(), (AnnexPlace{kind, line, field}));
    } catch (const Exception &e) {
        QCOMPARE(e.message(), message);
        QVERIFY(field.isEmpty() && kind < 0);
    }
    QCOMPARE(f.files(), QStringList());
    QCOMPARE(f.committedCounter(), QStringLiteral("7"));
    QVERIFY(test::sessionFree(f.db.session()));
    QVERIFY(!f.dm.qDog.Active());
}

void TstAnnexExport::valuesAsWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("line"); // 0: a header value
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written"); // the element as the document holds it; "" left out

    QTest::newRow("amount with the decimal comma") << 1 << qint64(1) << "TerjatveKDD"
                                                   << "1234,56"
                                                   << "<TerjatveKDD>1234.56</TerjatveKDD>";
    QTest::newRow("negative amount") << 2 << qint64(2) << "OdhodkiPP"
                                     << "-2,5"
                                     << "<OdhodkiPP>-2.5</OdhodkiPP>";
    QTest::newRow("whole amount") << 3 << qint64(1) << "VisinaKapitalaEUR"
                                  << "7"
                                  << "<VisinaKapitalaEUR>7</VisinaKapitalaEUR>";
    QTest::newRow("count") << 3 << qint64(1) << "StOBPZ"
                           << "12"
                           << "<StOBPZ>12</StOBPZ>";
    QTest::newRow("count with leading zeros") << 3 << qint64(0) << "StStrankPosredovanje"
                                              << "0012"
                                              << "<StStrankPosredovanje>12</StStrankPosredovanje>";
    QTest::newRow("count of seven digits")
        << 3 << qint64(2) << "StZaposlenihDolocenCas"
        << "9999999"
        << "<StZaposlenihDolocenCas>9999999</StZaposlenihDolocenCas>";
    QTest::newRow("date") << 0 << qint64(0) << "DatumPorocila"
                          << "31.12.2008"
                          << "<DatumPorocila>2008-12-31</DatumPorocila>";
    QTest::newRow("date with a time") << 2 << qint64(0) << "KoncniDatum"
                                      << "1.2.2009 10:15"
                                      << "<KoncniDatum>2009-02-01</KoncniDatum>";
    QTest::newRow("text as stored, escaped") << 1 << qint64(0) << "OznakaZavezanca"
                                             << "A&B<C\""
                                             << "<OznakaZavezanca>A&amp;B&lt;C\"</OznakaZavezanca>";
    // A value stored empty leaves its element out.
    QTest::newRow("empty header value") << 0 << qint64(0) << "ReferencnaStevilkaPorocila"
                                        << ""
                                        << "<PosredniskoPoslovanje>\n      <DatumPorocila>";
    QTest::newRow("empty line value")
        << 1 << qint64(2) << "DatumskaZastavica"
        << ""
        << "<PostavkePorocila>\n        <TerjatveTransBPD>102.5</TerjatveTransBPD>";
    QTest::newRow("empty cancelled reference")
        << 4 << qint64(1) << "ReferencnaStevilkaPorocila"
        << ""
        << "<OznakaZavezanca>BPDXSI2XXXX</OznakaZavezanca>\n      <CancelledFlag>C</CancelledFlag>";
}

void TstAnnexExport::valuesAsWritten()
{
    QFETCH(int, kind);
    QFETCH(qint64, line);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, written);

    Fixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, kind);
    if (line == 0)
        f.seed.storeValue(id, kind, name, stored);
    else
        f.seed.storeLineValue(id, kind, line, name, stored);
    const AnnexExportOutcome outcome = f.dm.run(id);
    QVERIFY2(outcome.valid, qPrintable(outcome.errors.join(QLatin1Char('\n'))));
    const QString document = QString::fromUtf8(test::readAll(outcome.path));
    QVERIFY2(document.contains(written), qPrintable(document));
}

void TstAnnexExport::dateValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("expected"); // the day, or the message

    QTest::newRow("day") << "31.12.2008" << true << "2008-12-31";
    QTest::newRow("one-digit day and month") << "1.2.2009" << true << "2009-02-01";
    QTest::newRow("with a time") << "31.12.2008 23:59:59" << true << "2008-12-31";
    QTest::newRow("empty, required")
        << "" << true << "Napaka! Podatek je obvezen (DatumPorocila: ).";
    QTest::newRow("empty, not required")
        << "" << false << "Napaka! Podatek mora biti pravilen datum (DatumPorocila: ).";
    QTest::newRow("the document's form")
        << "2008-12-31" << true
        << "Napaka! Podatek mora biti pravilen datum (DatumPorocila: 2008-12-31).";
}

void TstAnnexExport::dateValue()
{
    QFETCH(QString, value);
    QFETCH(bool, required);
    QFETCH(QString, expected);
    Fixture f;
    QString result;
    try {
        result = f.dm.AnnexDateValue(value, required, QStringLiteral("DatumPorocila"));
    } catch (const Exception &e) {
        result = e.message();
    }
    QCOMPARE(result, expected);
}

// Numeric, annex, numeric: three consecutive numbers of one counter, each counted at once.
void TstAnnexExport::counterSharedWithNumericExport()
{
    Fixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, 4);
    const nrs::ExportOutcome first = numericExport(f);
    const AnnexExportOutcome annex = f.dm.run(id);
    const nrs::ExportOutcome third = numericExport(f);
    QVERIFY(first.valid && annex.valid && third.valid);
    QCOMPARE(f.files(), (QStringList{QStringLiteral("KALIN01_1234567_0001_09.xml"),
                                     QStringLiteral("KALIN01_1234567_0003_09.xml"),
                                     QStringLiteral("PRILO01_1234567_0002_09.xml")}));
    QCOMPARE((QList<qint64>{first.counter, annex.counter, third.counter}),
             (QList<qint64>{1, 2, 3}));
    QCOMPARE(f.committedCounter(), QStringLiteral("4"));

    // A number whose ".xml" name an export of either kind holds is skipped.
    QFile taken(f.outPath(QStringLiteral("KALIN01_7654321_0004_09.xml")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("druga datoteka");
    taken.close();
    const AnnexExportOutcome next = f.dm.run(id);
    QCOMPARE(next.path, f.outPath(QStringLiteral("PRILO01_1234567_0005_09.xml")));
    QCOMPARE(test::readAll(taken.fileName()), QByteArray("druga datoteka"));
    QCOMPARE(f.committedCounter(), QStringLiteral("6"));
}

// The file name carries the code list's registration number as text; the document the
// annex's own, as a number.
void TstAnnexExport::fileNameCarriesTheCodeListNumber()
{
    Fixture f;
    test::setFileCounter(f.db.session(), kYear, 7);
    f.seed.setRegistration(QStringLiteral("123"));
    const qint64 id = f.seed.annex(QStringLiteral("0123456"));
    f.seed.fullKind(id, 1);
    const AnnexExportOutcome outcome = f.dm.run(id);
    QVERIFY(outcome.valid);
    QCOMPARE(outcome.path, f.outPath(QStringLiteral("PRILO01_123_0007_09.xml")));
    QVERIFY(test::readAll(outcome.path).contains("MaticnaStevilkaZavezanca=\"123456\""));
    QCOMPARE(numericExport(f).path, f.outPath(QStringLiteral("KALIN01_123_0008_09.xml")));
}

void TstAnnexExport::invalidDocumentNamesItsPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    // Texts are written as stored; the schema refuses them.
    QTest::newRow("header flag of two letters") << 0 << qint64(0) << "PodlagaZastavica"
                                                << "RR";
    QTest::newRow("line flag of two letters") << 1 << qint64(2) << "DatumskaZastavica"
                                              << "TT";
    QTest::newRow("firm code of twelve characters") << 4 << qint64(0) << "OznakaZavezanca"
                                                    << "BPDXSI2XXXXX";
}

// An invalid document is kept as ".bad"; its reason names the place of the value; the
// counter stays, and the mended annex takes the same number.
void TstAnnexExport::invalidDocumentNamesItsPlace()
{
    QFETCH(int, kind);
    QFETCH(qint64, line);
    QFETCH(QString, name);
    QFETCH(QString, stored);

    Fixture f;
    test::setFileCounter(f.db.session(), kYear, 7);
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, kind);
    const auto store = [&](const QString &value) {
        if (line == 0)
            f.seed.storeValue(id, kind, name, value);
        else
            f.seed.storeLineValue(id, kind, line, name, value);
    };
    store(stored);
    AnnexExportOutcome outcome = f.dm.run(id);
    QVERIFY(!outcome.valid);
    QCOMPARE(outcome.path, f.outPath(QStringLiteral("PRILO01_1234567_0007_09.bad")));
    QCOMPARE(f.files(), QStringList{QStringLiteral("PRILO01_1234567_0007_09.bad")});
    QCOMPARE(f.committedCounter(), QStringLiteral("7"));
    QVERIFY(test::sessionFree(f.db.session()));
    // A cancellation's firm code is the kind's header value, repeated in every item: the
    // validator's first reason lies in the first item.
    const AnnexPlace expected{kind, kind == kPreklic ? 1 : line, name};
    QCOMPARE(outcome.place, std::optional<AnnexPlace>(expected));
    const QString reason = outcome.reason();
    QVERIFY2(reason.startsWith(QStringLiteral("Mesto: ") + expected.text() +
                               QStringLiteral(".\nvrstica ")),
             qPrintable(reason));

    store(AnnexSeed::typical(kind, name, line));
    outcome = f.dm.run(id);
    QVERIFY(outcome.valid);
    QCOMPARE(outcome.path, f.outPath(QStringLiteral("PRILO01_1234567_0007_09.xml")));
    QCOMPARE(f.committedCounter(), QStringLiteral("8"));
}

// The annex is closed after the build, on success too; the other data sets stay on the last
// kind and line they were read for.
void TstAnnexExport::dataSetsAfterTheBuild()
{
    Fixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, 0);
    f.seed.fullKind(id, 4);
    QVERIFY(f.dm.run(id).valid);
    QVERIFY(!f.dm.qDog.Active());
    QVERIFY(f.dm.qDet.Active());
    QCOMPARE(f.dm.qDet.Field(QStringLiteral("REPORT_NR")).AsInteger(), 4);
    QCOMPARE(f.dm.qDet1.Field(QStringLiteral("DETAIL_NR")).AsInteger(), 3);
    // With the annex closed, nothing of it is found.
    QVERIFY(!f.dm.AnnexKindHasValues(0));
    QCOMPARE(f.dm.AnnexLineCount(0), 0);
    QVERIFY(!f.dm.OpenAnnexLine(0, 1));
}

QTEST_GUILESS_MAIN(TstAnnexExport)
#include "tst_annex_export.moc"
