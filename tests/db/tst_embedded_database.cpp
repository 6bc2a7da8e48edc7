// The embedded database file: numbers and days stored as Oracle would store them, the file
// readable and checkable with the plain sqlite3 shell, databases of the first version upgraded
// once with a copy beside them, files that are no Vardel database refused by name, and a
// database on a read-only medium read but never written.

#include "common/errors.h"
#include "db/schema.h"
#include "db/session.h"
#include "db/sqlite_dialect.h"
#include "messages.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace vardel;
using vardel::test::messageOf;
using namespace vardel::db;
using vardel::test::TestDatabase;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The plain sqlite3 shell, without any function or collation of the program.
Run shell(const QString &database, const QString &sql)
{
    return run(QStringLiteral("sqlite3"), {database, sql});
}

QString adminPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vardel-admin"));
}

const QString kCellInsert = QStringLiteral(
    " INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 1 , 1 , 1 , %1, %2 , null , null , 0 )");

// A database as the first version made it: DATE columns compared through the program's own
// collation, NUMBER columns with SQLite's numeric affinity, no marks in the header.
void writeFirstVersionDatabase(const QString &path)
{
    QString script = sqliteSchemaScript();
    script.replace(QStringLiteral(" DATE,"), QStringLiteral(" DATE COLLATE ORADATE,"));
    script.replace(QStringLiteral(" DATE\n"), QStringLiteral(" DATE COLLATE ORADATE\n"));
    script.remove(QRegularExpression(QStringLiteral("PRAGMA [^;]*;")));
    // Its triggers called the program's functions.
    script += QStringLiteral(
        "\nCREATE TRIGGER NRS_DOG_DAN_ins AFTER INSERT ON NRS_DOG WHEN NEW.DAN IS NOT NULL AND "
        "ora_date(NEW.DAN) IS NOT NEW.DAN COLLATE BINARY BEGIN UPDATE NRS_DOG SET DAN = "
        "ora_date(NEW.DAN) WHERE rowid = NEW.rowid; END;"
        "CREATE TRIGGER NRS_DOG_DETAILS_VREDNOST_S_ins AFTER INSERT ON NRS_DOG_DETAILS WHEN "
        "typeof(NEW.VREDNOST_S) = 'text' BEGIN UPDATE NRS_DOG_DETAILS SET VREDNOST_S = "
        "ora_number(NEW.VREDNOST_S) WHERE rowid = NEW.rowid; END;");
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    WorkstationFormats formats;
    registerSqliteFunctions(db, &formats);
    const QByteArray sql =
        (script +
         QStringLiteral("\nPRAGMA journal_mode=WAL;"
                        "INSERT INTO NRS_SIF VALUES ('Porocila', 1, 'CAP', 'Kapitalska', 'D', 0);"
                        "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                        "ID_POROCILA_PARENT) VALUES ('2026-03-01', 1, 1, 'CAP00001', 0);"
                        "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                        "ID_POROCILA_PARENT) VALUES ('2025-12-31', 1, 0, 'CAP00000', 0);"
                        "INSERT INTO NRS_DOG_DETAILS VALUES ('2026-03-01', 1, 1, 1, 1, 1234.5, "
                        "null, null, 0);"))
            .toUtf8();
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace

class TstEmbeddedDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbersAsOracleStoresThem_data();
    void numbersAsOracleStoresThem();
    void numbersThroughTheAdminCommand();
    void plainShellReadsAndChecksTheFile();
    void firstVersionIsUpgradedOnce();
    void notAVardelDatabase_data();
    void notAVardelDatabase();
    void readOnlyMedium();
};

// What a NUMBER column makes of a value, with the workstation's decimal comma.
void TstEmbeddedDatabase::numbersAsOracleStoresThem_data()
{
    QTest::addColumn<QString>("value");  // as written in the statement
    QTest::addColumn<QString>("stored"); // FieldText of the stored value, or the error

    QTest::newRow("decimal comma") << "'1234,5'"
                                   << "1234,5";
    QTest::newRow("whole number as text") << "'7'"
                                          << "7";
    QTest::newRow("blanks around") << "' -2,5 '"
                                   << "-2,5";
    QTest::newRow("exponent") << "'1,5e3'"
                              << "1500";
    QTest::newRow("unquoted number") << "2.25"
                                     << "2,25";
    // SQLite's own affinity would have made 1.5 of it, a thousand times too small.
    QTest::newRow("decimal point") << "'1.500'"
                                   << "ORA-01722: invalid number";
    QTest::newRow("thousands and comma") << "'1.234,5'"
                                         << "ORA-01722: invalid number";
    QTest::newRow("letters") << "'12a'"
                             << "ORA-01722: invalid number";
    QTest::newRow("beyond Oracle's range") << "'1e309'"
                                           << "ORA-01426: numeric overflow";
    QTest::newRow("1E126") << "'1e126'"
                           << "ORA-01426: numeric overflow";
    QTest::newRow("unquoted infinity") << "1e309"
                                       << "ORA-01426: numeric overflow";
    QTest::newRow("negative infinity") << "'-1e400'"
                                       << "ORA-01426: numeric overflow";
}

