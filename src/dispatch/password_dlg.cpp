/*
 * Builds the fixed-size signature dialog: the user and pass phrase fields, each with its remember
 * check box below, and the two buttons underneath on the right. The caller fills the fields and
 * check boxes before running it, then reads the typed values from the public fields. OK passes the
 * chosen values to rememberSigner for the program folder and then closes with mrOk. Cancel, the
 * close box and Escape all close with mrCancel.
 */
#include "dispatch/password_dlg.h"

#include "common/errors.h"
#include "shell/dialogs.h"
#include "shell/ini_file.h"
#include "shell/settings.h"
#include "widgets/form_helpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vardel {

TfPasswordDlg::TfPasswordDlg(DialogHost &dialogs, const QString &programFolder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("fPasswordDlg"));
    setWindowTitle(QStringLiteral("Elektronski podpis"));
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    // Without setAutoFillBackground the palette's Window colour would not be painted behind the
    // widgets, so the silver would not show.
    setAutoFillBackground(true);

    eKorisnik = new QLineEdit(this);
    eKorisnik->setObjectName(QStringLiteral("eKorisnik"));
    ePassPhrase = new QLineEdit(this);
    ePassPhrase->setObjectName(QStringLiteral("ePassPhrase"));
    ePassPhrase->setEchoMode(QLineEdit::Password);
    ePassPhrase->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    lKorisnik = makeLabel(QStringLiteral("Uporabnik:"), eKorisnik, this);
    lPassPhrase = makeLabel(QStringLiteral("Geslo:"), ePassPhrase, this);
    for (QLabel *label : {lKorisnik, lPassPhrase}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    OKBtn = new QPushButton(QStringLiteral("V redu"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is also pressed by Enter in either field, so Enter runs the
    // remembering too.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Prekliči"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    cbZapomniP = new QCheckBox(QStringLiteral("Zapomni geslo"), this);
    cbZapomniP->setObjectName(QStringLiteral("cbZapomniP"));
    cbZapomniK = new QCheckBox(QStringLiteral("Zapomni uporabnika"), this);
    cbZapomniK->setObjectName(QStringLiteral("cbZapomniK"));

    auto *grid = new QGridLayout;
    grid->addWidget(lKorisnik, 0, 0);
    grid->addWidget(eKorisnik, 0, 1);
    grid->addWidget(cbZapomniK, 1, 1);
    grid->addWidget(lPassPhrase, 2, 0);
    grid->addWidget(ePassPhrase, 2, 1);
    grid->addWidget(cbZapomniP, 3, 1);
    grid->setVerticalSpacing(2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(eKorisnik, ePassPhrase);
    setTabOrder(ePassPhrase, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    // The check boxes come last in the tab order, after the buttons, so Tab goes from the pass
    // phrase straight to OK.
    setTabOrder(CancelBtn, cbZapomniP);
    setTabOrder(cbZapomniP, cbZapomniK);

    // OKBtnClick runs before done, so the configuration file is written before exec returns;
    // because it catches the errors it reports, the dialog still closes with OK.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        done(mrOk);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // At least the designed client area, centred on the screen.
    setFixedSize(sizeHint().expandedTo(QSize(233, 114)));
    // With no primary screen the dialog keeps the position Qt gives it; otherwise a 240 × 120
    // dialog on a 1920 × 1080 screen at (0, 0) moves to (840, 480).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

QString TfPasswordDlg::Kodiraj(const QString &text)
{
    return vardel::Kodiraj(text);
}

void TfPasswordDlg::OKBtnClick()
{
    try {
        // An unchecked box passes an empty string, so unchecking clears a value remembered earlier
        // rather than leaving it in place.
        rememberSigner(m_programFolder, cbZapomniK->isChecked() ? eKorisnik->text() : QString(),
                       cbZapomniP->isChecked() ? ePassPhrase->text() : QString());
    } catch (const Exception &e) {
        // Not remembering costs the user nothing now: the signing goes on with what was typed.
        StandardErrorBox(m_dialogs, e.message());
    }
}

void TfPasswordDlg::reject()
{
    // QDialog::reject would end with Rejected (0); going through done(mrCancel) gives every way of
    // cancelling the same result.
    done(mrCancel);
}

} // namespace vardel
