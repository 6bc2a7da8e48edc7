#pragma once
// The signature dialog "Elektronski podpis": the signing user and the pass phrase, and whether
// the configuration file remembers them for the next start.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vardel {

class DialogHost;

class TfPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    // "VARDEL_BPD.ini" in `programFolder` receives what the user chose to remember; an error
    // writing it is shown through `dialogs`.
    TfPasswordDlg(DialogHost &dialogs, const QString &programFolder, QWidget *parent = nullptr);

    QLabel *lKorisnik;
    QLineEdit *eKorisnik; // signing user
    QLabel *lPassPhrase;
    QLineEdit *ePassPhrase; // pass phrase, shown as '*'
    QPushButton *OKBtn;     // "V redu": OKBtnClick, then closes with OK (1)
    QPushButton *CancelBtn; // "Prekliči": closes with Cancel (2)
    QCheckBox *cbZapomniP;  // "Zapomni geslo"
    QCheckBox *cbZapomniK;  // "Zapomni uporabnika"

    // The hexadecimal form the pass phrase is kept in: every character as two upper-case hex
    // digits of its Windows-1250 code.
    static QString Kodiraj(const QString &text);

    // Writes [GnuPG] PassPhrase (Kodiraj of the pass phrase, or empty) and User (the user, or
    // empty) as the check boxes say; both keys are written even when empty. A file that holds
    // a pass phrase is readable by its owner alone.
    void OKBtnClick();

    // The close box and Escape end the dialog with Cancel (2).
    void reject() override;

private:
    DialogHost &m_dialogs;
    QString m_programFolder;
};

} // namespace vardel
