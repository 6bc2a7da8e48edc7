/*
 * Builds and shows the program's message and input dialogs, sized in dialog units derived from the
 * font and centred on the primary screen. ButtonDialog holds the buttons and maps each one to a
 * result code. It routes plain Escape to its escape button and turns a button with result mrNone
 * into a helpRequested signal instead of closing. TMessageForm and TInputQueryForm lay out their
 * controls on top of it. The notice functions, PrikaziSporocilo and VnosVrednosti build a form and
 * hand it to a DialogHost, so a test can answer the dialog in place of a modal loop.
 */
#include "shell/dialogs.h"

#include "shell/dialog_seam.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace vardel {

namespace {

// Fixed-size dialog with a title and only a close button: no resizing, minimize or maximize
// controls.
constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                              Qt::MSWindowsFixedSizeDialogHint;

QRect screenRect()
{
    // With no primary screen, an 800x600 area at the origin is assumed.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

// Uses the widget's current size, so it must run after the size is fixed; a 300-pixel-wide dialog
// on a 1920-wide screen at x 0 goes to x 810.
void centreOnScreen(QWidget &widget)
{
    const QRect screen = screenRect();
    widget.move(screen.x() + (screen.width() - widget.width()) / 2,
                screen.y() + (screen.height() - widget.height()) / 2);
}

QStyle::StandardPixmap standardPixmap(TMessageIcon icon)
{
    // Question and None both map to the question pixmap; TMessageForm adds no image for None.
    switch (icon) {
    case TMessageIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TMessageIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case TMessageIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case TMessageIcon::Question:
    case TMessageIcon::None:
        break;
    }
    return QStyle::SP_MessageBoxQuestion;
}

// Dialogs belong to the window that is active when they appear, so they stay above it.
QWidget *dialogParent()
{
    // QApplication::activeWindow returns null when no window of the application is active, and the
    // dialog is then top-level.
    return QApplication::activeWindow();
}

const TMessageButton kOkButton{QStringLiteral("OK"), mrOk, QStringLiteral("OK")};

void showNotice(DialogHost &host, const QString &caption, const QString &message, TMessageIcon icon)
{
    // A single OK button serves as both the default and the Escape button.
    TMessageForm form(caption, message, icon, {kOkButton}, 0, 0, dialogParent());
    host.exec(form);
}

} // namespace

int DialogUnits::horz(int units) const
{
    // x is the average character width in pixels, and 4 horizontal units make one width: with x=7,
    // 50 units give (350+2)/4 = 88 pixels.
    return (units * x + 2) / 4; // MulDiv: rounded
}

int DialogUnits::vert(int units) const
{
    // y is the font height, and 8 vertical units make one height: with y=16, 14 units give
    // (224+4)/8 = 28 pixels.
    return (units * y + 4) / 8;
}

DialogUnits dialogUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    DialogUnits units;
    // The average advance of the 52 letters, divided as an integer: a total of 364 gives 7.
    units.x = metrics.horizontalAdvance(
                  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
              52;
    units.y = metrics.height();
    return units;
}

QString applicationTitleFor(const QString &executablePath)
{
    // An empty name stays empty; '/opt/x/myapp.bin' gives 'Myapp', and 'MYAPP.exe' also gives
    // 'Myapp'.
    const QString name = QFileInfo(executablePath).completeBaseName();
    if (name.isEmpty())
        return name;
    // Upper case for the first letter: a Linux program's file name is in lower case, and the
    // title must read as it did for the Windows program ("Vardel").
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

// A single & is dropped and && becomes one &: '&V redu' gives 'V redu', 'A && B' gives 'A & B',
// and a trailing & disappears.
QString stripAccelerator(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text;
}

// --- ButtonDialog ---------------------------------------------------------------------------

ButtonDialog::ButtonDialog(QWidget *parent) : QDialog(parent, kFixedDialogFlags) {}

QPushButton *ButtonDialog::addButton(const TMessageButton &definition)
{
    // Buttons are kept in creation order with their results. An mrNone button emits helpRequested
    // and leaves the dialog open; every other result closes it through done.
    auto *button = new QPushButton(definition.caption, this);
    button->setObjectName(definition.name);
    button->setAccessibleName(stripAccelerator(definition.caption));
    m_buttons.append(button);
    m_results.insert(button, definition.result);
    const int result = definition.result;
    connect(button, &QPushButton::clicked, this, [this, result] {
        if (result == mrNone)
            Q_EMIT helpRequested();
        else
            done(result);
    });
    return button;
}

// Null leaves the dialog with no default button; otherwise Enter presses this button and it
// receives focus.
void ButtonDialog::setDefaultButton(QPushButton *button)
{
    m_default = button;
    if (button) {
        button->setDefault(true);
        button->setFocus();
    }
}

QStringList ButtonDialog::buttonCaptions() const
{
    QStringList captions;
    for (const QPushButton *button : m_buttons)
        captions.append(button->text());
    return captions;
}

QPushButton *ButtonDialog::button(const QString &caption) const
{
    for (QPushButton *button : m_buttons) {
        // Matches either the raw caption or the caption without accelerator marks; the first
        // button created wins.
        if (button->text() == caption || stripAccelerator(button->text()) == caption)
            return button;
    }
    return nullptr;
}

// Clicks the button as a user would and returns result(): for a closing button its result code,
// for Help the unchanged previous value, and -1 when no caption matches.
int ButtonDialog::press(const QString &caption)
{
    QPushButton *target = button(caption);
    if (!target)
        return -1;
    target->click();
    return result();
}

// Every QDialog rejection path, such as the window's close button, yields mrCancel rather than
// QDialog::Rejected.
void ButtonDialog::reject()
{
    done(mrCancel);
}

void ButtonDialog::keyPressEvent(QKeyEvent *event)
{
    // Plain Escape clicks the escape button, so its own result code is returned; with no escape
    // button, Escape is swallowed and the dialog stays open. Modified Escape and other keys go to
    // QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_escape)
            m_escape->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TMessageForm ---------------------------------------------------------------------------

TMessageForm::TMessageForm(const QString &caption, const QString &message, TMessageIcon icon,
                           const QList<TMessageButton> &buttons, int defaultIndex, int escapeIndex,
                           QWidget *parent)
    : ButtonDialog(parent), m_message(message), m_icon(icon)
{
    setWindowTitle(caption);
    const DialogUnits du = dialogUnits(font());
    const QFontMetrics metrics(font());
    const int horzMargin = du.horz(8);
    const int vertMargin = du.vert(8);
    const int horzSpacing = du.horz(10);
    const int vertSpacing = du.vert(10);
    const int buttonHeight = du.vert(14);
    const int buttonSpacing = du.horz(4);
    constexpr int iconSize = 32;

    // The message wraps at half the screen width, and boundingRect gives its wrapped size.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, screenRect().width() / 2, 0),
                                                Qt::AlignLeft | Qt::TextWordWrap, message);
    int iconTextWidth = textRect.width();
    int iconTextHeight = textRect.height();
    // An icon adds 32 pixels plus spacing to the left of the text and raises the height to at
    // least 32.
    if (icon != TMessageIcon::None) {
        iconTextWidth += iconSize + horzSpacing;
        iconTextHeight = std::max(iconTextHeight, iconSize);
    }

    // Buttons are 50 units wide; a caption that would not fit widens its own button.
    QList<int> widths;
    int groupWidth = 0;
    for (const TMessageButton &definition : buttons) {
        // With x=7 the minimum width is 88; a caption 120 pixels wide gets 120+14 = 134.
        const int width =
            std::max(du.horz(50),
                     metrics.horizontalAdvance(stripAccelerator(definition.caption)) + du.horz(8));
        widths.append(width);
        groupWidth += width;
    }
    if (!buttons.isEmpty())
        groupWidth += buttonSpacing * int(buttons.size() - 1);

    // The client area fits the wider of the icon-and-text block and the button row, plus a margin
    // on each side.
    const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    setFixedSize(clientWidth, clientHeight);

    if (icon != TMessageIcon::None) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(style()->standardIcon(standardPixmap(icon)).pixmap(iconSize, iconSize));
        image->setGeometry(horzMargin, vertMargin, iconSize, iconSize);
    }

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Message"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setText(message);
    // The text sits to the right of the icon when there is one, and otherwise starts at the
    // margin.
    m_label->setGeometry(iconTextWidth - textRect.width() + horzMargin, vertMargin,
                         textRect.width(), textRect.height());

    // The button row is centred horizontally below the taller of the icon and the text.
    int x = (clientWidth - groupWidth) / 2;
    const int y = iconTextHeight + vertMargin + vertSpacing;
    QList<QPushButton *> created;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QPushButton *button = addButton(buttons[i]);
        button->setGeometry(x, y, widths[i], buttonHeight);
        x += widths[i] + buttonSpacing;
        created.append(button);
    }
    // QList::value returns nullptr for an index out of range, such as -1, leaving no default or
    // escape button.
    setDefaultButton(created.value(defaultIndex, nullptr));
    setEscapeButton(created.value(escapeIndex, nullptr));

