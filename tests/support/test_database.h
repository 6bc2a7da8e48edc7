#pragma once
// A fresh database per test: the schema, optionally the demo data, and a session logged on to
// it. Each test builds its own; no test depends on another's order.
//
// The backend is the embedded SQLite file, or, when the environment says
// VARDEL_TEST_BACKEND=postgresql, a database of its own on the test server named by
// VARDEL_PGTEST_URI (the password in PGPASSWORD), created for the test and dropped after it.
// The same test thus runs on both backends; CTest registers such tests twice.

#include "db/session.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vardel::test {

// True when the tests run on the server backend.
bool onServer();
// Skips the calling test function on the server backend (a file of the embedded database is
// what it is about), or on the embedded one when the server is not configured.
#define VARDEL_EMBEDDED_ONLY()                                                                     \
    do {                                                                                           \
        if (vardel::test::onServer())                                                              \
            QSKIP("only for the embedded database");                                               \
    } while (false)

class TestDatabase
{
public:
    explicit TestDatabase(bool demo = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // The first argument of a logon: the file's path, or the server database's URI.
    const QString &path() const { return m_path; }
    // A temporary folder of the test (for files it writes).
    const QString &folder() const { return m_dirPath; }
    bool embedded() const { return m_serverName.isEmpty(); }
    db::TOracleSession &session() { return *m_session; }
    // Runs one statement and commits it.
    void exec(const QString &statement);
    // The first column of the first row as FieldText gives it ("" when there is no row).
    QString scalar(const QString &query);
    // All rows, each row's values joined with '|', rows in the order returned.
    QStringList rows(const QString &query);
    // Makes the database refuse an insert into `table` (where `condition`, written on NEW as
    // both engines read it, holds; always when empty) with `message`: a trigger in the
    // backend's own form, to show what a failure in the middle of a write leaves.
    void refuseInserts(const QString &table, const QString &condition, const QString &message);

private:
    QTemporaryDir m_dir;
    QString m_dirPath;
    QString m_path;
    QString m_serverName; // the server database made for this test
    std::unique_ptr<db::TOracleSession> m_session;
};

} // namespace vardel::test
