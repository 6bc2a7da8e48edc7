// The server backend (PostgreSQL) where it differs from the embedded one: the logon and its
// errors, texts of every kind reaching the table exactly, and a connection that breaks in the
// middle of a write. Runs only on the server backend (the "_pg" run).

#include "common/errors.h"
#include "db/pg_backend.h"
#include "db/schema.h"
#include "db/session.h"
#include "messages.h"
#include "test_database.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vardel;
using vardel::test::messageOf;
using namespace vardel::db;
using vardel::test::TestDatabase;

namespace {

// Runs one statement on a connection of its own (another workstation, an administrator).
QString onOwnConnection(const QString &uri, const QString &statement)
{
    PGconn *conn = PQconnectdb(uri.toUtf8().constData());
    PGresult *r = PQexec(conn, statement.toUtf8().constData());
    const QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                              ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                              : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(conn);
    return value;
}

} // namespace

class TstServerBackend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!test::onServer())
            QSKIP("only for the server backend");
    }

    void logonErrors_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QUrl server(qEnvironmentVariable("VARDEL_PGTEST_URI"));
        QUrl wrongDb = server;
        wrongDb.setPath(QStringLiteral("/ni_take_baze"));
        QTest::newRow("wrong password") << server.toString() << "napačno-geslo-'\"\\"
                                        << "password authentication failed";
        QTest::newRow("no such database") << wrongDb.toString() << ""
                                          << "ni_take_baze";
        QTest::newRow("server not answering") << "postgresql://vardel@127.0.0.1:1/vardel"
                                              << ""
                                              << "ni mogoča";
        QTest::newRow("not a URI libpq reads") << "postgresql://vardel@[::1/vardel"
                                               << ""
                                               << "ni veljaven";
    }
    // A clear logon error, soon, that never shows the password.
    void logonErrors()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TOracleSession session;
        session.LogonDatabase = database;
        session.LogonUsername = QStringLiteral("vardel");
        session.LogonPassword = password;
        QElapsedTimer took;
        took.start();
        const QString error = messageOf([&] { session.LogOn(); });
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!session.Connected());
        if (!password.isEmpty())
            QVERIFY2(!error.contains(password), qPrintable(error));
        QVERIFY(took.elapsed() < 30000);
    }

    // A server that takes the connection and then says nothing: the logon gives up after its
    // bounded wait, and the caller's handler runs meanwhile (the window keeps painting).
    void silentServerIsWaitedForWithAHandler()
    {
        // A socket that listens and never accepts: the system completes the connection.
        const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(silent >= 0);
        const auto closeIt = qScopeGuard([silent] { ::close(silent); });
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(silent, 4), 0);
        QCOMPARE(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
        TOracleSession session;
        session.LogonDatabase = QStringLiteral("postgresql://vardel@127.0.0.1:%1/vardel?"
                                               "connect_timeout=2")
                                    .arg(ntohs(address.sin_port));
        int calls = 0;
        session.WhileConnecting = [&calls] { ++calls; };
        QElapsedTimer took;
        took.start();
        const QString error = messageOf([&] { session.LogOn(); });
        QVERIFY2(error.contains(QStringLiteral("ni mogoča")), qPrintable(error));
        QVERIFY(calls > 0);
        QVERIFY(took.elapsed() < 20000);
    }

    // A database on the server without the program's tables is no Vardel database; the
    // program's user is the database user named in the logon.
    void databaseWithoutTables()
    {
        TestDatabase db(false);
        onOwnConnection(db.path(), QStringLiteral("DROP TABLE nrs_sif"));
        TOracleSession session;
        session.LogonDatabase = db.path();
        QVERIFY(messageOf([&] { session.LogOn(); }).contains(QStringLiteral("ni baza Vardel")));
        session.LogonUsername = QStringLiteral("ni_takega_uporabnika");
        QUrl uri(db.path());
        uri.setUserName({});
        session.LogonDatabase = uri.toString();
        QVERIFY(
            messageOf([&] { session.LogOn(); }).contains(QStringLiteral("ni_takega_uporabnika")));
    }

    // "init" on a server database that holds the tables: refused unless told; told, refused
    // while another connection uses the database.
    void initRefusesADatabaseWithTables()
    {
        TestDatabase db;
        QVERIFY(messageOf([&] {
                    createServerDatabase(db.path(), {}, {}, false, false);
                }).contains(QStringLiteral("že vsebuje tabele programa Vardel")));
        QVERIFY(messageOf([&] {
                    createServerDatabase(db.path(), {}, {}, false, true);
                }).contains(QStringLiteral("je v uporabi")));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF where SSF='OBD'")),
                 QStringLiteral("4"));
    }

    void textsReachTheTableExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"d.o.o.\" '' ''' ");
        QTest::newRow("backslashes") << QStringLiteral("C:\\mapa\\n\\t \\' \\\\");
        QTest::newRow("line breaks") << QStringLiteral("prva\nd\r\nruga\rtretja");
        QTest::newRow("Slovenian letters") << QStringLiteral("Čebelarstvo Šumi Žito čšž ĆćĐđ €");
        QTest::newRow("statement pieces") << QStringLiteral("x'); DELETE FROM NRS_SIF; --");
        QTest::newRow("dollar quoting") << QStringLiteral("$$ $f$ E'\\x41'");
    }
    // The same text through a literal and through a bind comes back as typed.
    void textsReachTheTableExactly()
    {
        QFETCH(QString, text);
        TestDatabase db(false);
        QString literal = text;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        db.exec(QStringLiteral("INSERT INTO OSB (SFOSB, SWIFT, NAZIV) VALUES (1, 'A', '%1')")
                    .arg(literal));
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("INSERT INTO OSB (SFOSB, SWIFT, NAZIV) VALUES (2, 'B', :NAZIV)");
        q.DeclareBind(QStringLiteral("NAZIV"), BindKind::String);
        q.BindValue(QStringLiteral("NAZIV"), text);
        q.Execute();
        db.session().Commit();
        // A statement's text loses its carriage returns, as the layer sends every statement;
        // a bound value keeps them.
        const QString sent = QString(text).remove(QLatin1Char('\r'));
        QCOMPARE(db.rows(QStringLiteral("select NAZIV from OSB order by SFOSB")),
                 (QStringList{sent, text}));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF")), QStringLiteral("0"));
    }

    // The server keeps no NUL character: refused with a clear message, nothing cut or stored.
    void nulIsRefused()
    {
        TestDatabase db(false);
        const QString text = QStringLiteral("pred") + QChar(0) + QStringLiteral("po");
        const QString literal = messageOf([&] {
            db.exec(QStringLiteral("INSERT INTO OSB (SFOSB, NAZIV) VALUES (1, '%1')").arg(text));
        });
        QVERIFY2(literal.contains(QStringLiteral("NUL")), qPrintable(literal));
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("INSERT INTO OSB (SFOSB, NAZIV) VALUES (2, :NAZIV)");
        q.DeclareBind(QStringLiteral("NAZIV"), BindKind::String);
        q.BindValue(QStringLiteral("NAZIV"), text);
        QVERIFY(messageOf([&] { q.Execute(); }).contains(QStringLiteral("NUL")));
        db.session().Rollback();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from OSB")), QStringLiteral("0"));
    }

    void standardConformingStrings()
    {
        TestDatabase db(false);
        auto &server = dynamic_cast<PgBackend &>(db.session().backend());
        PGresult *r = PQexec(server.handle(), "SHOW standard_conforming_strings");
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 0)), QByteArray("on"));
        PQclear(r);
    }

    // The connection breaks in the middle of a write block: the server rolls the block back,
    // the user reads why, and the next action connects again.
    void connectionDropsInAWriteBlock()
    {
        TestDatabase db(false);
        auto &server = dynamic_cast<PgBackend &>(db.session().backend());
        const int pid = PQbackendPID(server.handle());
        const QString error = messageOf([&] {
            runWriteBlock(db.session(), OnWriteError::Raise, [&] {
                RunSQL(db.session(),
                       QStringLiteral("INSERT INTO OSB (SFOSB, NAZIV) VALUES (1, "
                                      "'prva')"),
                       false);
                // An administrator ends the connection (or the network fails) now.
                onOwnConnection(db.path(),
                                QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
                RunSQL(db.session(),
                       QStringLiteral("INSERT INTO OSB (SFOSB, NAZIV) VALUES (2, "
                                      "'druga')"),
                       false);
            });
        });
        QVERIFY2(error.contains(QStringLiteral("prekinjena")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("nepotrjene spremembe niso shranjene")),
                 qPrintable(error));
        // The next action reconnects; nothing of the broken block was stored.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from OSB")), QStringLiteral("0"));
        db.exec(QStringLiteral("INSERT INTO OSB (SFOSB, NAZIV) VALUES (3, 'tretja')"));
        QCOMPARE(onOwnConnection(db.path(), QStringLiteral("select NAZIV from OSB")),
                 QStringLiteral("tretja"));
    }

    // The server down for good: a clear message at the next action, not a hang.
    void serverGoneSaysSo()
    {
        TestDatabase db(false);
        auto &server = dynamic_cast<PgBackend &>(db.session().backend());
        const int pid = PQbackendPID(server.handle());
        onOwnConnection(db.path(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        // The database itself is gone too (dropped by an administrator): no reconnection.
        onOwnConnection(qEnvironmentVariable("VARDEL_PGTEST_URI"),
                        QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false")
                            .arg(QUrl(db.path()).path().mid(1)));
        const QString error = messageOf([&] { db.scalar(QStringLiteral("select 1 from OSB")); });
        QVERIFY2(error.contains(QStringLiteral("ni mogoče obnoviti")) ||
                     error.contains(QStringLiteral("prekinjena")),
                 qPrintable(error));
        onOwnConnection(qEnvironmentVariable("VARDEL_PGTEST_URI"),
                        QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true")
                            .arg(QUrl(db.path()).path().mid(1)));
    }
};

QTEST_GUILESS_MAIN(TstServerBackend)
#include "tst_server_backend.moc"
