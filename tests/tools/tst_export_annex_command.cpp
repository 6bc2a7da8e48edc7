// The admin command "export-annex" on a seeded database: the file it writes and the path it
// prints, the counter it advances, and its exit codes and messages for a failed build, a
// document the schema rejects and arguments it cannot use.

#include "admin_command.h"
#include "annex_seed.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;

class TstExportAnnexCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesAndCounts();
    void failedBuild();
    void invalidDocument();
    void unusableArguments_data();
    void unusableArguments();

private:
    QStringList exportArgs(const QString &id) const
    {
        return {QStringLiteral("export-annex"), m_db->path(), id, QStringLiteral("--out"),
                m_out->path()};
    }
    QStringList files() const { return QDir(m_out->path()).entryList(QDir::Files, QDir::Name); }
    QString fileName(const char *prefix, int number, const char *extension = ".xml") const
    {
        return QStringLiteral("%1_1234567_%2_%3%4")
            .arg(QLatin1String(prefix))
            .arg(number, 4, 10, QLatin1Char('0'))
            .arg(m_year, QLatin1String(extension));
    }
    QString counter() const { return test::committedFileCounter(m_db->path(), m_year); }

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_out;
    QString m_year;
    qint64 m_good = 0; // an annex that exports
    qint64 m_bad = 0;  // an annex with a third line
};

void TstExportAnnexCommand::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_out = std::make_unique<QTemporaryDir>();
    // The command counts with the current year.
    m_year = QDate::currentDate().toString(QStringLiteral("yy"));
    test::AnnexSeed seed(m_db->session());
    m_good = seed.annex();
    seed.fullKind(m_good, 1);
    seed.fullKind(m_good, 4);
    m_bad = seed.annex();
    seed.fullKind(m_bad, 0);
    seed.line(m_bad, 0);
}

void TstExportAnnexCommand::cleanup()
{
    m_db.reset();
    m_out.reset();
}

// The path on standard output; the next export of either kind takes the next number.
void TstExportAnnexCommand::writesAndCounts()
{
    test::AdminResult r = test::runAdmin(exportArgs(QString::number(m_good)));
    QCOMPARE(r.exitCode, 0);
    const QString first = QDir(m_out->path()).filePath(fileName("PRILO01", 1));
    QCOMPARE(r.out, QDir::toNativeSeparators(first) + u'\n');
    QCOMPARE(r.err, QString());
    QFile written(first);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("<PoravnalnoPoslovanje>"));
    QVERIFY(text.contains("<TerjatveKDD>301.25</TerjatveKDD>"));
    QCOMPARE(counter(), QStringLiteral("2"));

    r = test::runAdmin({QStringLiteral("export-annex"), m_db->path(), QString::number(m_good),
                        QStringLiteral("--out=") + m_out->path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(files(), (QStringList{fileName("PRILO01", 1), fileName("PRILO01", 2)}));
    QCOMPARE(counter(), QStringLiteral("3"));
}

// The message on standard error, exit code 1, nothing written, the counter as it was.
void TstExportAnnexCommand::failedBuild()
{
    const test::AdminResult r = test::runAdmin(exportArgs(QString::number(m_bad)));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Napaka! Število vnešenih postavk poročila mora biti 2 (3).\n"
                                   "Mesto: vrsta priloge \"Posredniško poslovanje\".\n"));
    QCOMPARE(files(), QStringList());
    QCOMPARE(counter(), QStringLiteral("1"));
}

// Exit code 3: the ".bad" file, the place and the validator's reasons on standard error.
void TstExportAnnexCommand::invalidDocument()
{
    test::AnnexSeed(m_db->session())
        .storeLineValue(m_good, 1, 2, QStringLiteral("DatumskaZastavica"), QStringLiteral("TT"));
    const test::AdminResult r = test::runAdmin(exportArgs(QString::number(m_good)));
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(files(), QStringList{fileName("PRILO01", 1, ".bad")});
    QVERIFY2(r.err.startsWith(QStringLiteral(
                 "XML ni v redu!\nMesto: vrsta priloge \"Poravnalno poslovanje\", postavka 2, "
                 "podatek DatumskaZastavica.\n")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Dokument je shranjen kot ")), qPrintable(r.err));
    QCOMPARE(counter(), QStringLiteral("1"));
}

void TstExportAnnexCommand::unusableArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // a part of standard error

    QTest::newRow("no annex") << QStringList{"99"} << 1 << "Napaka! Ne najdem podatkov.";
    QTest::newRow("not a number") << QStringList{"prva"} << 1
                                  << "ID priloge 'prva' ni celo število.";
    QTest::newRow("no id") << QStringList{} << 2 << "export-annex DB ID";
    QTest::newRow("one argument too many") << QStringList{"1", "2"} << 2 << "export-annex DB ID";
    QTest::newRow("--out without a folder") << QStringList{"1", "--out"} << 2 << "Uporaba:";
}

void TstExportAnnexCommand::unusableArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const bool noFolder = args.endsWith(QStringLiteral("--out"));
    QStringList all = QStringList{QStringLiteral("export-annex"), m_db->path()} + args;
    if (!noFolder)
        all << QStringLiteral("--out") << m_out->path();
    const test::AdminResult r = test::runAdmin(all);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(files(), QStringList());
}

QTEST_GUILESS_MAIN(TstExportAnnexCommand)
#include "tst_export_annex_command.moc"
