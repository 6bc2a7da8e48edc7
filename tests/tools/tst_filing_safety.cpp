// Filings under stress, with real processes on one embedded database: exports started at the
// same moment from several processes (and this one), numeric and annex exports alike, never
// share a number or replace a file,
// exports killed at any moment leave no file half-written and no number used twice, and the
// database is not removed from under a process that has it open.

#include "admin_command.h"
#include "annex/annex_catalogue.h"
#include "annex_seed.h"
#include "common/errors.h"
#include "db/schema.h"
#include "nrs_xml/numeric_export.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

using namespace vardel;

namespace {

std::unique_ptr<QProcess> startAdmin(const QStringList &args)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(test::adminPath());
    process->setArguments(args);
    process->start();
    return process;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The number in an export's name: KALIN01_1234567_0007_26.xml -> 7.
int fileNumber(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]+_[^_]+_(-?\\d+)_\\d\\d\\."));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TstFilingSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void concurrentExportsTakeDistinctNumbers();
    void numericAndAnnexExportsShareTheCounter();
    void killedExportsLoseNothing();
    void initForceRefusesAnOpenDatabase();

private:
    QStringList exportArgs() const
    {
        return {QStringLiteral("export-numeric"), m_db->path(), QStringLiteral("CAP00042"),
                QStringLiteral("--out"), m_out->path()};
    }
    QString counter()
    {
        return m_db->scalar(QStringLiteral("select NZV from NRS_SIF where SSF='StDatoteke' and "
                                           "KRT='%1'")
                                .arg(QDate::currentDate().toString(QStringLiteral("yy"))));
    }
    QStringList exports(const QString &suffix = QStringLiteral("*.xml")) const
    {
        return QDir(m_out->path()).entryList({suffix}, QDir::Files, QDir::Name);
    }
    // An export from this process, as the window runs it.
    QString exportHere()
    {
        nrs::NumericExportInput input;
        input.porNZV = QStringLiteral("CAP");
        input.groupCode = 1;
        input.swift = QStringLiteral("BPDXSI2XXXX");
        input.reference = QStringLiteral("CAP00042");
        input.reportDate = QDate(2008, 12, 31);
        input.periodText = QStringLiteral("Q-Četrtletno");
        input.formText = QStringLiteral("POS-Posamično poročilo");
        auto cells = nrs::createPorociloDetails(m_db->session());
        nrs::NumericExport exporter(m_db->session(), m_out->path(),
                                    QCoreApplication::applicationDirPath());
        const nrs::ExportOutcome outcome = exporter.run(input, *cells);
        return outcome.valid ? QDir::toNativeSeparators(outcome.path) : QString();
    }

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TstFilingSafety::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_out = std::make_unique<QTemporaryDir>();
    m_db->exec(QStringLiteral("INSERT INTO NRS_DOG VALUES ('31.12.2008', 1, 42, 'BPDXSI2XXXX', "
                              "'CAP00042', 'Q', 'POS', null, null, null, null, null, null, null, "
                              "null, 0, null)"));
    // A handful of cells, so the document takes a moment to build and save.
    for (int row = 1; row <= 4; ++row) {
        m_db->exec(QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('31.12.2008', 1, 42, %1, "
                                  "1, '%2', null, null, 0)")
                       .arg(row)
                       .arg(QStringLiteral("%1234,5").arg(row)));
        m_db->exec(QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('31.12.2008', 1, 42, %1, "
                                  "2, null, null, 'Opis %1', 0)")
                       .arg(row));
    }
}

void TstFilingSafety::cleanup()
{
    m_db.reset();
    m_out.reset();
}

// Rounds of four processes started together, with an export from this process in between:
// every export is written under its own number, and the counter ends one past the last.
void TstFilingSafety::concurrentExportsTakeDistinctNumbers()
{
    constexpr int kRounds = 8;
    constexpr int kProcesses = 4;
    QStringList printed;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int p = 0; p < kProcesses; ++p)
            running.push_back(startAdmin(exportArgs()));
        printed << exportHere();
        for (auto &process : running) {
            QVERIFY(process->waitForFinished(60000));
            const QString err = QString::fromUtf8(process->readAllStandardError());
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     qPrintable(err));
            printed << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        }
    }
    const int total = kRounds * (kProcesses + 1);
    QCOMPARE(QSet<QString>(printed.begin(), printed.end()).size(), total);
    const QStringList files = exports();
    QCOMPARE(files.size(), total);
    QSet<int> numbers;
    for (const QString &name : files)
        numbers.insert(fileNumber(name));
    QCOMPARE(numbers.size(), total);
    QCOMPARE(counter(), QString::number(total + 1));
    QCOMPARE(exports(QStringLiteral(".*")), QStringList()); // no temporary file left
}

