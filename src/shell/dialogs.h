#pragma once
// The program's message and confirmation dialogs: the main window's notices (Napaka, Opozorilo,
// SporociNapako, the information box and the standard error box) and the Slovenian message
// dialog with its input query (UstvariSporocilo, PrikaziSporocilo, PrikaziNapako,
// VnosVrednosti). Every dialog is shown through a DialogHost, so a test can answer it.
//
// Layout is in dialog units of the dialog's font: one horizontal unit is a quarter of the
// average width of the letters A-Z a-z, one vertical unit an eighth of the font's height.

#include <QDialog>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vardel {

class DialogHost;

// Results of the dialogs' buttons (QDialog::exec / DialogHost::exec).
enum ModalResult : int
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// Kinds of the Slovenian message dialog, with their captions "Opozorilo", "Napaka",
// "Informacija", "Potrditev" and, for the custom kind, the application title.
enum class TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

// Buttons of the Slovenian message dialog, placed left to right in this order.
enum class TMsgDlgBtn : unsigned
{
    mbYes = 0x001,    // "&Da", mrYes
    mbNo = 0x002,     // "&Ne", mrNo
    mbOK = 0x004,     // "&V redu", mrOk
    mbCancel = 0x008, // "&Prekliči", mrCancel
    mbAbort = 0x010,  // "P&rekini", mrAbort
    mbRetry = 0x020,  // "P&onovi", mrRetry
    mbIgnore = 0x040, // "Pr&ezri", mrIgnore
    mbAll = 0x080,    // "&Vse", mrAll
    mbHelp = 0x100,   // "Po&moč": does not close the dialog
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum class TMessageIcon
{
    None,
    Warning,
    Error,
    Information,
    Question
};

// One button of a message form: caption (with '&' before the access key), the result it ends
// the dialog with (0: it does not close the dialog, it asks for help), its object name.
struct TMessageButton
{
    QString caption;
    int result = mrNone;
    QString name;
};

// Dialog units of a font (see above).
struct DialogUnits
{
    int x = 4; // average character width of the 52 letters, in pixels
    int y = 8; // font height, in pixels
    int horz(int units) const;
    int vert(int units) const;
};
DialogUnits dialogUnits(const QFont &font);

// The executable's file name without its extension, the first letter in upper case, the rest
// in lower case: "vardel" -> "Vardel", "VARDEL_BPD.exe" -> "Vardel_bpd".
QString applicationTitle();
QString applicationTitleFor(const QString &executablePath);

// A caption without its access key marks: "&V redu" -> "V redu" ("&&" stays one '&').
QString stripAccelerator(const QString &caption);

// A dialog whose buttons end it with their results. Escape clicks the escape button (and does
// nothing when there is none); the window's close box ends it with mrCancel.
class ButtonDialog : public QDialog
{
    Q_OBJECT
public:
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QStringList buttonCaptions() const;
    // The button whose caption is `caption`, with or without its '&' marks; nullptr if none.
    QPushButton *button(const QString &caption) const;
    QPushButton *defaultButton() const { return m_default; }
    QPushButton *escapeButton() const { return m_escape; }
    int buttonResult(const QPushButton *button) const { return m_results.value(button, mrNone); }

    // Clicks the button named by its caption (as a user would) and returns result(); -1 when
    // the dialog has no such button.
    int press(const QString &caption);

    // The window's close box.
    void reject() override;

Q_SIGNALS:
    // A button with result 0 ("Po&moč") was clicked; the dialog stays open.
    void helpRequested();

protected:
    explicit ButtonDialog(QWidget *parent);
    QPushButton *addButton(const TMessageButton &definition);
    void setDefaultButton(QPushButton *button);
    void setEscapeButton(QPushButton *button) { m_escape = button; }
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    QHash<const QPushButton *, int> m_results;
    QPushButton *m_default = nullptr;
    QPushButton *m_escape = nullptr;
};

// The message dialog: icon at the left, the word-wrapped message (at most half the screen
// wide) to its right, the buttons centred in a row below; fixed size, centred on the screen.
class TMessageForm : public ButtonDialog
{
    Q_OBJECT
public:
    // `defaultIndex` and `escapeIndex` index `buttons`; -1 for none.
    TMessageForm(const QString &caption, const QString &message, TMessageIcon icon,
                 const QList<TMessageButton> &buttons, int defaultIndex, int escapeIndex,
                 QWidget *parent = nullptr);

    QString caption() const { return windowTitle(); }
    QString message() const { return m_message; }
    TMessageIcon icon() const { return m_icon; }
    QLabel *messageLabel() const { return m_label; }

    int helpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }

private:
    QString m_message;
    TMessageIcon m_icon;
    QLabel *m_label = nullptr;
    int m_helpContext = 0;
};

// The input query of VnosVrednosti: a prompt, an edit holding the value, "&V redu" (mrOk,
// default) and "&Prekliči" (mrCancel, Escape).
class TInputQueryForm : public ButtonDialog
{
    Q_OBJECT
public:
    TInputQueryForm(const QString &caption, const QString &prompt, const QString &value,
                    QWidget *parent = nullptr);

    QString caption() const { return windowTitle(); }
    QString prompt() const { return m_prompt; }
    QLabel *promptLabel() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }

private:
    QString m_prompt;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
};

// --- The main window's notices --------------------------------------------------------------

// Warning icon, caption "Opozorilo!", one button with `buttonText` (default, answers Escape).
void Napaka(DialogHost &host, const QString &message, const QString &buttonText);
// Warning icon, caption "Opozorilo!"; `confirmText` (default) gives 1, `cancelText`, Escape and
// the close box give 2.
int Opozorilo(DialogHost &host, const QString &message, const QString &confirmText,
              const QString &cancelText);
// Error icon, caption "Error", button "OK".
void SporociNapako(DialogHost &host, const QString &message);
// No icon, caption the application title, button "OK".
void InformationBox(DialogHost &host, const QString &message);
// The box for errors no handler catches: stop icon, caption the application title, "OK".
void StandardErrorBox(DialogHost &host, const QString &message);

// --- The Slovenian message dialog -----------------------------------------------------------

// Builds the dialog, not shown; the caller owns it. Default button: OK, else Yes, else Retry;
// Escape: Cancel, else No, else OK.
std::unique_ptr<TMessageForm> UstvariSporocilo(const QString &message, TMsgDlgType type,
                                               TMsgDlgButtons buttons);
// Builds the dialog, sets its help context, moves it to `left` / `top` where they are 0 or
// more (centred otherwise), shows it and returns its result.
int PrikaziSporocilo(DialogHost &host, const QString &message, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext, int left, int top);
// The error dialog with the "&V redu" button only, centred.
int PrikaziNapako(DialogHost &host, const QString &message);
// Shows the input query; on "&V redu" stores the edit's text into `value` and returns true,
// otherwise leaves `value` and returns false.
bool VnosVrednosti(DialogHost &host, const QString &caption, const QString &prompt, QString &value);

} // namespace vardel
