#pragma once
// The launcher's window "Vardel – prijava": the database (a file chosen with "Prebrskaj ..." or
// a server address), the user and the password. "Prijava" tries the logon through the access
// layer off the GUI thread; a database that cannot be opened is reported here, in the message
// dialog, and the window stays for another try. A good logon remembers the database and the
// user (never the password), starts the program and ends the window with Accepted.

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace vardel {

class DialogHost;
class ProgramStarter;
struct LogonRequest;

class LogonWindow : public QDialog
{
    Q_OBJECT
public:
    // `settingsFile` keeps the remembered database and user; `launcherFolder` holds "vardel".
    LogonWindow(DialogHost &dialogs, ProgramStarter &starter, QString settingsFile,
                QString launcherFolder, QWidget *parent = nullptr);
    ~LogonWindow() override;

    QLineEdit *eBaza;
    QPushButton *bPrebrskaj;
    QLineEdit *eUporabnik;
    QLineEdit *eGeslo;
    QPushButton *bPrijava;
    QPushButton *bPreklici;

    // True while a logon is being tried.
    bool busy() const { return m_trial != nullptr; }

    void bPrebrskajClick();
    void bPrijavaClick();

Q_SIGNALS:
    // A tried logon has ended, well or not (the window is accepted already when it went well).
    void logonTried();

protected:
    // Escape, "Prekliči" or the close box; a logon being tried is then not used.
    void reject() override;

private:
    void logonFinished(const LogonRequest &logon, const QString &error);
    void setBusy(bool busy);

    DialogHost &m_dialogs;
    ProgramStarter &m_starter;
    QString m_settingsFile;
    QString m_launcherFolder;
    QThread *m_trial = nullptr;
    bool m_cancelled = false;
    QPointer<QWidget> m_focusBefore;
};

} // namespace vardel
