#include "db/backend.h"

#include "common/errors.h"
#include "db/pg_backend.h"
#include "db/qt_backend.h"
#include "db/schema.h"
#include "db/sqlite_backend.h"

#include <QFileInfo>
#include <QSqlDatabase>

namespace vardel::db {

int ResultBuffer::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool isEmbeddedDatabasePath(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
           name.endsWith(QLatin1StringView(".db"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1StringView(".sqlite"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1StringView(".sqlite3"), Qt::CaseInsensitive) ||
           QFileInfo::exists(name);
}

std::unique_ptr<Backend> connectBackend(const LogonParameters &logon)
{
    const QString &name = logon.database;
    if (name.trimmed().isEmpty())
        throw EOracleError(QStringLiteral("Baza podatkov ni podana."));
    if (name.startsWith(QLatin1StringView("sqlite:"), Qt::CaseInsensitive))
        return openEmbeddedDatabase(name.mid(7));
    if (isServerDatabaseName(name))
        return std::make_unique<PgBackend>(logon);
    if (isEmbeddedDatabasePath(name))
        return openEmbeddedDatabase(name);
    // An Oracle name: the OCI driver where a site has one, else an ODBC data source.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QOCI"), logon);
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QODBC"), logon);
    throw EOracleError(QStringLiteral("Povezava z bazo \"%1\" ni mogoča: na tej postaji ni "
                                      "gonilnika za Oracle (QOCI ali QODBC).")
                           .arg(name));
}

} // namespace vardel::db