    centreOnScreen(*this);
}

// --- TInputQueryForm ------------------------------------------------------------------------

TInputQueryForm::TInputQueryForm(const QString &caption, const QString &prompt,
                                 const QString &value, QWidget *parent)
    : ButtonDialog(parent), m_prompt(prompt)
{
    setWindowTitle(caption);
    const DialogUnits du = dialogUnits(font());
    // 180 by 63 dialog units, so the size follows the font.
    setFixedSize(du.horz(180), du.vert(63));

    m_label = new QLabel(prompt, this);
    m_label->setObjectName(QStringLiteral("Prompt"));
    m_label->move(du.horz(8), du.vert(8));
    m_label->adjustSize();

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setAccessibleName(stripAccelerator(prompt));
    m_edit->setMaxLength(255);
    m_edit->setText(value);
    m_edit->selectAll();
    m_edit->setGeometry(du.horz(8), du.vert(19), du.horz(164), m_edit->sizeHint().height());
    m_label->setBuddy(m_edit);

    // Enter presses "V redu" and Escape presses "Prekliči"; the edit still takes the initial
    // focus.
    QPushButton *ok = addButton({QStringLiteral("&V redu"), mrOk, QStringLiteral("OK")});
    ok->setGeometry(du.horz(38), du.vert(41), du.horz(50), du.vert(14));
    QPushButton *cancel =
        addButton({QStringLiteral("&Prekliči"), mrCancel, QStringLiteral("Cancel")});
    cancel->setGeometry(du.horz(92), du.vert(41), du.horz(50), du.vert(14));
    setDefaultButton(ok);
    setEscapeButton(cancel);
    m_edit->setFocus(); // typing goes into the edit; Enter still presses "&V redu"

    centreOnScreen(*this);
}

