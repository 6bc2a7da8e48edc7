// vardel-logon: the desktop entry's command. Asks for the database, the user and the password,
// tries the logon and starts "vardel DATABASE USER PASSWORD" beside it (the password handed
// over in the environment, see shell/logon.h).

#include "shell/dialog_seam.h"
#include "shell/logon.h"
#include "shell/logon_window.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vardel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vardel")));
    vardel::ModalDialogHost dialogs;
    vardel::ExecProgramStarter starter;
    vardel::LogonWindow window(dialogs, starter, vardel::logonSettingsFile(),
                               QCoreApplication::applicationDirPath());
    dialogs.exec(window);
    return 0;
}