void TstEmbeddedDatabase::numbersAsOracleStoresThem()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);

    TestDatabase db;
    const QString message = messageOf([&] { db.exec(kCellInsert.arg(1).arg(value)); });
    if (stored.startsWith(QLatin1String("ORA-"))) {
        QVERIFY2(message.startsWith(stored), qPrintable(message));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_DOG_DETAILS")),
                 QStringLiteral("0"));
        // The same through an update of a stored cell.
        db.exec(kCellInsert.arg(2).arg(QStringLiteral("'1'")));
        const QString update = messageOf([&] {
            db.exec(QStringLiteral("UPDATE NRS_DOG_DETAILS SET VREDNOST_S=%1").arg(value));
        });
        QVERIFY2(update.startsWith(stored), qPrintable(update));
        QCOMPARE(db.scalar(QStringLiteral("select VREDNOST_S from NRS_DOG_DETAILS")),
                 QStringLiteral("1"));
    } else {
        QCOMPARE(message, QStringLiteral("<no error>"));
        QCOMPARE(db.scalar(QStringLiteral("select VREDNOST_S from NRS_DOG_DETAILS")), stored);
    }
}

void TstEmbeddedDatabase::numbersThroughTheAdminCommand()
{
    TestDatabase db;
    const QString path = db.path();
    Run r = run(adminPath(), {QStringLiteral("sql"), path, kCellInsert.arg(1).arg("'1.500'")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("ORA-01722")), qPrintable(r.err));
    r = run(adminPath(), {QStringLiteral("sql"), path, kCellInsert.arg(1).arg("'1234,5'")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(db.scalar(QStringLiteral("select VREDNOST_S from NRS_DOG_DETAILS")),
             QStringLiteral("1234,5"));
}

// The file needs none of the program's functions to be checked, read and ordered by day; the
// program's statements still compare days written in the short date form.
void TstEmbeddedDatabase::plainShellReadsAndChecksTheFile()
{
    TestDatabase db;
    for (const char *day : {"15.03.2026", "2.1.2026", "31.12.2025"}) {
        db.exec(QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                               "ID_POROCILA_PARENT) VALUES ('%1', 1, %2, 'CAP0000%2', 0)")
                    .arg(QLatin1String(day))
                    .arg(db.rows(QStringLiteral("select * from NRS_DOG")).size()));
    }
    db.exec(kCellInsert.arg(1).arg(QStringLiteral("'1234,5'")));
    const QString path = db.path();

    Run r = shell(path, QStringLiteral("pragma integrity_check;"));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("ok\n"));
    r = shell(path, QStringLiteral("select DAN from NRS_DOG order by DAN;"));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("2025-12-31\n2026-01-02\n2026-03-15\n"));
    r = shell(path, QStringLiteral("select count(*) from NRS_DOG where DAN > '2026-01-01';"));
    QCOMPARE(r.out, QStringLiteral("2\n"));
    r = shell(path, QStringLiteral("select VREDNOST_S from NRS_DOG_DETAILS;"));
    QCOMPARE(r.out, QStringLiteral("1234.5\n"));
    // A repair in the shell in the stored form works, and the program reads it.
    r = shell(path, QStringLiteral("update NRS_DOG set DAN='2026-03-16' where DAN='2026-03-15';"));
    QCOMPARE(r.err, QString());
    QCOMPARE(db.scalar(QStringLiteral("select REFSTPOROCILA from NRS_DOG where DAN='16.03.2026'")),
             QStringLiteral("CAP00000"));
    QCOMPARE(db.rows(QStringLiteral("select DAN from NRS_DOG where DAN<>'02.01.2026' order by "
                                    "DAN desc")),
             (QStringList{QStringLiteral("16.03.2026"), QStringLiteral("31.12.2025")}));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_DOG where '2.1.2026'=DAN")),
             QStringLiteral("1"));
    // A day that cannot be is refused as Oracle refuses it, in a comparison as in a value.
    QVERIFY(messageOf([&] {
                db.scalar(QStringLiteral("select * from NRS_DOG where DAN='31.02.2026'"));
            }).startsWith(QStringLiteral("ORA-01861")));
    QVERIFY(messageOf([&] {
                db.exec(QStringLiteral("UPDATE NRS_DOG SET DAN='2026-02-31'"));
            }).startsWith(QStringLiteral("ORA-01861")));
    // Text that merely looks like a day stays as typed where no day is compared.
    db.exec(QStringLiteral(" INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 1 , 1 , 2 , 3, "
                           "null , '31.12.2008' , null , 0 )"));
    QCOMPARE(db.scalar(QStringLiteral("select VREDNOST_D from NRS_DOG_DETAILS where "
                                      "VREDNOST_D='31.12.2008'")),
             QStringLiteral("31.12.2008"));
}

