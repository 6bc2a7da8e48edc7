// The admin command "export-numeric" on a seeded database: the file it writes and the path it
// prints, the day that a reference standing on several days needs, and its exit codes for a
// failed check and for a document that the schema rejects.

#include "admin_command.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;

namespace {

// Builds an NRS_DOG insert; an empty form becomes SQL null and any other is quoted. For example,
// ("31.12.2008", 1, 42, "CAP00042", "Q", "POS") gives values '31.12.2008', 1, 42, 'BPDXSI2XXXX',
// 'CAP00042', 'Q', 'POS', then nulls. The last arg() fills %4, %5 and %6 in one pass, so a
// reference that contains "%5" is not replaced again.
QString header(const QString &day, int kind, int number, const QString &reference,
               const QString &period, const QString &form)
{
    return QStringLiteral("INSERT INTO NRS_DOG VALUES ('%1', %2, %3, 'BPDXSI2XXXX', '%4', '%5', "
                          "%6, null, null, null, null, null, null, null, null, 0, null)")
        .arg(day)
        .arg(kind)
        .arg(number)
        .arg(reference, period, form.isEmpty() ? QStringLiteral("null") : u'\'' + form + u'\'');
}

// Builds an NRS_DOG_DETAILS insert keyed like header(). values is the SQL text of the three value
// columns, e.g. "'1234,5', null, null", whose decimal comma appears as 1234.5 in the file.
QString cell(const QString &day, int kind, int number, int row, int column, const QString &values)
{
    return QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', %2, %3, %4, %5, %6, 0)")
        .arg(day)
        .arg(kind)
        .arg(number)
        .arg(row)
        .arg(column)
        .arg(values);
}

} // namespace

class TstExportNumericCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesAndCounts();
    void referenceOnSeveralDays();
    void refusals_data();
    void refusals();
    void invalidDocument();

private:
    // The next file number for the current year, or "" while the year has no counter row.
    QString counter()
    {
        return m_db->scalar(QStringLiteral("select NZV from NRS_SIF where SSF='StDatoteke' and "
                                           "KRT='%1'")
                                .arg(m_year));
    }
    QStringList files() const { return QDir(m_out->path()).entryList(QDir::Files, QDir::Name); }
    QStringList exportArgs(const QStringList &rest) const
    {
        return QStringList{QStringLiteral("export-numeric"), m_db->path()} + rest +
               QStringList{QStringLiteral("--out"), m_out->path()};
    }
    // Number 1 gives "KALIN01_1234567_0001_" followed by the two-digit year and the extension; the
    // number is zero-padded to four digits.
    QString fileName(int number, const char *extension = ".xml") const
    {
        return QStringLiteral("KALIN01_1234567_%1_%2%3")
            .arg(number, 4, 10, QLatin1Char('0'))
            .arg(m_year, QLatin1String(extension));
    }

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_out;
    QString m_year;
};

void TstExportNumericCommand::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_out = std::make_unique<QTemporaryDir>();
    // The command counts with the current year.
    m_year = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString day = QStringLiteral("31.12.2008");
    m_db->exec(
        header(day, 1, 42, QStringLiteral("CAP00042"), QStringLiteral("Q"), QStringLiteral("POS")));
    m_db->exec(cell(day, 1, 42, 1, 1, QStringLiteral("'1234,5', null, null")));
    // The same liquidity reference on two days.
    m_db->exec(header(day, 3, 44, QStringLiteral("LIK00044"), QStringLiteral("M"), {}));
    m_db->exec(header(QStringLiteral("31.03.2009"), 3, 44, QStringLiteral("LIK00044"),
                      QStringLiteral("M"), {}));
    // The later day's only cell is a date in the second value column, which referenceOnSeveralDays
    // expects in ISO form.
    m_db->exec(cell(QStringLiteral("31.03.2009"), 3, 44, 2, 3,
                    QStringLiteral("null, '31.03.2009', null")));
}

void TstExportNumericCommand::cleanup()
{
    m_db.reset();
    m_out.reset();
}

