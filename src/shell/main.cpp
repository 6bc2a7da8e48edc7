// Program entry: "vardel DATABASE USER PASSWORD". With fewer than three arguments the program
// ends at once, silently; it always ends with exit code 0.
//
// An empty PASSWORD argument with the environment variable VARDEL_PASSWORD set takes the
// password from there: the launcher vardel-logon hands it over so, because an argument list
// can be read by every user of the machine and a process's environment only by its owner. The
// variable is wiped and removed at once, so no program started later (gpg) inherits it.

#include "common/errors.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/program_folder.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>

namespace {

// The last line of defence: an error that leaves any event handler is shown in the standard
// error box and the window stays usable.
class VardelApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const vardel::Exception &e) {
            vardel::StandardErrorBox(m_dialogs, e.message());
        } catch (const std::exception &e) {
            vardel::StandardErrorBox(m_dialogs, QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

private:
    vardel::ModalDialogHost m_dialogs;
};

// The password the launcher left in the environment; the variable is overwritten in place
// (so the process's initial environment no longer shows it) and removed.
QString takePasswordFromEnvironment()
{
    char *value = std::getenv("VARDEL_PASSWORD");
    if (!value)
        return QString();
    const QString password = QString::fromLocal8Bit(value);
    std::memset(value, 0, std::strlen(value));
    unsetenv("VARDEL_PASSWORD");
    return password;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 0;
    QString environmentPassword = takePasswordFromEnvironment();
    VardelApplication app(argc, argv);
    const QStringList args = app.arguments();
    vardel::ModalDialogHost dialogs;
    QString folder;
    try {
        folder = vardel::programFolder();
    } catch (const vardel::Exception &e) {
        // The window still comes up; it reports the missing configuration file as usual.
        vardel::StandardErrorBox(dialogs, e.message());
        folder = vardel::locateProgramFolder(vardel::currentFolderInputs()).path;
    }
    vardel::TfVARDEL_BPD window(dialogs, folder);
    window.OracleSession1.LogonDatabase = args.value(1);
    window.OracleSession1.LogonUsername = args.value(2);
    window.OracleSession1.LogonPassword =
        args.value(3).isEmpty() ? environmentPassword : args.value(3);
    environmentPassword.fill(QChar(0));
    window.show();
    app.exec();
    return 0;
}
