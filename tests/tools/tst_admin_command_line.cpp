// The admin command's command line: --help, --version, "help COMMAND", the usage line and exit
// code 2 for a wrong one (with nothing done), and the status line of long work, shown on a
// terminal only.

#include "test_database.h"
#include "tools/terminal_progress.h"
#include "widgets/version_agent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;

namespace {

// Each run's outcome; a run that timed out or crashed keeps exitCode -1, so every check on the
// exit code fails instead of passing by accident.
struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString adminPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vardel-admin"));
}

// Waits at most 60 s; if the process times out or does not end normally, the default Result is
// returned. Both streams are decoded as UTF-8 because the messages carry Slovene letters such as
// "š" and "č".
Result admin(const QStringList &args)
{
    QProcess process;
    process.start(adminPath(), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Single-quotes an argument for a POSIX shell; an embedded quote closes the quoting, adds an
// escaped quote and reopens it, e.g. it's becomes 'it'\''s'.
QString quoted(const QString &arg)
{
    return QLatin1Char('\'') + QString(arg).replace(u'\'', QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

// Runs the command on a pseudo-terminal (util-linux "script"); what the terminal received.
QByteArray adminOnTerminal(const QStringList &args)
{
    // "script -c" takes one shell command line, so each word is quoted to reach the command as
    // exactly one argument, spaces and quotes included.
    QStringList command{quoted(adminPath())};
    for (const QString &arg : args)
        command << quoted(arg);
    QProcess process;
    // util-linux options: -q keeps script's own messages out, -e returns the child's exit code, -c
    // runs the command; the typescript goes to /dev/null, so standard output is all the terminal
    // showed, carriage returns included.
    process.start(QStringLiteral("script"),
                  {QStringLiteral("-qec"), command.join(u' '), QStringLiteral("/dev/null")});
    // An empty result on timeout makes the callers' contains checks fail.
    if (!process.waitForFinished(60000))
        return {};
    return process.readAllStandardOutput();
}

// Tests refer to these lines by position (0 init, 1 sql, 2 export-numeric, 3 sign), both in
// help_data and through the of() helper, so reordering the list changes what every such row
// expects.
const QStringList kUsageLines{
    "vardel-admin init DB [--demo] [--force]",
    "vardel-admin sql DB STAVEK",
    "vardel-admin export-numeric DB REFERENCA [DATUM] [--out MAPA]",
    "vardel-admin sign DATOTEKA... [--user UPORABNIK] [--program-folder MAPA]",
};

} // namespace

class TestAdminCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An expected start that contains "UKAZ" marks the general help, which help() also checks for
    // every usage line. The help of one command starts with its own usage line and then a blank
    // line.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("starts");
        QTest::newRow("--help") << QStringList{"--help"} << "Uporaba: vardel-admin UKAZ";
        QTest::newRow("-h") << QStringList{"-h"} << "Uporaba: vardel-admin UKAZ";
        QTest::newRow("help") << QStringList{"help"} << "Uporaba: vardel-admin UKAZ";
        QTest::newRow("help sign")
            << QStringList{"help", "sign"} << "Uporaba: " + kUsageLines[3] + "\n\n";
        QTest::newRow("init --help")
            << QStringList{"init", "--help"} << "Uporaba: " + kUsageLines[0] + "\n\n";
        QTest::newRow("help export-numeric")
            << QStringList{"help", "export-numeric"} << "Uporaba: " + kUsageLines[2] + "\n\n";
    }
    // Help goes to standard output with exit code 0.
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, starts);
        const Result r = admin(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith(starts), qPrintable(r.out));
        // General help only: each usage line must stand on its own line after two spaces, and
        // --version and VARDEL_HOME must be mentioned.
        if (starts.contains(QStringLiteral("UKAZ"))) {
            for (const QString &line : kUsageLines)
                QVERIFY2(r.out.contains(QStringLiteral("  ") + line + u'\n'), qPrintable(line));
            QVERIFY(r.out.contains(QStringLiteral("--version")));
            QVERIFY(r.out.contains(QStringLiteral("VARDEL_HOME")));
        }
    }

    void version_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("--version") << "--version";
        QTest::newRow("-V") << "-V";
    }
    void version()
    {
        QFETCH(QString, option);
        const Result r = admin({option});
        QCOMPARE(r.exitCode, 0);
        // The whole output is exactly one line: the program, "(Vardel)" and the version
        // TVersionAgent reports as FileVersion.
        QCOMPARE(r.out,
                 QStringLiteral("vardel-admin (Vardel) %1\n").arg(TVersionAgent().FileVersion));
        QCOMPARE(r.err, QString());
    }

    void wrongCommandLine_data()
    {
        QTest::addColumn<QStringList>("args"); // %DB% a fresh database, %NEW% a path not made
        QTest::addColumn<QStringList>("said");
        const QStringList general{"Uporaba: vardel-admin UKAZ [ARGUMENTI...]\n",
                                  "Več: vardel-admin --help\n"};
        // Expected text for a mistake within a command: that command's usage line, found by its
        // index in kUsageLines, and the hint "help COMMAND".
        const auto of = [](const char *command, int line) {
            return QStringList{"Uporaba: " + kUsageLines[line] + "\n",
                               QStringLiteral("Več: vardel-admin help %1\n").arg(command)};
        };
        QTest::newRow("nothing") << QStringList{} << general;
        QTest::newRow("unknown command")
            << QStringList{"izvozi"} << QStringList{"vardel-admin: neznan ukaz 'izvozi'"} + general;
        QTest::newRow("unknown option")
            << QStringList{"--verzija"}
            << QStringList{"vardel-admin: neznana možnost '--verzija'"} + general;
        // Help for an unknown command is itself a wrong command line, so it exits with 2 and not
        // 0.
        QTest::newRow("help for an unknown command")
            << QStringList{"help", "izvozi"} << QStringList{"neznan ukaz 'izvozi'"} + general;
        QTest::newRow("init without a database") << QStringList{"init", "--demo"} << of("init", 0);
        QTest::newRow("init with a mistyped option")
            << QStringList{"init", "%NEW%", "--demoo"}
            << QStringList{"vardel-admin init: neznana možnost '--demoo'"} + of("init", 0);
        // "%NEW%2" becomes the fresh path with "2" appended, so the second database is a distinct
        // path that must not be made either.
        QTest::newRow("init with two databases")
            << QStringList{"init", "%NEW%", "%NEW%2"} << of("init", 0);
        QTest::newRow("sql without a statement") << QStringList{"sql", "%DB%"} << of("sql", 1);
        // A statement split over several arguments is refused rather than joined.
        QTest::newRow("sql statement in pieces")
            << QStringList{"sql", "%DB%", "delete", "from", "NRS_SIF"}
            << QStringList{"stavek naj bo en argument"} + of("sql", 1);
        QTest::newRow("export without a reference")
            << QStringList{"export-numeric", "%DB%"} << of("export-numeric", 2);
        QTest::newRow("export with --out but no folder")
            << QStringList{"export-numeric", "%DB%", "NAL00001", "--out"}
            << of("export-numeric", 2);
        QTest::newRow("export with an unknown option")
            << QStringList{"export-numeric", "%DB%", "NAL00001", "--izhod", "x"}
            << QStringList{"neznana možnost '--izhod'"} + of("export-numeric", 2);
        QTest::newRow("sign without files") << QStringList{"sign"} << of("sign", 3);
        QTest::newRow("sign with --user but no user")
            << QStringList{"sign", "a.xml", "--user"} << of("sign", 3);
        QTest::newRow("sign with an unknown option")
            << QStringList{"sign", "a.xml", "--kljuc=x"}
            << QStringList{"neznana možnost '--kljuc=x'"} + of("sign", 3);
    }
    // A wrong command line: the usage line on standard error, exit code 2, and nothing done
    // (no database made or changed, no pass phrase read).
    void wrongCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, said);
        // A fresh database for each row, so that rows using %DB% can show NRS_SIF unchanged. The
        // temporary folder must stay empty, which shows that no database was made at a %NEW% path.
        test::TestDatabase db;
        QTemporaryDir temp;
        const QString fresh = temp.filePath(QStringLiteral("nova.db"));
        // %DB% is replaced first; a database path containing "%NEW%" would otherwise be altered by
        // the second replace.
        for (QString &arg : args)
            arg.replace(QStringLiteral("%DB%"), db.path()).replace(QStringLiteral("%NEW%"), fresh);
        const QString codesBefore = db.scalar(QStringLiteral("select count(*) from NRS_SIF"));

        const Result r = admin(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        for (const QString &part : said)
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF")), codesBefore);
    }

    // The export shows its steps on a terminal and clears the line before the file's path; with
    // its output in a pipe it says nothing but the path.
    void exportProgressOnATerminalOnly()
    {
        test::TestDatabase db;
        // What reaches the terminal does not depend on the backend, so only the embedded run
        // checks it.
        if (!db.embedded())
            QSKIP("one backend is enough for the terminal");
        QTemporaryDir out;
        // One header row for NAL00007 with no cells, which is enough for the export to succeed.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG VALUES ('31.12.2008', 4, 7, 'BPDXSI2XXXX', "
                               "'NAL00007', 'Q', null, null, null, null, null, null, null, null, "
                               "null, 0, null)"));
        const QStringList args{"export-numeric", db.path(), "NAL00007", "--out", out.path()};

        const QByteArray terminal = adminOnTerminal(args);
        // Each step starts with a carriage return, so it overwrites the previous one on the same
        // line.
        QVERIFY2(terminal.contains("\rIzvoz NAL00007: preverjanje po shemi ..."), terminal);
        QVERIFY2(terminal.contains("\rIzvoz NAL00007: shranjevanje ..."), terminal);
        // The directory plus the file name's fixed prefix; the rest of the name holds the number
        // and the year.
        const QByteArray path = QDir(out.path()).filePath("KALIN01_").toUtf8();
        const qsizetype at = terminal.indexOf(path);
        // Greater than zero: the path must be found, and there must be output before it that can
        // end with the erasure.
        QVERIFY2(at > 0, terminal);
        // Erased: blanks and a carriage return right before the path.
        QVERIFY2(terminal.mid(0, at).endsWith(" \r"), terminal);

        // A second export of the same reference with standard output in a pipe: no status line,
        // and the output starts with the path.
        const Result piped = admin(args);
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.err, QString());
        QVERIFY(piped.out.startsWith(QDir(out.path()).filePath(QStringLiteral("KALIN01_"))));
    }

    // The status line itself: rewritten in place, at most every 100 ms unless asked, padded
    // when it gets shorter, cut to the terminal's width, erased by clear; silent off a terminal.
    void statusLine()
    {
        // written collects everything the progress writes; now is the clock it reads, in
        // milliseconds, set by hand.
        QByteArray written;
        qint64 now = 0;
        const auto writer = [&written](const QByteArray &bytes) { written += bytes; };
        const auto clock = [&now] { return now; };
        {
            // Off a terminal, nothing is written, not even for a forced update or a clear.
            TerminalProgress quiet(false, 80, writer, clock);
            quiet.update(QStringLiteral("celic: 1"), true);
            quiet.clear();
        }
        QCOMPARE(written, QByteArray());

        TerminalProgress line(true, 20, writer, clock);
        line.update(QStringLiteral("celic: 1"));
        QCOMPARE(written, QByteArray("\rcelic: 1"));
        now = 50;
        line.update(QStringLiteral("celic: 2")); // too soon: skipped
        QCOMPARE(written, QByteArray("\rcelic: 1"));
        // Forced, so the 100 ms limit does not apply. "celic: 1" has 8 characters and "čakam" has
        // 5, so 3 blanks are padded. Padding counts characters, not UTF-8 bytes, and a second
        // carriage return and the text put the cursor right after the text.
        line.update(QStringLiteral("čakam"), true); // shorter: the rest is blanked
        QCOMPARE(written, QByteArray("\rcelic: 1\rčakam   \rčakam"));
        written.clear();
        now = 200;
        line.update(QStringLiteral("0123456789012345678901234"));
        QCOMPARE(written, QByteArray("\r0123456789012345678")); // 19 of 20 columns
        written.clear();
        line.clear();
        // A carriage return, as many blanks as the cut line had characters (19), and another
        // carriage return.
        QCOMPARE(written, QByteArray("\r" + QByteArray(19, ' ') + "\r"));
        written.clear();
        line.clear();                         // nothing shown: nothing to erase
        // Shown at once, though the clock still reads 200, the time of the last shown update.
        line.update(QStringLiteral("znova")); // right after a clear it shows at once
        QCOMPARE(written, QByteArray("\rznova"));
    }
};

QTEST_GUILESS_MAIN(TestAdminCommandLine)
#include "tst_admin_command_line.moc"
