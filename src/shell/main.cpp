// Program entry: "vardel DATABASE USER PASSWORD". With fewer than three arguments the program
// ends at once, silently; it always ends with exit code 0.

#include "common/errors.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"

#include <QApplication>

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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 0;
    VardelApplication app(argc, argv);
    const QStringList args = app.arguments();
    vardel::ModalDialogHost dialogs;
    vardel::TfVARDEL_BPD window(dialogs, QCoreApplication::applicationDirPath());
    window.OracleSession1.LogonDatabase = args.value(1);
    window.OracleSession1.LogonUsername = args.value(2);
    window.OracleSession1.LogonPassword = args.value(3);
    window.show();
    app.exec();
    return 0;
}