// --- The main window's notices --------------------------------------------------------------

void Napaka(DialogHost &host, const QString &message, const QString &buttonText)
{
    // One button with the caller's caption, which serves as both the default and the Escape
    // button.
    TMessageForm form(QStringLiteral("Opozorilo!"), message, TMessageIcon::Warning,
                      {{buttonText, mrOk, QStringLiteral("OK")}}, 0, 0, dialogParent());
    host.exec(form);
}

int Opozorilo(DialogHost &host, const QString &message, const QString &confirmText,
              const QString &cancelText)
{
    TMessageForm form(QStringLiteral("Opozorilo!"), message, TMessageIcon::Warning,
                      {{confirmText, mrOk, QStringLiteral("OK")},
                       {cancelText, mrCancel, QStringLiteral("Cancel")}},
                      0, 1, dialogParent());
    // Any other result, including an unexpected code from a scripted host, is reported as
    // mrCancel.
    return host.exec(form) == mrOk ? mrOk : mrCancel;
}

void SporociNapako(DialogHost &host, const QString &message)
{
    // This notice has a fixed caption, while InformationBox and StandardErrorBox take the
    // application title.
    showNotice(host, QStringLiteral("Error"), message, TMessageIcon::Error);
}

void InformationBox(DialogHost &host, const QString &message)
{
    showNotice(host, applicationTitle(), message, TMessageIcon::None);
}

void StandardErrorBox(DialogHost &host, const QString &message)
{
    showNotice(host, applicationTitle(), message, TMessageIcon::Error);
}

// --- The Slovenian message dialog -----------------------------------------------------------