// A numeric and an annex export started together from two processes, round after round: they
// draw from the one counter, every file has its own number, and no file is written twice.
void TstFilingSafety::numericAndAnnexExportsShareTheCounter()
{
    test::AnnexSeed seed(m_db->session());
    const qint64 annex = seed.annex();
    for (int kind = 0; kind < annex::kAnnexKindCount; ++kind)
        seed.fullKind(annex, kind);
    const QStringList annexArgs = {QStringLiteral("export-annex"), m_db->path(),
                                   QString::number(annex), QStringLiteral("--out"), m_out->path()};
    constexpr int kRounds = 12;
    QStringList printed;
    QMap<QString, QByteArray> seen; // every export file and its content when first seen
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        running.push_back(startAdmin(exportArgs()));
        running.push_back(startAdmin(annexArgs));
        for (auto &process : running) {
            QVERIFY(process->waitForFinished(60000));
            const QString err = QString::fromUtf8(process->readAllStandardError());
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     qPrintable(err));
            printed << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        }
        for (const QString &name : exports()) {
            const QByteArray hash = fileHash(QDir(m_out->path()).filePath(name));
            if (!seen.contains(name))
                seen.insert(name, hash);
            QVERIFY2(seen.value(name) == hash, qPrintable(name + QStringLiteral(" changed")));
        }
    }
    const int total = 2 * kRounds;
    QCOMPARE(QSet<QString>(printed.begin(), printed.end()).size(), total);
    const QStringList files = exports();
    QCOMPARE(files.size(), total);
    QCOMPARE(exports(QStringLiteral("PRILO01_*.xml")).size(), kRounds);
    QSet<int> numbers;
    for (const QString &name : files)
        numbers.insert(fileNumber(name));
    QCOMPARE(numbers.size(), total);
    QCOMPARE(numbers, [] {
        QSet<int> all;
        for (int n = 1; n <= total; ++n)
            all.insert(n);
        return all;
    }());
    QCOMPARE(counter(), QString::number(total + 1));
    QCOMPARE(exports(QStringLiteral(".*")), QStringList()); // no temporary file left
}

// Exports killed at random moments: a file that has appeared is complete and never changes
// again, and the exports that follow never reuse a number that a file holds.
void TstFilingSafety::killedExportsLoseNothing()
{
    constexpr int kRounds = 24;
    QMap<QString, QByteArray> seen; // every export file and its content when first seen
    QRandomGenerator random(20261212);
    for (int round = 0; round < kRounds; ++round) {
        auto victim = startAdmin(exportArgs());
        auto survivor = startAdmin(exportArgs());
        QVERIFY(victim->waitForStarted());
        QTest::qWait(int(random.bounded(5, 120)));
        // Only a running process: a pid of 0 would signal this test's whole process group.
        const qint64 pid = victim->processId();
        if (victim->state() == QProcess::Running && pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        // waitForFinished() is false for a process that has ended already.
        QVERIFY(victim->state() == QProcess::NotRunning || victim->waitForFinished(60000));
        QVERIFY(survivor->state() == QProcess::NotRunning || survivor->waitForFinished(60000));
        QCOMPARE(survivor->exitCode(), 0);
        for (const QString &name : exports()) {
            const QByteArray hash = fileHash(QDir(m_out->path()).filePath(name));
            if (!seen.contains(name))
                seen.insert(name, hash);
            QVERIFY2(seen.value(name) == hash, qPrintable(name + QStringLiteral(" changed")));
            QFile file(QDir(m_out->path()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll().trimmed().endsWith("</NRSRoot>"), qPrintable(name));
        }
    }
    // Whatever the kills left, the next export takes a number no file holds.
    const QString last = QFileInfo(exportHere()).fileName();
    QVERIFY(!last.isEmpty());
    const int lastNumber = fileNumber(last);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(fileNumber(it.key()) != lastNumber, qPrintable(last));
    QVERIFY(counter().toInt() > lastNumber);
}

// "init --force" is refused while another process (here: this one) has the database open; the
// committed rows and the files beside it stay.
void TstFilingSafety::initForceRefusesAnOpenDatabase()
{
    QProcess init;
    init.setProgram(test::adminPath());
    init.setArguments({QStringLiteral("init"), m_db->path(), QStringLiteral("--force")});
    init.start();
    QVERIFY(init.waitForFinished(60000));
    const QString err = QString::fromUtf8(init.readAllStandardError());
    QCOMPARE(init.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("v uporabi")), qPrintable(err));
    QCOMPARE(m_db->scalar(QStringLiteral("select REFSTPOROCILA from NRS_DOG")),
             QStringLiteral("CAP00042"));
    m_db->exec(QStringLiteral("UPDATE NRS_DOG SET OBDOBJE_POROCILA='M'"));
    QCOMPARE(m_db->scalar(QStringLiteral("select OBDOBJE_POROCILA from NRS_DOG")),
             QStringLiteral("M"));

    if (!m_db->embedded())
        return;
    // Once nobody has it open, --force replaces it.
    const QString path = m_db->path();
    QTemporaryDir keep;
    const QString copy = QDir(keep.path()).filePath(QStringLiteral("baza.db"));
    QVERIFY(QFile::copy(path, copy));
    init.setArguments({QStringLiteral("init"), copy, QStringLiteral("--force")});
    init.start();
    QVERIFY(init.waitForFinished(60000));
    QCOMPARE(init.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstFilingSafety)
#include "tst_filing_safety.moc"
