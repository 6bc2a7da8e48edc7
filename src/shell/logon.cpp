/*
 * Prepares a logon and hands control to the main program. The database and user last used are kept
 * in a QSettings INI file. prepareLogon tidies the typed input: it moves a password found in a
 * server URL into the password field and makes an embedded file path absolute. tryLogon tests the
 * result by logging on and straight off again. programStart and ExecProgramStarter then replace
 * this process with "vardel" from the launcher's folder. The database and user go on the command
 * line, and the password goes only in the VARDEL_PASSWORD environment variable.
 */
#include "shell/logon.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "db/backend.h"
#include "db/pg_backend.h"
#include "db/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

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
    // Keys that are missing read as empty strings.
    return {settings.value(kDatabaseKey).toString(), settings.value(kUserKey).toString()};
}

void rememberLogon(const QString &settingsFile, const RememberedLogon &logon)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(kDatabaseKey, logon.database);
    settings.setValue(kUserKey, logon.user);
    // sync writes the file at once, so any write error shows up in status() here rather than being
    // lost when the object is destroyed.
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
            // Returning here keeps the text exactly as typed, because toString could re-encode
            // parts of the URL.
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
    // Whatever LogOn throws reaches the caller unchanged; after a successful logon the session is
    // logged off again at once.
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
    // The third argument is always empty; the password goes in the environment instead, so it does
    // not show in the argument list of process listings.
    start.arguments = QStringList{logon.database, logon.user, QString()};
    start.password = logon.password;
    return start;
}

QStringList programEnvironment(const QStringList &environment, const QString &password)
{
    QStringList result;
    for (const QString &entry : environment) {
        // Any inherited VARDEL_PASSWORD is dropped, so an empty password never passes an older one
        // on.
        if (!entry.startsWith(QLatin1String("VARDEL_PASSWORD=")))
            result << entry;
    }
    if (!password.isEmpty())
        result << QStringLiteral("VARDEL_PASSWORD=") + password;
    return result;
}

void ExecProgramStarter::start(const ProgramStart &start)
{
    // Everything is encoded before the call; the lists keep the bytes alive.
    const QByteArray program = QFile::encodeName(start.program);
    std::vector<QByteArray> arguments{program};
    for (const QString &argument : start.arguments)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environment;
    for (const QString &entry : programEnvironment(
             QProcessEnvironment::systemEnvironment().toStringList(), start.password))
        environment.push_back(entry.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // execve throws away stdio buffers that are not yet written, so they are flushed first.
    std::fflush(nullptr);
    // execve only returns on failure; on success this process becomes the program.
    execve(program.constData(), argv.data(), envp.data());
    const int error = errno;
    // The environment copies are zeroed, which wipes the password bytes from them before the error
    // is thrown.
    for (QByteArray &entry : environment)
        entry.fill('\0');
    throw Exception(QStringLiteral("Programa \"%1\" ni mogoče zagnati: %2")
                        .arg(QDir::toNativeSeparators(start.program), fileErrorText(error)));
}

} // namespace vardel
