#include "test_database.h"

#include "db/schema.h"

#include <QStringList>

namespace vardel::test {

TestDatabase::TestDatabase(bool demo)
{
    m_dirPath = m_dir.path();
    m_path = m_dir.filePath(QStringLiteral("test.db"));
    db::createEmbeddedDatabase(m_path, demo, false);
    m_session = std::make_unique<db::TOracleSession>();
    m_session->LogonDatabase = m_path;
    m_session->LogOn();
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
    return q.Eof() ? QString() : q.FieldText(q.FieldName(0));
}

QStringList TestDatabase::rows(const QString &query)
{
    db::TOracleQuery q(*m_session);
    q.SQL() = QStringList{query};
    q.Execute();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int c = 0; c < q.FieldCount(); ++c)
            values << q.FieldText(q.FieldName(c));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace vardel::test
