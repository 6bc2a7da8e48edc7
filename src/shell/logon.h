#pragma once
// The launcher vardel-logon without its window: what it remembers between runs, how a typed
// logon is prepared, and how the program is started with its three arguments.
//
// The password never reaches an argument list (every user of the machine can read those): the
// program gets an empty third argument and the password in the environment variable
// VARDEL_PASSWORD, which only the user's own processes can read. A server address typed with a
// password in it ("postgresql://user:secret@host/db") is passed on and remembered without it;
// its password is used when the password field is empty.

#include <QString>
#include <QStringList>

namespace vardel {

// The last database and user of a successful logon (never the password).
struct RememberedLogon
{
    QString database;
    QString user;
};

// "vardel-logon.ini" in the user's config folder (~/.config/Vardel, or $XDG_CONFIG_HOME/Vardel).
QString logonSettingsFile();
// Missing file or keys give empty values.
RememberedLogon readRememberedLogon(const QString &settingsFile);
// Throws vardel::Exception when the file cannot be written.
void rememberLogon(const QString &settingsFile, const RememberedLogon &logon);

struct LogonRequest
{
    QString database;
    QString user;
    QString password;
};

// The request as it is tried and passed on: blanks around the database removed, a file path
// made absolute (the program may start in another working folder), a server address without
// its password (taken into `password` when that is empty).
LogonRequest prepareLogon(const LogonRequest &typed);

// Tries the logon through the access layer and logs off again. Throws the access layer's error
// (EOracleError) when the database cannot be opened.
void tryLogon(const LogonRequest &logon);

struct ProgramStart
{
    QString program; // the program "vardel" beside the launcher
    QStringList arguments;
    QString password; // goes into VARDEL_PASSWORD; none when empty
};
ProgramStart programStart(const QString &launcherFolder, const LogonRequest &logon);

// The environment the program gets: the launcher's own (`environment`, "NAME=value" entries),
// without a VARDEL_PASSWORD the launcher itself was given, with `password` when not empty.
QStringList programEnvironment(const QStringList &environment, const QString &password);

// Starts the program; a test puts its own in place.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // Throws vardel::Exception when the program cannot be started.
    virtual void start(const ProgramStart &start) = 0;
};

// Replaces the launcher by the program (exec): the same process goes on as vardel, so the
// desktop's start-up notice, a session manager or a test driver that started the launcher
// follows the program, and no launcher stays behind. Returns only by throwing.
class ExecProgramStarter final : public ProgramStarter
{
public:
    [[noreturn]] void start(const ProgramStart &start) override;
};

} // namespace vardel
