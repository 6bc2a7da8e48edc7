// The admin command "sign" for scheduled jobs, with the real gpg: the pass phrase from standard
// input, the folders and the recipient from VARDEL_BPD.ini, a line per file, the exit code, and
// the user given on the command line or remembered in the configuration file.

#include "dispatch/dispatch.h"
#include "gpg_homes.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;
using namespace vardel::test;

namespace {

struct Result
{
    // Stays -1 when the process didn't start or didn't end normally, which no expected exit code
    // matches.
    int exitCode = -1;
    QStringList lines;
    QString err;
};

Result sign(const QStringList &args, const QByteArray &input)
{
    // Runs the vardel-admin binary next to the test executable as a separate process, so it works
    // with the real gpg.
    QProcess process;
    process.setProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vardel-admin")));
    process.setArguments(QStringList{QStringLiteral("sign")} + args);
    process.start();
    if (!process.waitForStarted(10000))
        return {};
    // The input is the pass phrase. Closing the write channel gives the command end of input, so
    // an empty input means no pass phrase at all.
    process.write(input);
    process.closeWriteChannel();
    // A timeout or a crash yields the default Result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Standard output is split into its non-empty lines, one per file.
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestSignCommand : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<GpgHomes> m_homes;

private Q_SLOTS:
    // Starts the gpg homes once for all tests; startFor returns an error text, which is empty on
    // success.
    void initTestCase()
    {
        const QString error = GpgHomes::startFor(m_homes);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { m_homes.reset(); }

    void signsEachFileAndReportsEach()
    {
        QTemporaryDir program;
        QTemporaryDir exports;
        // User names the signer and ATVP_Uporabnik the recipient. SIGPath and XMLPath are relative
        // and end up under the program folder, as the expected paths below show. PassPhrase is
        // empty, so the pass phrase has to come from standard input.
        writeAll(program.filePath(QStringLiteral("VARDEL_BPD.ini")),
                 "[GnuPG]\r\nPath=\r\nUser=" + GpgHomes::kSigner.toUtf8() +
                     "\r\nPassPhrase=\r\n[Splo\x9ano]\r\nATVP_Uporabnik=" +
                     GpgHomes::kRecipient.toUtf8() + "\r\nSIGPath=sig\r\nXMLPath=arhiv\r\n");
        // Only the archive folder is made, not the sig folder, yet the signature still appears
        // under sig.
        QDir(program.path()).mkdir(QStringLiteral("arhiv"));
        const QString good = exports.filePath(QStringLiteral("KALIN01_1234567_0001_26.xml"));
        writeAll(good, "<NRSRoot/>\n");
        const QString missing = exports.filePath(QStringLiteral("ni.xml"));

        // The missing file comes after the good one, and the output lines keep that order.
        const Result run = sign({good, missing, QStringLiteral("--program-folder"), program.path()},
                                GpgHomes::kSignerPassPhrase.toUtf8() + "\n");
        // The other file is still signed even though this one fails.
        QCOMPARE(run.exitCode, 1); // one file was not signed
        QCOMPARE(run.lines.size(), 2);
        const QString sig = program.filePath(QStringLiteral("sig/KALIN01_1234567_0001_26.sig"));
        const QString archived =
            program.filePath(QStringLiteral("arhiv/KALIN01_1234567_0001_26.xml"));
        QCOMPARE(run.lines[0],
                 QStringLiteral("Podpisano: %1 -> %2 (arhiv: %3)").arg(good, sig, archived));
        // The line names the file and then a fixed text; the detail after " | " is not checked.
        QVERIFY2(run.lines[1].startsWith(QStringLiteral("Napaka: %1: Napaka pri podpisovanju "
                                                        "poročila! | ")
                                             .arg(missing)),
                 qPrintable(run.lines[1]));
        // A signed file is moved to the archive, not copied.
        QVERIFY(!QFileInfo::exists(good));
        QCOMPARE(readAll(archived), QByteArray("<NRSRoot/>\n"));
        // Decrypting with the recipient's key gives back the original XML, so the signature file
        // carries the content encrypted for the recipient.
        QCOMPARE(m_homes->decrypt(sig).out, QByteArray("<NRSRoot/>\n"));
        // The register file is written in the sig folder too.
        QVERIFY(QFileInfo::exists(program.filePath(QStringLiteral("sig/")) +
                                  dispatch::registerFileName()));
    }

    void userAndPassPhrase_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // Unlike the first test, the pass phrase ends in CR LF instead of LF, and the user comes
        // from the command line instead of the configuration file's User.
        QTest::newRow("user on the command line, CR LF after the pass phrase")
            << QStringList{"--user", GpgHomes::kQuoted}
            << GpgHomes::kQuotedPassPhrase.toUtf8() + "\r\n"
            << 0 << QStringLiteral("Podpisano: ");
        QTest::newRow("wrong pass phrase")
            << QStringList{} << QByteArray("napačno\n") << 1 << QStringLiteral("Napaka: ");
        // With no pass phrase, or with --user= emptying the user, the command stops before any
        // file: no line on standard output, and a message containing "Manjka " on standard error.
        QTest::newRow("no pass phrase") << QStringList{} << QByteArray() << 1 << QString();
        QTest::newRow("no user") << QStringList{"--user="} << QByteArray("geslo\n") << 1
                                 << QString();
    }
    void userAndPassPhrase()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir program;
        writeAll(program.filePath(QStringLiteral("VARDEL_BPD.ini")),
                 "[GnuPG]\r\nUser=" + GpgHomes::kSigner.toUtf8() + "\r\n[Splo\x9ano]\r\n" +
                     "ATVP_Uporabnik=" + GpgHomes::kRecipient.toUtf8() + "\r\n");
        const QString file = program.filePath(QStringLiteral("a.xml"));
        writeAll(file, "<a/>");
        const Result run = sign(
            QStringList{file, QStringLiteral("--program-folder=") + program.path()} + extra, input);
        QCOMPARE(run.exitCode, exitCode);
        // An empty `said` picks the rows where no file is tried.
        if (said.isEmpty()) {
            QVERIFY(run.lines.isEmpty());
            QVERIFY(run.err.contains(QStringLiteral("Manjka ")));
        } else {
            QCOMPARE(run.lines.size(), 1);
            QVERIFY2(run.lines[0].startsWith(said), qPrintable(run.lines[0]));
        }
    }
};

QTEST_GUILESS_MAIN(TestSignCommand)
#include "tst_sign_command.moc"
