#include "shell/logon.h"

#include "common/errors.h"
#include "db/backend.h"
#include "db/pg_backend.h"
#include "db/session.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace vardel {

namespace {

const QString kDatabaseKey = QStringLiteral("Prijava/Baza");
const QString kUserKey = QStringLiteral("Prijava/Uporabnik");

} // namespace

QString logonSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Vardel/vardel-logon.ini"));
}

RememberedLogon readRememberedLogon(const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return {settings.value(kDatabaseKey).toString(), settings.value(kUserKey).toString()};
}

void rememberLogon(const QString &settingsFile, const RememberedLogon &logon)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(kDatabaseKey, logon.database);
    settings.setValue(kUserKey, logon.user);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Datoteke \"%1\" ni mogoče zapisati.")
                            .arg(QDir::toNativeSeparators(settingsFile)));
}

LogonRequest prepareLogon(const LogonRequest &typed)
{
    LogonRequest logon = typed;
    logon.database = typed.database.trimmed();
    if (logon.database.isEmpty())
        return logon;
    if (db::isServerDatabaseName(logon.database)) {
        QUrl url(logon.database, QUrl::StrictMode);
        if (!url.isValid())
            return logon; // the access layer names what is wrong with it
        QString password = url.password(QUrl::FullyDecoded);
        QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("password"))) {
            if (password.isEmpty())
                password = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
            query.removeAllQueryItems(QStringLiteral("password"));
            url.setQuery(query);
        } else if (password.isEmpty()) {
            return logon; // passed on as typed
        }
        url.setPassword(QString());
        logon.database = url.toString();
        if (logon.password.isEmpty())
            logon.password = password;
        return logon;
    }
    // A relative file path is made absolute; "sqlite:PATH" and Oracle names stay as typed.
    if (db::isEmbeddedDatabasePath(logon.database) &&
        !logon.database.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        logon.database = QFileInfo(logon.database).absoluteFilePath();
    return logon;
}

void tryLogon(const LogonRequest &logon)
{
    db::TOracleSession session;
    session.LogonDatabase = logon.database;
    session.LogonUsername = logon.user;
    session.LogonPassword = logon.password;
    session.LogOn();
    session.LogOff();
}

ProgramStart programStart(const QString &launcherFolder, const LogonRequest &logon)
{
    ProgramStart start;
    start.program = QDir(launcherFolder).filePath(QStringLiteral("vardel"));
    start.arguments = QStringList{logon.database, logon.user, QString()};
    start.password = logon.password;
    return start;
}

void DetachedProgramStarter::start(const ProgramStart &start)
{
    QProcess process;
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VARDEL_PASSWORD"));
    if (!start.password.isEmpty())
        environment.insert(QStringLiteral("VARDEL_PASSWORD"), start.password);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw Exception(QStringLiteral("Programa \"%1\" ni mogoče zagnati: %2")
                            .arg(QDir::toNativeSeparators(start.program), process.errorString()));
}

} // namespace vardel
