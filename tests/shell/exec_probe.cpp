// Test helper: "exec_probe PASSWORD PROGRAM [ARGUMENT...]" hands over to PROGRAM as the launcher
// hands over to vardel (ExecProgramStarter); when that fails it prints why and ends with 1.

#include "common/errors.h"
#include "shell/logon.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    try {
        vardel::ExecProgramStarter().start({args[1], args.mid(2), args[0]});
    } catch (const vardel::Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    }
    return 1;
}