void TstEmbeddedDatabase::firstVersionIsUpgradedOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stara.db"));
    writeFirstVersionDatabase(path);
    QVERIFY(shell(path, QStringLiteral("pragma integrity_check;"))
                .err.contains(QStringLiteral("ORADATE")));

    try {
        TOracleSession session;
        session.LogonDatabase = path;
        session.LogOn();
        TOracleQuery q(session);
        q.SQL() << QStringLiteral("select REFSTPOROCILA from NRS_DOG where DAN='01.03.2026'");
        q.Execute();
        QCOMPARE(q.FieldText(QStringLiteral("REFSTPOROCILA")), QStringLiteral("CAP00001"));
        // Numbers now follow Oracle's rule.
        RunSQL(session, kCellInsert.arg(2).arg(QStringLiteral("'1.500'")), false);
        QFAIL("a decimal point was stored");
    } catch (const EOracleError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("ORA-01722")), qPrintable(e.message()));
    }
    const QString backup = path + QStringLiteral(".pred-nadgradnjo");
    QVERIFY(QFile::exists(backup));
    QCOMPARE(shell(path, QStringLiteral("pragma integrity_check;")).out, QStringLiteral("ok\n"));
    QCOMPARE(shell(path, QStringLiteral("pragma user_version;")).out,
             QString::number(kSchemaVersion) + u'\n');
    QCOMPARE(shell(path, QStringLiteral(
                             "select count(*) from sqlite_master where sql like "
                             "'%ORADATE%' or instr(sql, 'ora_date') or instr(sql, 'ora_number');"))
                 .out,
             QStringLiteral("0\n"));
    QCOMPARE(shell(path, QStringLiteral("select DAN, VREDNOST_S from NRS_DOG_DETAILS;")).out,
             QStringLiteral("2026-03-01|1234.5\n"));
    QCOMPARE(shell(path, QStringLiteral("select REFSTPOROCILA from NRS_DOG order by DAN;")).out,
             QStringLiteral("CAP00000\nCAP00001\n"));
    // The copy holds the database as it was.
    QVERIFY(shell(backup, QStringLiteral("select sql from sqlite_master where name='NRS_DOG';"))
                .out.contains(QStringLiteral("ORADATE")));

    // Once: the next logon changes nothing and makes no second copy.
    TOracleSession again;
    again.LogonDatabase = path;
    again.LogOn();
    again.LogOff();
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pred-nadgradnjo*")}).size(), 1);
}

void TstEmbeddedDatabase::notAVardelDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << "empty"
                                << "ni baza Vardel: v njej ni tabele NRS_SIF";
    QTest::newRow("/dev/null") << "devnull"
                               << "ni baza Vardel: v njej ni tabele NRS_SIF";
    QTest::newRow("another SQLite database") << "other"
                                             << "ni baza Vardel: v njej ni tabele NRS_SIF";
    QTest::newRow("a table missing") << "partial"
                                     << "manjka tabela NRS_COPY";
}

void TstEmbeddedDatabase::notAVardelDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("baza.db"));
    if (kind == QLatin1String("devnull")) {
        path = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        const QString sql = kind == QLatin1String("other")
                                ? QStringLiteral("create table naslovi(ime text);")
                                : sqliteSchemaScript().replace(QStringLiteral("NRS_COPY"),
                                                               QStringLiteral("NRS_KOPIJA"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        WorkstationFormats formats;
        registerSqliteFunctions(db, &formats);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = kind == QLatin1String("devnull") ? QByteArray() : [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    TOracleSession session;
    session.LogonDatabase = path;
    const QString error = messageOf([&] { session.LogOn(); });
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!session.Connected());
    if (kind != QLatin1String("devnull")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before); // nothing written into a file that is not ours
    }
}

// A database on a medium mounted read-only: the program logs on and reads; a write is refused
// with a message that says why. Needs the right to mount a small file system (root).
void TstEmbeddedDatabase::readOnlyMedium()
{
    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toUtf8();
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=8m") != 0)
        QSKIP("a small file system cannot be mounted here (not root)");
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString path = QDir(dir.path()).filePath(QStringLiteral("baza.db"));
    createEmbeddedDatabase(path, true, false);
    {
        TOracleSession session;
        session.LogonDatabase = path;
        session.LogOn();
        RunSQL(session,
               QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                              "ID_POROCILA_PARENT) VALUES ('01.03.2026', 1, 1, 'CAP00001', 0)"),
               true);
    }
    QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);

    TOracleSession session;
    session.LogonDatabase = path;
    session.LogOn();
    TOracleQuery q(session);
    q.SQL() << QStringLiteral("select REFSTPOROCILA from NRS_DOG where DAN='01.03.2026'");
    q.Execute();
    QCOMPARE(q.FieldText(QStringLiteral("REFSTPOROCILA")), QStringLiteral("CAP00001"));
    const QString write = messageOf(
        [&] { RunSQL(session, QStringLiteral("UPDATE NRS_DOG SET OBDOBJE_POROCILA='M'"), true); });
    QVERIFY2(write.contains(QStringLiteral("samo za branje")), qPrintable(write));
    const QString block = messageOf([&] { WriteBlock b(session); });
    QVERIFY2(block.contains(QStringLiteral("samo za branje")), qPrintable(block));
}

QTEST_GUILESS_MAIN(TstEmbeddedDatabase)
#include "tst_embedded_database.moc"
