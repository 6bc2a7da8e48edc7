// The admin command "import-cells" on a seeded database: the counts it prints, a file refused
// whole for one bad value (exit code 3, nothing written) unless bad rows are skipped, the cells
// of a sub-report, the day a reference on several days needs, and its refusals.

#include "admin_command.h"
#include "test_database.h"
#include "test_files.h"

#include <QDir>
#include <QTest>

using namespace vardel;

namespace {

using Result = test::AdminResult;

// Runs the admin command through the shared test helper and hands back its exit code, standard
// output and standard error as strings.
Result admin(const QStringList &args)
{
    return test::runAdmin(args);
}

// Header CAP00007 on 05.03.2025 with cell 1/1 = 100 and sub-report 00003 (kind 11) with cell
// 1/1 = 8; header LIK00009 on two days.
const char *const kSeed[] = {
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
    "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('05.03.2025', 1, 7, "
    "'BPDXSI2XXXX', 'CAP00007', 'M', 'POS', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
    "TIPPOROCILA) VALUES ('05.03.2025', 11, 3, '00003', 7, 'CRSA')",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) VALUES "
    "('31.12.2024', 3, 9, 'LIK00009', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) VALUES "
    "('31.01.2025', 3, 9, 'LIK00009', 0)",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 1, 7, 1, 1, '100', null, null, 0)",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('05.03.2025', 11, 3, 1, 1, '8', null, null, 7)",
};

} // namespace

