/*
 * Gives each test a database of its own. It is an embedded file in a temporary folder, or, when
 * VARDEL_TEST_BACKEND is postgresql, a freshly created database on the server named by
 * VARDEL_PGTEST_URI. Server databases are created and dropped through a separate libpq connection,
 * while the test's own session logs on to the new database. exec, scalar, rows and refuseInserts
 * all work through that session, and refuseInserts picks its trigger form from the session's
 * backend.
 */
#include "test_database.h"

#include "common/errors.h"
#include "db/pg_backend.h"
#include "db/schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace vardel::test {

namespace {

// Numbers the databases made within one process. With the process id, this keeps names unique
// across parallel test programs.
QAtomicInt databaseCounter;

QString serverUri()
{
    return qEnvironmentVariable("VARDEL_PGTEST_URI");
}

// Runs one statement on the test server's own database (creating or dropping a test's).
void onMaintenanceDatabase(const QString &statement)
{
    PGconn *conn = PQconnectdb(serverUri().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied before PQfinish, because it belongs to the connection being freed.
        const QString reason = QString::fromUtf8(PQerrorMessage(conn));
        PQfinish(conn);
        throw Exception(QStringLiteral("Testni strežnik ni dosegljiv: ") + reason);
    }
    PGresult *r = PQexec(conn, statement.toUtf8().constData());
    // The statement must report PGRES_COMMAND_OK. The reason is read before PQclear frees the
    // result.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString reason = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        throw Exception(statement + QStringLiteral(": ") + reason);
}

// A run on the server backend without a server is skipped as a whole (CTest reads this line).
const bool serverConfigured = [] {
    // This runs during static initialization, before any test, so the whole program exits with the
    // SKIP line.
    if (qEnvironmentVariable("VARDEL_TEST_BACKEND") == QLatin1String("postgresql") &&
        serverUri().isEmpty()) {
        std::fputs("SKIP: the test server is not running (VARDEL_PGTEST_URI is not set)\n", stdout);
        std::exit(0);
    }
    return true;
}();

} // namespace

bool onServer()
{
    return qEnvironmentVariable("VARDEL_TEST_BACKEND") == QLatin1String("postgresql");
}

TestDatabase::TestDatabase(bool demo)
{
    m_dirPath = m_dir.path();
    if (onServer()) {
        if (serverUri().isEmpty())
            throw Exception(QStringLiteral("VARDEL_PGTEST_URI ni nastavljen."));
        // Example: process 4242 making its second database gets "vardel_t4242_1".
        m_serverName = QStringLiteral("vardel_t%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(databaseCounter.fetchAndAddOrdered(1));
        onMaintenanceDatabase(QStringLiteral("CREATE DATABASE %1").arg(m_serverName));
        QUrl uri(serverUri());
        // The server URI is kept and only its path is replaced, so the session reaches the new
        // database with the same credentials.
        uri.setPath(QLatin1Char('/') + m_serverName);
        m_path = uri.toString();
        db::createServerDatabase(m_path, {}, {}, demo, false);
    } else {
        // The embedded database is a file inside the test's temporary folder.
        m_path = m_dir.filePath(QStringLiteral("test.db"));
        db::createEmbeddedDatabase(m_path, demo, false);
    }
    m_session = std::make_unique<db::TOracleSession>();
    m_session->LogonDatabase = m_path;
    m_session->LogOn();
}

TestDatabase::~TestDatabase()
{
    // The session is released before the drop. Only server databases need dropping, and a failed
    // drop is ignored.
    m_session.reset();
    if (!m_serverName.isEmpty()) {
        try {
            onMaintenanceDatabase(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverName));
        } catch (const Exception &) {
            // The cluster is thrown away after the run anyway.
        }
    }
}

void TestDatabase::exec(const QString &statement)
{
    db::RunSQL(*m_session, statement, true);
}

QString TestDatabase::scalar(const QString &query)
{
    db::TOracleQuery q(*m_session);
    q.SQL() = QStringList{query};
    q.Execute();
    // An empty text stands for a query with no rows.
    return q.Eof() ? QString() : q.FieldText(q.FieldName(0));
}

QStringList TestDatabase::rows(const QString &query)
{
    db::TOracleQuery q(*m_session);
    q.SQL() = QStringList{query};
    q.Execute();
    QStringList out;
    // Each row becomes one text with its columns joined by '|', so a row of 1 and "a" gives "1|a".
    // No rows gives an empty list.
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int c = 0; c < q.FieldCount(); ++c)
            values << q.FieldText(q.FieldName(c));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

void TestDatabase::refuseInserts(const QString &table, const QString &condition,
                                 const QString &message)
{
    static QAtomicInt triggerCounter;
    // A per-process counter gives each trigger a distinct name, so several refusals can be active
    // at once.
    const QString name = QStringLiteral("zavrni_%1").arg(triggerCounter.fetchAndAddOrdered(1));
    QString quoted = message;
    // Single quotes are doubled so the message fits inside an SQL string literal: "it's" becomes
    // "it''s".
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // On the server backend, a plpgsql trigger function is created. An empty condition becomes
    // true, so every insert is refused.
    if (auto *server = dynamic_cast<db::PgBackend *>(&m_session->backend())) {
        server->executeScript(
            QStringLiteral("CREATE FUNCTION %1_f() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                           "IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $f$;"
                           "CREATE TRIGGER %1 BEFORE INSERT ON %4 FOR EACH ROW EXECUTE "
                           "FUNCTION %1_f();")
                .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, quoted,
                     table));
        return;
    }
    // On the embedded backend, the condition becomes a WHEN clause. Without one, every insert into
    // the table aborts with the message.
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 %3 BEGIN SELECT RAISE(ABORT, "
                        "'%4'); END")
             .arg(name, table,
                  condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition, quoted));
}

} // namespace vardel::test
