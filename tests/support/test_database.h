#pragma once
// A fresh embedded database per test: the schema, optionally the demo data, and a session
// logged on to it. Each test builds its own; no test depends on another's order.

#include "db/session.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vardel::test {

class TestDatabase
{
public:
    explicit TestDatabase(bool demo = true);
    const QString &path() const { return m_path; }
    const QString &folder() const { return m_dirPath; }
    db::TOracleSession &session() { return *m_session; }
    // Runs one statement and commits it.
    void exec(const QString &statement);
    // The first column of the first row as FieldText gives it ("" when there is no row).
    QString scalar(const QString &query);
    // All rows, each row's values joined with '|', rows in the order returned.
    QStringList rows(const QString &query);

private:
    QTemporaryDir m_dir;
    QString m_dirPath;
    QString m_path;
    std::unique_ptr<db::TOracleSession> m_session;
};

} // namespace vardel::test