// Each test starts from the rows of kSeed on a new database, so one test's writes never reach the
// next.
class TstImportCellsCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test, so every test sees only the seeded cells, e.g. report 1
    // with the single cell "1|1|100||0" that most tests check is still there at the end.
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>();
        for (const char *statement : kSeed)
            m_db->exec(QString::fromUtf8(statement));
    }
    void cleanup() { m_db.reset(); }

    void writesAndCounts()
    {
        // The file starts with a UTF-8 byte order mark and a header line, neither of which counts
        // as a cell. "1.250,5" is stored as the number "1250,5", with the point as thousands
        // separator and the comma as decimal sign. The quoted field keeps its semicolon, and its
        // doubled quotes become one.
        const Result r = run({"CAP00007", file("\xEF\xBB\xBFIDVRSTICE;IDSTOLPCA;Vrednost\r\n"
                                               "1;1;1.250,5\r\n2;2;\"Opis; \"\"A\"\"\"\r\n")});
        QCOMPARE(r.err, QString());
        // Cell 1/1 existed with 100 and becomes 1250,5, so it counts as changed; cell 2/2 is new,
        // so it counts as added.
        QCOMPARE(r.out,
                 QStringLiteral("Dodane: 1, spremenjene: 1, nespremenjene: 0, zavrnjene: 0.\n"));
        QCOMPARE(r.exitCode, 0);
        // Expected rows read row|column|number|text|parent: a numeric value fills the number
        // field, other text fills the text field, and the field not used stays empty.
        QCOMPARE(cells(1), (QStringList{"1|1|1250,5||0", "2|2||Opis; \"A\"|0"}));
        // The same file again changes nothing.
        const Result again = run({"CAP00007", m_file});
        // Both cells now hold exactly what the file says, so each counts as unchanged.
        QCOMPARE(again.out,
                 QStringLiteral("Dodane: 0, spremenjene: 0, nespremenjene: 2, zavrnjene: 0.\n"));
    }

    void badValueRefusesTheFile()
    {
        const QByteArray csv = "1;1;150\r\n9;1;5\r\n3;1;12.5\r\n4;1;4\r\n";
        Result r = run({"CAP00007", file(csv)});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QString());
        // Without --skip-bad only the first bad line is described, yet the counts still cover the
        // whole file: 1 added, 1 changed, 2 refused.
        QCOMPARE(r.err, QStringLiteral("C2: Poročilo nima vrstice 9.\nDatoteka je zavrnjena; "
                                       "zapisano ni nič. Dodane: 1, spremenjene: 1, "
                                       "nespremenjene: 0, zavrnjene: 2.\n"));
        // With exit code 3 nothing is written, so the seeded 100 is still there.
        QCOMPARE(cells(1), QStringList{"1|1|100||0"});

        // The same file, still on disk at m_file, now with bad lines skipped.
        r = run({"CAP00007", m_file, "--skip-bad"});
        QCOMPARE(r.exitCode, 0);
        // Each skipped line gets its own message on standard error, while the counts go to
        // standard output.
        QCOMPARE(r.err,
                 QStringLiteral("Izpuščeno C2: Poročilo nima vrstice 9.\nIzpuščeno C3: Stolpec "
                                "'1-Znesek': vrednost '12.5' ni število (decimalni znak je "
                                "vejica, na primer 1234,5).\n"));
        QCOMPARE(r.out,
                 QStringLiteral("Dodane: 1, spremenjene: 1, nespremenjene: 0, zavrnjene: 2.\n"));
        // The two valid lines are written and the skipped ones leave no trace.
        QCOMPARE(cells(1), (QStringList{"1|1|150||0", "4|1|4||0"}));
    }

    void subReportCells()
    {
        // A tab-separated matrix: after an empty corner, the first line gives column ids 1 and 2,
        // and each later line starts with its row id. The day is given before the file.
        const Result r =
            run({"CAP00007", "05.03.2025", file("\t1\t2\n1\t9\tx\n"), "--sub", "00003"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
                 QStringLiteral("Dodane: 1, spremenjene: 1, nespremenjene: 0, zavrnjene: 0.\n"));
        // The sub-report's 1/1 goes from 8 to 9 and 1/2 is added as text; both keep parent 7, the
        // id of the header report.
        QCOMPARE(cells(11), (QStringList{"1|1|9||7", "1|2||x|7"}));
        // The cells of the header report itself are untouched.
        QCOMPARE(cells(1), QStringList{"1|1|100||0"});
    }

    void referenceOnSeveralDays()
    {
        // LIK00009 exists on 31.12.2024 and 31.01.2025, so without a day the command refuses with
        // exit code 1 and lists the days, earliest first.
        Result r = run({"LIK00009", file("1;1;5\r\n")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("31.12.2024, 31.01.2025")), qPrintable(r.err));
        r = run({"LIK00009", "31.01.2025", m_file});
        QCOMPARE(r.exitCode, 0);
        // Only the chosen day gets the cell.
        QCOMPARE(m_db->rows(QStringLiteral("select DAN, VREDNOST_S from NRS_DOG_DETAILS where "
                                           "POROCILO=3")),
                 QStringList{"31.01.2025|5"});
    }

    // Exit code 1 marks a request that can't be carried out; 2 marks a command line the command
    // rejects as such.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown reference") << QStringList{"CAP00099", "FILE"} << 1
                                           << "Poročila z referenčno številko 'CAP00099' ni.";
        QTest::newRow("unknown sub-report")
            << QStringList{"CAP00007", "FILE", "--sub", "00004"} << 1
            << "Poročilo na dan 05.03.2025 nima podporočila '00004'.";
        // This path has no FILE placeholder, so it reaches the command as written.
        QTest::newRow("missing file") << QStringList{"CAP00007", "/ni/take/datoteke.csv"} << 1
                                      << "Datoteke '/ni/take/datoteke.csv' ni mogoče brati";
        QTest::newRow("not a day") << QStringList{"CAP00007", "2025-03-05", "FILE"} << 1
                                   << "Datum '2025-03-05' ni v obliki dd.mm.llll.";
        QTest::newRow("unknown option")
            << QStringList{"CAP00007", "FILE", "--vse"} << 2 << "Uporaba:";
        QTest::newRow("no file") << QStringList{"CAP00007"} << 2 << "Uporaba:";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A valid file is written first, so that each refusal comes from the arguments and not
        // from the file; "FILE" in the arguments then becomes its path.
        file("1;1;5\r\n");
        args.replaceInStrings(QStringLiteral("FILE"), m_file);
        const Result r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused run must leave the seeded cell as it was.
        QCOMPARE(cells(1), QStringList{"1|1|100||0"});
    }

private:
    // Writes the CSV file of the test and gives its path.
    QString file(const QByteArray &bytes)
    {
        // The file sits next to the test database as celice.csv and is overwritten by each call.
        // m_file keeps the path so that a test can run the command on the same file again.
        m_file = QDir(m_db->folder()).filePath(QStringLiteral("celice.csv"));
        // A write failure only logs a warning, and the path is still returned.
        if (!test::writeAll(m_file, bytes))
            qWarning("cannot write %s", qPrintable(m_file));
        return m_file;
    }
    Result run(const QStringList &args)
    {
        return admin(QStringList{QStringLiteral("import-cells"), m_db->path()} + args);
    }
    QStringList cells(int porocilo)
    {
        // Rows come back as fields joined by '|', with nulls as empty fields, ordered by row and
        // then column, so the expected lists can be compared directly.
        return m_db->rows(QStringLiteral("select IDVRSTICE, IDSTOLPCA, VREDNOST_S, VREDNOST_T, "
                                         "ID_POROCILA_PARENT from NRS_DOG_DETAILS where "
                                         "POROCILO=%1 order by IDVRSTICE, IDSTOLPCA")
                              .arg(porocilo));
    }

    std::unique_ptr<test::TestDatabase> m_db;
    QString m_file;
};

QTEST_GUILESS_MAIN(TstImportCellsCommand)
#include "tst_import_cells_command.moc"