std::unique_ptr<TMessageForm> UstvariSporocilo(const QString &message, TMsgDlgType type,
                                               TMsgDlgButtons buttons)
{
    struct ButtonKind
    {
        TMsgDlgBtn flag;
        TMessageButton definition;
    };
    // Buttons appear in the order of this table, whatever the order of the requested flags.
    static const ButtonKind kinds[] = {
        {TMsgDlgBtn::mbYes, {QStringLiteral("&Da"), mrYes, QStringLiteral("Yes")}},
        {TMsgDlgBtn::mbNo, {QStringLiteral("&Ne"), mrNo, QStringLiteral("No")}},
        {TMsgDlgBtn::mbOK, {QStringLiteral("&V redu"), mrOk, QStringLiteral("OK")}},
        {TMsgDlgBtn::mbCancel, {QStringLiteral("&Prekliči"), mrCancel, QStringLiteral("Cancel")}},
        {TMsgDlgBtn::mbAbort, {QStringLiteral("P&rekini"), mrAbort, QStringLiteral("Abort")}},
        {TMsgDlgBtn::mbRetry, {QStringLiteral("P&onovi"), mrRetry, QStringLiteral("Retry")}},
        {TMsgDlgBtn::mbIgnore, {QStringLiteral("Pr&ezri"), mrIgnore, QStringLiteral("Ignore")}},
        {TMsgDlgBtn::mbAll, {QStringLiteral("&Vse"), mrAll, QStringLiteral("All")}},
        {TMsgDlgBtn::mbHelp, {QStringLiteral("Po&moč"), mrNone, QStringLiteral("Help")}},
    };

    QString caption;
    TMessageIcon icon = TMessageIcon::None;
    switch (type) {
    case TMsgDlgType::mtWarning:
        caption = QStringLiteral("Opozorilo");
        icon = TMessageIcon::Warning;
        break;
    case TMsgDlgType::mtError:
        caption = QStringLiteral("Napaka");
        icon = TMessageIcon::Error;
        break;
    case TMsgDlgType::mtInformation:
        caption = QStringLiteral("Informacija");
        icon = TMessageIcon::Information;
        break;
    case TMsgDlgType::mtConfirmation:
        caption = QStringLiteral("Potrditev");
        icon = TMessageIcon::Question;
        break;
    // A custom dialog has no icon and takes the application title as its caption.
    case TMsgDlgType::mtCustom:
        caption = applicationTitle();
        break;
    }

    QList<TMessageButton> definitions;
    QList<TMsgDlgBtn> flags;
    for (const ButtonKind &kind : kinds) {
        if (buttons.testFlag(kind.flag)) {
            definitions.append(kind.definition);
            flags.append(kind.flag);
        }
    }
    // Picks the first preferred button present: Yes|No|Cancel gives the default Yes (index 0) and
    // Escape Cancel (index 2).
    const auto indexOfFirst = [&flags](std::initializer_list<TMsgDlgBtn> preference) {
        for (TMsgDlgBtn flag : preference) {
            if (flags.contains(flag))
                return int(flags.indexOf(flag));
        }
        return -1;
    };
    const int defaultIndex =
        indexOfFirst({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry});
    const int escapeIndex =
        indexOfFirst({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK});
    return std::make_unique<TMessageForm>(caption, message, icon, definitions, defaultIndex,
                                          escapeIndex, dialogParent());
}

int PrikaziSporocilo(DialogHost &host, const QString &message, TMsgDlgType type,
                     TMsgDlgButtons buttons, int helpContext, int left, int top)
{
    std::unique_ptr<TMessageForm> form = UstvariSporocilo(message, type, buttons);
    form->setHelpContext(helpContext);
    // A negative coordinate keeps the centred position on that axis: left 100 with top -1 moves
    // the dialog only horizontally.
    if (left >= 0 || top >= 0)
        form->move(left >= 0 ? left : form->x(), top >= 0 ? top : form->y());
    return host.exec(*form);
}

int PrikaziNapako(DialogHost &host, const QString &message)
{
    return PrikaziSporocilo(host, message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, 0, -1, -1);
}

bool VnosVrednosti(DialogHost &host, const QString &caption, const QString &prompt, QString &value)
{
    TInputQueryForm form(caption, prompt, value, dialogParent());
    // value changes only on confirmation; Prekliči, Escape or closing the window leave it as it
    // was.
    if (host.exec(form) != mrOk)
        return false;
    value = form.edit()->text();
    return true;
}

} // namespace vardel