void TstExportNumericCommand::writesAndCounts()
{
    // The database starts with no counter row for the year: the first file gets 0001, and the
    // counter then reads 2.
    test::AdminResult r = test::runAdmin(exportArgs({QStringLiteral("CAP00042")}));
    QCOMPARE(r.exitCode, 0);
    const QString first = QDir(m_out->path()).filePath(fileName(1));
    // The printed path uses native separators and ends with one newline.
    QCOMPARE(r.out, QDir::toNativeSeparators(first) + u'\n');
    QCOMPARE(files(), QStringList{fileName(1)});
    QCOMPARE(counter(), QStringLiteral("2"));
    QFile written(first);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("<CAReferencnaStevilkaPorocila>CAP00042</CAReferencnaStevilkaPorocila>"));
    QVERIFY(text.contains("<StevilcnaVrednost>1234.5</StevilcnaVrednost>"));

    // The next export takes the next number; "--out=" is read too.
    r = test::runAdmin({QStringLiteral("export-numeric"), m_db->path(), QStringLiteral("CAP00042"),
                        QStringLiteral("--out=") + m_out->path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(files(), (QStringList{fileName(1), fileName(2)}));
    QCOMPARE(counter(), QStringLiteral("3"));
}

void TstExportNumericCommand::referenceOnSeveralDays()
{
    test::AdminResult r = test::runAdmin(exportArgs({QStringLiteral("LIK00044")}));
    // Without a day the reference is ambiguous: the message lists both days in date order, and
    // nothing is written.
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(QStringLiteral("31.12.2008, 31.03.2009")), qPrintable(r.err));
    QCOMPARE(files(), QStringList());

    // Naming the day picks that header; the number is still 1 because the refused run did not
    // advance the counter.
    r = test::runAdmin(exportArgs({QStringLiteral("LIK00044"), QStringLiteral("31.03.2009")}));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(files(), QStringList{fileName(1)});
    QFile written(QDir(m_out->path()).filePath(fileName(1)));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("<DatumPorocila>2009-03-31</DatumPorocila>"));
    QVERIFY(text.contains("<DatumVrednost>2009-03-31</DatumVrednost>"));
}

void TstExportNumericCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown reference")
        << QStringList{QStringLiteral("CAP00099")} << QStringLiteral("CAP00099");
    QTest::newRow("day it is not stored on")
        << QStringList{QStringLiteral("LIK00044"), QStringLiteral("01.01.2009")}
        << QStringLiteral("31.12.2008, 31.03.2009");
    QTest::newRow("not a day") << QStringList{QStringLiteral("LIK00044"),
                                              QStringLiteral("2009-03-31")}
                               << QStringLiteral("2009-03-31");
    // The period "1" that refusals() stores for CAP00050 fails the format check; the message
    // includes the field name with its CR LF as given.
    QTest::newRow("failed check")
        << QStringList{QStringLiteral("CAP00050")}
        << QStringLiteral("Napaka: Za polje 'ObdobjePorocila\r\n' podatek '1' ni formata 1(a)!");
}

// A refused export exits non-zero with its message; no file, the counter untouched.
void TstExportNumericCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    // Seeded for every row: the CAP00050 header and a counter row at 7, so a refused export must
    // leave exactly "7".
    m_db->exec(header(QStringLiteral("31.12.2008"), 1, 50, QStringLiteral("CAP00050"),
                      QStringLiteral("1"), QStringLiteral("POS")));
    m_db->exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '%1', '7', 'D', 0)")
                   .arg(m_year));
    const test::AdminResult r = test::runAdmin(exportArgs(args));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(files(), QStringList());
    QCOMPARE(counter(), QStringLiteral("7"));
}

// The schema rejects the document: exit code 3, every validation error printed, the ".bad"
// kept and the counter not advanced.
void TstExportNumericCommand::invalidDocument()
{
    // Registers column 7 so that the two cells in it reach the document, where the schema rejects
    // their text.
    m_db->exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (1, 7, 'Neznano', 'Neznano')"));
    m_db->exec(cell(QStringLiteral("31.12.2008"), 1, 42, 1, 7, QStringLiteral("null, null, 'x'")));
    m_db->exec(cell(QStringLiteral("31.12.2008"), 1, 42, 2, 7, QStringLiteral("null, null, 'y'")));
    const test::AdminResult r = test::runAdmin(exportArgs({QStringLiteral("CAP00042")}));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("XML ni v redu!\n")), qPrintable(r.err));
    // One line per rejected cell besides the summary.
    QVERIFY2(r.err.count(QStringLiteral("vrstica ")) >= 2, qPrintable(r.err));
    // The ".bad" file keeps number 1, and the counter stays at 1, so a rejected document does not
    // use up its number.
    QVERIFY2(r.err.contains(fileName(1, ".bad")), qPrintable(r.err));
    QCOMPARE(files(), QStringList{fileName(1, ".bad")});
    QCOMPARE(counter(), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TstExportNumericCommand)
#include "tst_export_numeric_command.moc"
