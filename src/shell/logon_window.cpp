#include "shell/logon_window.h"

#include "common/errors.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "shell/logon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

namespace vardel {

LogonWindow::LogonWindow(DialogHost &dialogs, ProgramStarter &starter, QString settingsFile,
                         QString launcherFolder, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_starter(starter),
      m_settingsFile(std::move(settingsFile)), m_launcherFolder(std::move(launcherFolder))
{
    setObjectName(QStringLiteral("fLogon"));
    setWindowTitle(QStringLiteral("Vardel – prijava"));

    eBaza = new QLineEdit(this);
    eBaza->setObjectName(QStringLiteral("eBaza"));
    eBaza->setMinimumWidth(360);
    bPrebrskaj = new QPushButton(QStringLiteral("&Prebrskaj ..."), this);
    bPrebrskaj->setObjectName(QStringLiteral("bPrebrskaj"));
    bPrebrskaj->setToolTip(QStringLiteral("Izberite datoteko baze podatkov"));
    bPrebrskaj->setAutoDefault(false);
    eUporabnik = new QLineEdit(this);
    eUporabnik->setObjectName(QStringLiteral("eUporabnik"));
    eGeslo = new QLineEdit(this);
    eGeslo->setObjectName(QStringLiteral("eGeslo"));
    eGeslo->setEchoMode(QLineEdit::Password);

    auto *databaseRow = new QHBoxLayout;
    databaseRow->addWidget(eBaza, 1);
    databaseRow->addWidget(bPrebrskaj);
    auto *databaseLabel = new QLabel(QStringLiteral("&Baza podatkov:"), this);
    databaseLabel->setBuddy(eBaza);
    auto *hint = new QLabel(
        QStringLiteral("Datoteka baze ali postgresql://uporabnik@strežnik:vrata/baza"), this);
    hint->setWordWrap(true);
    hint->setEnabled(false); // greyed: it explains, it is not a value
    auto *userLabel = new QLabel(QStringLiteral("&Uporabnik:"), this);
    userLabel->setBuddy(eUporabnik);
    auto *passwordLabel = new QLabel(QStringLiteral("&Geslo:"), this);
    passwordLabel->setBuddy(eGeslo);

    auto *form = new QFormLayout;
    form->addRow(databaseLabel, databaseRow);
    form->addRow(QString(), hint);
    form->addRow(userLabel, eUporabnik);
    form->addRow(passwordLabel, eGeslo);

    auto *buttons = new QDialogButtonBox(this);
    bPrijava = buttons->addButton(QStringLiteral("P&rijava"), QDialogButtonBox::AcceptRole);
    bPrijava->setObjectName(QStringLiteral("bPrijava"));
    bPrijava->setDefault(true);
    bPreklici = buttons->addButton(QStringLiteral("Pre&kliči"), QDialogButtonBox::RejectRole);
    bPreklici->setObjectName(QStringLiteral("bPreklici"));
    bPreklici->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(eBaza, bPrebrskaj);
    setTabOrder(bPrebrskaj, eUporabnik);
    setTabOrder(eUporabnik, eGeslo);
    setTabOrder(eGeslo, bPrijava);
    setTabOrder(bPrijava, bPreklici);

    connect(bPrebrskaj, &QPushButton::clicked, this, [this] { bPrebrskajClick(); });
    connect(bPrijava, &QPushButton::clicked, this, [this] { bPrijavaClick(); });
    connect(bPreklici, &QPushButton::clicked, this, &QDialog::reject);

    const RememberedLogon last = readRememberedLogon(m_settingsFile);
    eBaza->setText(last.database);
    eUporabnik->setText(last.user);
    // The first field still to fill takes the keyboard.
    QLineEdit *first = last.database.isEmpty() ? eBaza : last.user.isEmpty() ? eUporabnik : eGeslo;
    first->setFocus();
}

LogonWindow::~LogonWindow()
{
    // A logon still being tried ends within the access layer's bounded wait.
    if (m_trial) {
        m_trial->wait();
        delete m_trial;
    }
}

void LogonWindow::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void LogonWindow::bPrebrskajClick()
{
    QString start = QDir::homePath();
    const QFileInfo typed(eBaza->text().trimmed());
    if (!eBaza->text().trimmed().isEmpty() && typed.absoluteDir().exists())
        start = typed.absoluteFilePath();
    QFileDialog dialog(this, QStringLiteral("Izberite bazo podatkov"), start,
                       QStringLiteral("Baze Vardel (*.db *.sqlite *.sqlite3);;Vse datoteke (*)"));
    dialog.setObjectName(QStringLiteral("dlgBaza"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_dialogs.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    eBaza->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    (eUporabnik->text().isEmpty() ? eUporabnik : eGeslo)->setFocus();
}

void LogonWindow::bPrijavaClick()
{
    if (m_trial)
        return;
    m_cancelled = false;
    const LogonRequest logon = prepareLogon({eBaza->text(), eUporabnik->text(), eGeslo->text()});
    // The trial runs off the GUI thread: a server that does not answer keeps the window alive
    // (the access layer gives up after a bounded wait). Only the result crosses back.
    auto error = std::make_shared<QString>();
    m_trial = QThread::create([logon, error] {
        try {
            tryLogon(logon);
        } catch (const Exception &e) {
            *error = e.message();
        } catch (const std::exception &e) {
            *error = QString::fromLocal8Bit(e.what());
        }
    });
    connect(m_trial, &QThread::finished, this, [this, logon, error] {
        m_trial->wait(); // finished is sent just before the thread ends
        delete m_trial;
        m_trial = nullptr;
        setBusy(false);
        if (!m_cancelled)
            logonFinished(logon, *error);
        Q_EMIT logonTried();
    });
    setBusy(true);
    m_trial->start();
}

void LogonWindow::logonFinished(const LogonRequest &logon, const QString &error)
{
    if (!error.isEmpty()) {
        PrikaziNapako(m_dialogs, QStringLiteral("Prijava ni uspela.\n\n") + error);
        return;
    }
    // Remembered first: a starter that replaces the launcher does not come back.
    try {
        rememberLogon(m_settingsFile, {logon.database, logon.user});
    } catch (const Exception &e) {
        // Only the convenience of the next start is lost; the program still starts.
        PrikaziNapako(m_dialogs, e.message());
    }
    try {
        m_starter.start(programStart(m_launcherFolder, logon));
    } catch (const Exception &e) {
        PrikaziNapako(m_dialogs, e.message());
        return;
    }
    eGeslo->clear();
    accept();
}

void LogonWindow::setBusy(bool busy)
{
    if (busy)
        m_focusBefore = focusWidget();
    for (QWidget *w :
         std::initializer_list<QWidget *>{eBaza, bPrebrskaj, eUporabnik, eGeslo, bPrijava})
        w->setEnabled(!busy);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        if (m_focusBefore)
            m_focusBefore->setFocus();
    }
}

} // namespace vardel
