/*
 * Lays out the tab in three columns and wires its buttons: the waiting list with its refresh
 * button, the signing controls in the middle, and the signed list with its refresh button. Every
 * refresh and every signing builds a fresh Dispatcher from the shared settings and the tab's one
 * signer. A signing asks for the user and pass phrase through TfPasswordDlg, prefilled from the
 * settings. It then signs each selected waiting name for the settings' recipient and refreshes
 * both lists, while m_signing blocks a second signing.
 */
#include "dispatch/sign_tab.h"

#include "dispatch/dispatch.h"
#include "dispatch/password_dlg.h"
#include "dispatch/signer.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "shell/settings.h"
#include "shell/window_context.h"
#include "widgets/form_helpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardel {

SignTab::SignTab(WindowContext &context, const Settings &settings, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_settings(settings),
      m_signer(std::make_unique<dispatch::GpgSigner>())
{
    setObjectName(QStringLiteral("tsPodpis"));
    bOsveziP = makeButton("bOsveziP", QStringLiteral("Osveži"), this);
    bOsveziP->setAccessibleName(QStringLiteral("Osveži neposlane"));
    lbNeposlana = new QListWidget(this);
    lbNeposlana->setObjectName(QStringLiteral("lbNeposlana"));
    lbNeposlana->setAccessibleName(QStringLiteral("Neposlane datoteke"));
    // With single selection, bSignClick collects at most one name even though it loops over the
    // whole list.
    lbNeposlana->setSelectionMode(QAbstractItemView::SingleSelection);
    bSign = makeButton("bSign", QStringLiteral("Podpis in kriptiranje poročila"), this);
    bSign->setToolTip(QStringLiteral("Podpis"));
    QFont bold = bSign->font();
    bold.setBold(true);
    bSign->setFont(bold);
    lStanje = new QLabel(this);
    lStanje->setObjectName(QStringLiteral("lStanje"));
    lStanje->setWordWrap(true);
    lStanje->hide();
    bPrekini = makeButton("bPrekini", QStringLiteral("Prekini"), this);
    bPrekini->setAccessibleName(QStringLiteral("Prekini podpisovanje"));
    bPrekini->hide();
    bOsveziS = makeButton("bOsveziS", QStringLiteral("Osveži"), this);
    bOsveziS->setAccessibleName(QStringLiteral("Osveži poslane"));
    lbPoslana = new QListWidget(this);
    lbPoslana->setObjectName(QStringLiteral("lbPoslana"));
    lbPoslana->setAccessibleName(QStringLiteral("Poslane datoteke"));
    lbPoslana->setSelectionMode(QAbstractItemView::SingleSelection);

    auto side = [](QPushButton *button, QListWidget *list) {
        auto *layout = new QVBoxLayout;
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(list, 1);
        return layout;
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(side(bOsveziP, lbNeposlana), 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(bSign);
    middle->addWidget(lStanje);
    middle->addWidget(bPrekini, 0, Qt::AlignHCenter);
    middle->addStretch(1);
    layout->addLayout(middle);
    layout->addLayout(side(bOsveziS, lbPoslana), 1);

    onEvent(m_ctx, bOsveziP, &QPushButton::clicked, this, [this] { bOsveziPClick(); });
    onEvent(m_ctx, bOsveziS, &QPushButton::clicked, this, [this] { bOsveziSClick(); });
    onEvent(m_ctx, bSign, &QPushButton::clicked, this, [this] { bSignClick(); });
    // The signer waits for gpg in a nested event loop, so this click is handled while bSignClick
    // is still inside the signing; cancel quits that loop and the process is killed.
    connect(bPrekini, &QPushButton::clicked, this, [this] { m_signer->cancel(); });
}

// Defined here, where Signer is a complete type, because the header holds it in a unique_ptr to a
// type it only declares.
SignTab::~SignTab() = default;

void SignTab::LoadFilesByMask(QListWidget *list, const QString &folder, const QString &mask)
{
    list->addItems(dispatch::LoadFilesByMask(folder, mask));
}

void SignTab::bOsveziPClick()
{
    const dispatch::Dispatcher dispatcher(m_settings, m_ctx.programFolder, *m_signer);
    lbNeposlana->clear();
    // XML names come before PDF names because the second call appends; clearing first keeps a
    // refresh from doubling them.
    LoadFilesByMask(lbNeposlana, dispatcher.programFolder(), QStringLiteral("*.xml"));
    LoadFilesByMask(lbNeposlana, dispatcher.programFolder(), QStringLiteral("*.pdf"));
}

void SignTab::bOsveziSClick()
{
    const dispatch::Dispatcher dispatcher(m_settings, m_ctx.programFolder, *m_signer);
    lbPoslana->clear();
    LoadFilesByMask(lbPoslana, dispatcher.signatureFolder(), QStringLiteral("*.sig"));
}

void SignTab::refreshLists()
{
    bOsveziPClick();
    bOsveziSClick();
}

void SignTab::bSignClick()
{
    // The wait for gpg keeps the event loop running, so without this flag a queued click could
    // start a second signing with the same signer.
    if (m_signing)
        return; // one signing at a time (the button is disabled meanwhile)
    {
        TfPasswordDlg dialog(m_ctx.dialogs, m_ctx.programFolder, this);
        dialog.eKorisnik->setText(m_settings.user);
        // Each box starts checked exactly when a value was remembered, so OK unchanged writes the
        // same values back and unchecking one clears it.
        dialog.cbZapomniK->setChecked(!m_settings.user.isEmpty());
        if (!m_settings.passPhrase.isEmpty())
            dialog.ePassPhrase->setText(m_settings.passPhrase);
        dialog.cbZapomniP->setChecked(!m_settings.passPhrase.isEmpty());
        if (m_ctx.dialogs.exec(dialog) == mrOk) {
            const QString user = dialog.eKorisnik->text();
            const QString passPhrase = dialog.ePassPhrase->text();
            // With both fields empty both messages appear in turn; nothing is signed unless both
            // are filled.
            if (user.isEmpty())
                InformationBox(m_ctx.dialogs, QStringLiteral("Manjka Uporabnik!"));
            if (passPhrase.isEmpty())
                InformationBox(m_ctx.dialogs, QStringLiteral("Manjka Geslo!"));
            if (!user.isEmpty() && !passPhrase.isEmpty()) {
                // The names first: the lists may be refreshed while gpg runs.
                QStringList names;
                for (int i = 0; i < lbNeposlana->count(); ++i) {
                    if (lbNeposlana->item(i)->isSelected())
                        names << lbNeposlana->item(i)->text();
                }
                // A failed or cancelled file does not stop the next one, since the signer clears
                // its cancel flag at each signing.
                for (const QString &name : names)
                    SignAndSend(name, user, passPhrase, m_settings.atvpUser);
            }
        }
    }
    // Reached also after Prekliči or missing input, so the lists always show the folders' current
    // contents.
    bOsveziSClick();
    bOsveziPClick();
}

void SignTab::SignAndSend(const QString &F, const QString &user, const QString &passPhrase,
                          const QString &recipient)
{
    dispatch::Dispatcher dispatcher(m_settings, m_ctx.programFolder, *m_signer);
    const auto busy = [this, &F](bool on) {
        m_signing = on;
        bSign->setEnabled(!on);
        lStanje->setText(on ? QStringLiteral("Podpisujem %1 …").arg(F) : QString());
        lStanje->setVisible(on);
        bPrekini->setVisible(on);
        // The keyboard stays at hand: "Prekini" while gpg runs, the waiting list afterwards.
        (on ? static_cast<QWidget *>(bPrekini) : lbNeposlana)->setFocus();
    };
    busy(true);
    dispatch::SendOutcome outcome;
    // On an exception the tab is put back to idle before the exception propagates; otherwise
    // m_signing would stay set and bSign disabled.
    try {
        outcome = dispatcher.SignAndSend(F, user, passPhrase, recipient);
    } catch (...) {
        busy(false);
        throw;
    }
    busy(false);
    // The messages appear only after busy(false), one box each in the outcome's order, so the
    // status line and Prekini are already hidden.
    for (const QString &message : outcome.messages)
        InformationBox(m_ctx.dialogs, message);
}

} // namespace vardel
