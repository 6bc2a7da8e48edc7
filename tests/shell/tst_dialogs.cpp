/*
 * Exercises the message and input dialogs through a ScriptedDialogHost: a test queues an answer,
 * calls a dialog function, then compares what the host recorded, namely caption, text, button
 * captions and result. Answers written as lambdas run while the dialog is live, which is when the
 * form's default and Escape buttons and its icon are read. Data-driven tests name their answer as
 * a string that queueAnswer turns into a host call. Forms built with UstvariSporocilo or
 * constructed directly are never shown, and their geometry is checked in dialog units converted to
 * pixels by the form's own font.
 */
#include "scripted_dialogs.h"
#include "shell/dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace vardel;
using vardel::test::ScriptedDialogHost;

// Registers the two enums so they can serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(vardel::TMsgDlgType)
Q_DECLARE_METATYPE(vardel::TMessageIcon)

namespace {

// Object names are fixed English button names, while captions are Slovenian texts, so tests
// compare both.
QStringList objectNames(const ButtonDialog &dialog)
{
    QStringList names;
    for (const QPushButton *button : dialog.buttons())
        names.append(button->objectName());
    return names;
}

// A missing default or Escape button reads as an empty caption, which is how the abort, retry,
// ignore row expects no Escape button.
QString captionOf(const QPushButton *button)
{
    return button ? button->text() : QString();
}

// Queues one scripted answer by its name: "press:<caption>", "escape", "close", "enter".
void queueAnswer(ScriptedDialogHost &host, const QString &action)
{
    // The prefix "press:" is six characters, so mid(6) keeps the caption, e.g. "press:&Da" gives
    // "&Da"; an unknown name fails the test.
    if (action.startsWith(QStringLiteral("press:")))
        host.press(action.mid(6));
    else if (action == QStringLiteral("escape"))
        host.pressEscape();
    else if (action == QStringLiteral("close"))
        host.closeBox();
    else if (action == QStringLiteral("enter"))
        host.pressDefault();
    else
        QFAIL(qPrintable(action));
}

// Expected centred positions use only this geometry's width and height.
QRect screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void napakaShowsTheButtonTextExactly();
    void opozoriloForm();
    void opozoriloResults_data();
    void opozoriloResults();
    void plainBoxes_data();
    void plainBoxes();
    void applicationTitleFromExecutable_data();
    void applicationTitleFromExecutable();

    void ustvariSporocilo_data();
    void ustvariSporocilo();
    void answers_data();
    void answers();
    void helpButtonDoesNotClose();
    void prikaziSporociloPositionAndHelpContext();
    void prikaziNapako();
    void layoutInDialogUnits();
    void longMessageWrapsAndDialogGrows();

    void inputQueryForm();
    void vnosVrednosti_data();
    void vnosVrednosti();

    void unexpectedDialogDoesNotBlock();
};

// Napaka shows exactly the caption it is given, "Ok" with no '&' added, under the title
// "Opozorilo!", and that single button is both default and Escape.
void tst_Dialogs::napakaShowsTheButtonTextExactly()
{
    ScriptedDialogHost host;
    QString defaultCaption, escapeCaption;
    TMessageIcon icon = TMessageIcon::None;
    // Default button, Escape button and icon are read inside the answer while the dialog runs;
    // form.press supplies the value exec returns.
    host.answer([&](QDialog &dialog) {
        auto &form = dynamic_cast<TMessageForm &>(dialog);
        defaultCaption = captionOf(form.defaultButton());
        escapeCaption = captionOf(form.escapeButton());
        icon = form.icon();
        return form.press(QStringLiteral("Ok"));
    });
    Napaka(host, QStringLiteral("Vrstica že obstaja!"), QStringLiteral("Ok"));

    QCOMPARE(host.shown().size(), 1);
    QCOMPARE(host.shown()[0].caption, QStringLiteral("Opozorilo!"));
    QCOMPARE(host.shown()[0].text, QStringLiteral("Vrstica že obstaja!"));
    QCOMPARE(host.shown()[0].buttons, QStringList{QStringLiteral("Ok")});
    QCOMPARE(defaultCaption, QStringLiteral("Ok"));
    QCOMPARE(escapeCaption, QStringLiteral("Ok"));
    QCOMPARE(icon, TMessageIcon::Warning);
}

// With two captions the first becomes the default button named OK and the second the Escape button
// named Cancel; pressing the first makes Opozorilo return 1.
void tst_Dialogs::opozoriloForm()
{
    ScriptedDialogHost host;
    QString defaultCaption, escapeCaption;
    QStringList names;
    TMessageIcon icon = TMessageIcon::None;
    host.answer([&](QDialog &dialog) {
        auto &form = dynamic_cast<TMessageForm &>(dialog);
        defaultCaption = captionOf(form.defaultButton());
        escapeCaption = captionOf(form.escapeButton());
        names = objectNames(form);
        icon = form.icon();
        return form.press(QStringLiteral("Potrdi"));
    });
    QCOMPARE(Opozorilo(host, QStringLiteral("Ali želite brisati zapis?"), QStringLiteral("Potrdi"),
                       QStringLiteral("Prekliči")),
             1);
    QCOMPARE(host.shown()[0].caption, QStringLiteral("Opozorilo!"));
    QCOMPARE(host.shown()[0].text, QStringLiteral("Ali želite brisati zapis?"));
    QCOMPARE(host.shown()[0].buttons, (QStringList{"Potrdi", "Prekliči"}));
    QCOMPARE(defaultCaption, QStringLiteral("Potrdi"));
    QCOMPARE(escapeCaption, QStringLiteral("Prekliči"));
    QCOMPARE(names, (QStringList{"OK", "Cancel"}));
    QCOMPARE(icon, TMessageIcon::Warning);
}

void tst_Dialogs::opozoriloResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    // Enter clicks the default Potrdi, giving 1; Escape and the close box both end the dialog as
    // Prekliči does, with 2.
    QTest::newRow("confirm") << "press:Potrdi" << 1;
    QTest::newRow("Enter") << "enter" << 1;
    QTest::newRow("cancel") << "press:Prekliči" << 2;
    QTest::newRow("Escape") << "escape" << 2;
    QTest::newRow("close box") << "close" << 2;
}

void tst_Dialogs::opozoriloResults()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    ScriptedDialogHost host;
    queueAnswer(host, action);
    QCOMPARE(Opozorilo(host, QStringLiteral("Ali želite brisati poročilo?"),
                       QStringLiteral("Potrdi"), QStringLiteral("Prekliči")),
             result);
}

void tst_Dialogs::plainBoxes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TMessageIcon>("icon");

    // The box column picks the function in the switch below. Without a fixed title the caption is
    // the title derived from this test's executable, tst_dialogs, which gives "Tst_dialogs" by the
    // rule tested in applicationTitleFromExecutable.
    QTest::newRow("SporociNapako") << 0 << "Error" << TMessageIcon::Error;
    QTest::newRow("information box") << 1 << "Tst_dialogs" << TMessageIcon::None;
    QTest::newRow("standard error box") << 2 << "Tst_dialogs" << TMessageIcon::Error;
}

void tst_Dialogs::plainBoxes()
{
    QFETCH(int, box);
    QFETCH(QString, caption);
    QFETCH(TMessageIcon, icon);

    ScriptedDialogHost host;
    // Starts at Question, which no row expects, so if the answer never ran the icon comparison
    // fails.
    TMessageIcon shownIcon = TMessageIcon::Question;
    bool hasImage = false;
    QString defaultCaption;
    host.answer([&](QDialog &dialog) {
        auto &form = dynamic_cast<TMessageForm &>(dialog);
        shownIcon = form.icon();
        // The test expects an "Image" label exactly when an icon is shown.
        hasImage = form.findChild<QLabel *>(QStringLiteral("Image")) != nullptr;
        defaultCaption = captionOf(form.defaultButton());
        return form.press(QStringLiteral("OK"));
    });
    const QString message = QStringLiteral("Napaka ne najdem poročila.");
    switch (box) {
    case 0:
        SporociNapako(host, message);
        break;
    case 1:
        InformationBox(host, message);
        break;
    default:
        StandardErrorBox(host, message);
        break;
    }
    QCOMPARE(host.shown()[0].caption, caption);
    QCOMPARE(host.shown()[0].text, message);
    QCOMPARE(host.shown()[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(host.shown()[0].result, 1);
    QCOMPARE(defaultCaption, QStringLiteral("OK"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(hasImage, icon != TMessageIcon::None);
}

void tst_Dialogs::applicationTitleFromExecutable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // The title is the file name without its last extension, with the first letter upper case and
    // the rest lower case: "VARDEL_BPD.exe" becomes "Vardel_bpd", "Moj.Program.bin" becomes
    // "Moj.program", and the case change also applies to ŠČŽ.
    QTest::newRow("Linux program") << "/opt/vardel/bin/vardel"
                                   << "Vardel";
    QTest::newRow("Windows name") << "/x/VARDEL_BPD.exe"
                                  << "Vardel_bpd";
    QTest::newRow("only the last extension goes") << "/x/Moj.Program.bin"
                                                  << "Moj.program";
    QTest::newRow("Slovenian capitals") << "/x/ŠČŽ"
                                        << "Ščž";
}

void tst_Dialogs::applicationTitleFromExecutable()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(applicationTitleFor(path), title);
}

void tst_Dialogs::ustvariSporocilo_data()
{
    // Each row gives the button flags and the expected form: captions and object names in display
    // order, and the captions of the default and Escape buttons. Display order follows Yes, No,
    // OK, Cancel and onward, not the order the flags were combined, as the yes and no row built
    // from mbNo | mbYes shows.
    QTest::addColumn<TMsgDlgType>("type");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<TMessageIcon>("icon");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("defaultCaption");
    QTest::addColumn<QString>("escapeCaption");

    using B = TMsgDlgBtn;
    // QFlags are stored as plain ints so one column can hold any combination.
    const auto flags = [](TMsgDlgButtons b) { return int(b.toInt()); };
    // Across these rows the default is OK if present, else Yes, else Retry; Escape is Cancel if
    // present, else No, else OK when it is the only button, and abort, retry, ignore has none.
    QTest::newRow("warning, OK") << TMsgDlgType::mtWarning << flags(B::mbOK) << "Opozorilo"
                                 << TMessageIcon::Warning << QStringList{"&V redu"}
                                 << QStringList{"OK"} << "&V redu"
                                 << "&V redu";
    QTest::newRow("error") << TMsgDlgType::mtError << flags(B::mbOK) << "Napaka"
                           << TMessageIcon::Error << QStringList{"&V redu"} << QStringList{"OK"}
                           << "&V redu"
                           << "&V redu";
    QTest::newRow("information") << TMsgDlgType::mtInformation << flags(B::mbOK) << "Informacija"
                                 << TMessageIcon::Information << QStringList{"&V redu"}
                                 << QStringList{"OK"} << "&V redu"
                                 << "&V redu";
    QTest::newRow("confirmation, yes and no: default yes, Escape no")
        << TMsgDlgType::mtConfirmation << flags(B::mbNo | B::mbYes) << "Potrditev"
        << TMessageIcon::Question << QStringList{"&Da", "&Ne"} << QStringList{"Yes", "No"} << "&Da"
        << "&Ne";
    // mtCustom carries no type title, so the caption falls back to the application title and no
    // icon is drawn.
    QTest::newRow("custom: application title, no icon")
        << TMsgDlgType::mtCustom << flags(B::mbOK | B::mbCancel) << "Tst_dialogs"
        << TMessageIcon::None << QStringList{"&V redu", "&Prekliči"} << QStringList{"OK", "Cancel"}
        << "&V redu"
        << "&Prekliči";
    QTest::newRow("abort, retry, ignore: default retry, no Escape button")
        << TMsgDlgType::mtError << flags(B::mbIgnore | B::mbRetry | B::mbAbort) << "Napaka"
        << TMessageIcon::Error << QStringList{"P&rekini", "P&onovi", "Pr&ezri"}
        << QStringList{"Abort", "Retry", "Ignore"} << "P&onovi"
        << "";
    QTest::newRow("yes, no, cancel")
        << TMsgDlgType::mtConfirmation << flags(B::mbYes | B::mbNo | B::mbCancel) << "Potrditev"
        << TMessageIcon::Question << QStringList{"&Da", "&Ne", "&Prekliči"}
        << QStringList{"Yes", "No", "Cancel"} << "&Da"
        << "&Prekliči";
    // 0x1FF sets the nine lowest bits, one per button, so all nine appear.
    QTest::newRow("every button, in order")
        << TMsgDlgType::mtWarning << 0x1FF << "Opozorilo" << TMessageIcon::Warning
        << QStringList{"&Da",     "&Ne",     "&V redu", "&Prekliči", "P&rekini",
                       "P&onovi", "Pr&ezri", "&Vse",    "Po&moč"}
        << QStringList{"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "Help"}
        << "&V redu"
        << "&Prekliči";
}

void tst_Dialogs::ustvariSporocilo()
{
    QFETCH(TMsgDlgType, type);
    QFETCH(int, buttons);
    QFETCH(QString, caption);
    QFETCH(TMessageIcon, icon);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, names);
    QFETCH(QString, defaultCaption);
    QFETCH(QString, escapeCaption);

    const std::unique_ptr<TMessageForm> form =
        UstvariSporocilo(QStringLiteral("Sporočilo"), type, TMsgDlgButtons::fromInt(uint(buttons)));
    QCOMPARE(form->caption(), caption);
    QCOMPARE(form->message(), QStringLiteral("Sporočilo"));
    QCOMPARE(form->icon(), icon);
    QCOMPARE(form->buttonCaptions(), captions);
    QCOMPARE(objectNames(*form), names);
    QCOMPARE(captionOf(form->defaultButton()), defaultCaption);
    QCOMPARE(captionOf(form->escapeButton()), escapeCaption);
    // Each button's accessible name is its caption with the '&' marks removed, e.g. "P&onovi"
    // gives "Ponovi".
    for (const QPushButton *button : form->buttons())
        QCOMPARE(button->accessibleName(), stripAccelerator(button->text()));
    QVERIFY(!form->isVisible()); // built, not shown
    // The built form is already centred: on a 1920 by 1080 screen a 300 by 120 form sits at (810,
    // 480).
    QCOMPARE(form->pos(), QPoint((screen().width() - form->width()) / 2,
                                 (screen().height() - form->height()) / 2));
}

void tst_Dialogs::answers_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    // Each button ends the dialog with its own code: Yes 6, No 7, OK 1, Cancel 2, Abort 3, Retry
    // 4, Ignore 5, All 8. "press:Ne" shows press matching a caption without its '&'.
    const int all = 0x1FF;
    QTest::newRow("&Da") << all << "press:&Da" << 6;
    QTest::newRow("&Ne") << all << "press:Ne" << 7;
    QTest::newRow("&V redu") << all << "press:&V redu" << 1;
    QTest::newRow("&Prekliči") << all << "press:&Prekliči" << 2;
    QTest::newRow("P&rekini") << all << "press:P&rekini" << 3;
    QTest::newRow("P&onovi") << all << "press:P&onovi" << 4;
    QTest::newRow("Pr&ezri") << all << "press:Pr&ezri" << 5;
    QTest::newRow("&Vse") << all << "press:&Vse" << 8;
    QTest::newRow("Escape with cancel") << all << "escape" << 2;
    QTest::newRow("Enter with OK") << all << "enter" << 1;
    const int yesNo = int((TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo).toInt());
    QTest::newRow("yes/no: Enter is yes") << yesNo << "enter" << 6;
    QTest::newRow("yes/no: Escape is no") << yesNo << "escape" << 7;
    // The close box rejects, giving 2 even though the yes and no dialog has no Cancel button.
    QTest::newRow("yes/no: close box") << yesNo << "close" << 2;
    QTest::newRow("OK only: Escape is OK")
        << int(TMsgDlgButtons(TMsgDlgBtn::mbOK).toInt()) << "escape" << 1;
    // With no Escape button the key leaves the dialog open, so the result stays at the 0 the host
    // set before the answer ran.
    QTest::newRow("no Escape button: Escape does nothing")
        << int((TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry).toInt()) << "escape" << 0;
}

void tst_Dialogs::answers()
{
    QFETCH(int, buttons);
    QFETCH(QString, action);
    QFETCH(int, result);

    ScriptedDialogHost host;
    queueAnswer(host, action);
    // Help context 0 and both coordinates -1, which centre the dialog, as the position test below
    // shows.
    QCOMPARE(PrikaziSporocilo(host, QStringLiteral("Nadaljujem?"), TMsgDlgType::mtConfirmation,
                              TMsgDlgButtons::fromInt(uint(buttons)), 0, -1, -1),
             result);
}

// press here is the form's own method, not the host's: the help button emits helpRequested and
// returns 0 without finishing, OK finishes with 1, and an unknown caption returns -1.
void tst_Dialogs::helpButtonDoesNotClose()
{
    const std::unique_ptr<TMessageForm> form =
        UstvariSporocilo(QStringLiteral("Pomoč?"), TMsgDlgType::mtInformation,
                         TMsgDlgBtn::mbOK | TMsgDlgBtn::mbHelp);
    QSignalSpy help(form.get(), &ButtonDialog::helpRequested);
    QSignalSpy finished(form.get(), &QDialog::finished);

    QCOMPARE(form->press(QStringLiteral("Po&moč")), 0);
    QCOMPARE(help.size(), 1);
    QCOMPARE(finished.size(), 0);

    QCOMPARE(form->press(QStringLiteral("V redu")), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(form->press(QStringLiteral("Ni ga")), -1);
}

void tst_Dialogs::prikaziSporociloPositionAndHelpContext()
{
    ScriptedDialogHost host;
    QList<QPoint> positions;
    QList<QSize> sizes;
    int helpContext = -1;
    const auto record = [&](QDialog &dialog) {
        positions.append(dialog.pos());
        sizes.append(dialog.size());
        helpContext = dynamic_cast<TMessageForm &>(dialog).helpContext();
        return 1;
    };
    // Each builder returns the host, so three answers can be queued in one chain, one per
    // PrikaziSporocilo call.
    host.answer(record).answer(record).answer(record);

    const QString message = QStringLiteral("Sporočilo");
    // A help context of 17 is handed to the form; x 10 and y 20 place it exactly.
    PrikaziSporocilo(host, message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 17, 10, 20);
    QCOMPARE(helpContext, 17);
    PrikaziSporocilo(host, message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0, -1, 0);
    PrikaziSporocilo(host, message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0, -1, -1);

    // A coordinate of -1 centres that axis only: (-1, 0) centres horizontally at the top, and (-1,
    // -1) centres both ways. The same message gives all three forms the same size, so sizes[2]
    // also serves for the middle call.
    const QPoint centred((screen().width() - sizes[2].width()) / 2,
                         (screen().height() - sizes[2].height()) / 2);
    QCOMPARE(positions[0], QPoint(10, 20));
    QCOMPARE(positions[1], QPoint(centred.x(), 0));
    QCOMPARE(positions[2], centred);
}

void tst_Dialogs::prikaziNapako()
{
    ScriptedDialogHost host;
    // The caption is pressed without its '&', while the recorded button keeps "&V redu".
    host.press(QStringLiteral("V redu"));
    QCOMPARE(PrikaziNapako(host, QStringLiteral("Napačen datum.")), 1);
    QCOMPARE(host.shown()[0].caption, QStringLiteral("Napaka"));
    QCOMPARE(host.shown()[0].text, QStringLiteral("Napačen datum."));
    QCOMPARE(host.shown()[0].buttons, QStringList{QStringLiteral("&V redu")});
}

void tst_Dialogs::layoutInDialogUnits()
{
    const std::unique_ptr<TMessageForm> form =
        UstvariSporocilo(QStringLiteral("Kratko."), TMsgDlgType::mtWarning,
                         TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
    // du.horz and du.vert convert dialog units into pixels for the form's font, so the expected
    // layout follows the font rather than fixed pixels.
    const DialogUnits du = dialogUnits(form->font());
    QVERIFY(du.x > 0 && du.y > 0);

    QCOMPARE(form->minimumSize(), form->size()); // fixed size
    QCOMPARE(form->maximumSize(), form->size());

    const auto *image = form->findChild<QLabel *>(QStringLiteral("Image"));
    QVERIFY(image);
    // The 32 by 32 icon is measured in pixels and placed 8 units in from the top left; the text
    // starts 10 units to its right.
    QCOMPARE(image->geometry(), QRect(du.horz(8), du.vert(8), 32, 32));
    const QLabel *label = form->messageLabel();
    QCOMPARE(label->pos(), QPoint(du.horz(8) + 32 + du.horz(10), du.vert(8)));
    QCOMPARE(label->text(), QStringLiteral("Kratko."));

    // Buttons in one row below icon and text, centred, 4 units apart.
    const QList<QPushButton *> &buttons = form->buttons();
    QCOMPARE(buttons.size(), 3);
    // Buttons start 10 units below whichever is taller, the icon or the text; each is 50 by 14
    // units, and neighbours are 4 units apart (right edge plus one plus the gap).
    const int top = du.vert(8) + std::max(32, label->height()) + du.vert(10);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->geometry().top(), top);
        QCOMPARE(buttons[i]->size(), QSize(du.horz(50), du.vert(14)));
        if (i > 0)
            QCOMPARE(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1 + du.horz(4));
    }
    const int leftGap = buttons.first()->x();
    const int rightGap = form->width() - 1 - buttons.last()->geometry().right();
    // The row is centred to within one pixel, allowing for integer rounding of the left and right
    // margins.
    QVERIFY2(std::abs(leftGap - rightGap) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
    // A margin of 8 units below the buttons completes the fixed height.
    QCOMPARE(form->height(), top + du.vert(14) + du.vert(8));
}

void tst_Dialogs::longMessageWrapsAndDialogGrows()
{
    const auto build = [](const QString &message) {
        return UstvariSporocilo(message, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    };
    const std::unique_ptr<TMessageForm> shortForm = build(QStringLiteral("Kratko sporočilo."));
    // Twenty repeats make a text far wider than half the screen, forcing the label to wrap.
    const QString longMessage =
        QStringLiteral("Poročilo ni bilo izvoženo, ker manjka vrednost v celici. ").repeated(20);
    const std::unique_ptr<TMessageForm> longForm = build(longMessage);

    const QLabel *label = longForm->messageLabel();
    const int lineHeight = label->fontMetrics().height();
    // The label is capped at half the screen width and grows to at least three lines instead.
    QVERIFY(label->width() <= screen().width() / 2);
    QVERIFY2(label->height() >= 3 * lineHeight, qPrintable(QString::number(label->height())));
    // The label shows the whole text in the room it was given.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY(longForm->height() > shortForm->height());
    QVERIFY(longForm->width() > shortForm->width());
    // Besides being wider, the long form grows by at least the height of two extra lines.
    QVERIFY(longForm->height() - shortForm->height() >= 2 * lineHeight);
}

// The input form has a fixed size of 180 by 63 units: the prompt sits 8 units in, and the edit 19
// units down is 164 wide, leaving 8 units of margin on each side (8 + 164 + 8 = 180).
void tst_Dialogs::inputQueryForm()
{
    TInputQueryForm form(QStringLiteral("Datum"), QStringLiteral("&Vnesite datum:"),
                         QStringLiteral("12.12.2026"));
    const DialogUnits du = dialogUnits(form.font());
    QCOMPARE(form.caption(), QStringLiteral("Datum"));
    QCOMPARE(form.size(), QSize(du.horz(180), du.vert(63)));
    QCOMPARE(form.minimumSize(), form.maximumSize());

    QCOMPARE(form.promptLabel()->pos(), QPoint(du.horz(8), du.vert(8)));
    // The prompt's buddy is the edit, so the '&' in "&Vnesite datum:" moves focus to it.
    QCOMPARE(form.promptLabel()->buddy(), form.edit());
    QLineEdit *edit = form.edit();
    QCOMPARE(edit->geometry().topLeft(), QPoint(du.horz(8), du.vert(19)));
    QCOMPARE(edit->width(), du.horz(164));
    QCOMPARE(edit->maxLength(), 255);
    QCOMPARE(edit->text(), QStringLiteral("12.12.2026"));
    // The initial value starts fully selected, so typing replaces it.
    QCOMPARE(edit->selectedText(), QStringLiteral("12.12.2026"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("Vnesite datum:"));

    QCOMPARE(form.buttonCaptions(), (QStringList{"&V redu", "&Prekliči"}));
    QCOMPARE(objectNames(form), (QStringList{"OK", "Cancel"}));
    QCOMPARE(captionOf(form.defaultButton()), QStringLiteral("&V redu"));
    QCOMPARE(captionOf(form.escapeButton()), QStringLiteral("&Prekliči"));
    // The buttons sit at 38 and 92 units on row 41; 92 - 38 = 54, the 50 unit width plus a 4 unit
    // gap.
    QCOMPARE(form.buttons()[0]->geometry(),
             QRect(du.horz(38), du.vert(41), du.horz(50), du.vert(14)));
    QCOMPARE(form.buttons()[1]->geometry(),
             QRect(du.horz(92), du.vert(41), du.horz(50), du.vert(14)));
    QCOMPARE(form.buttons()[0]->accessibleName(), QStringLiteral("V redu"));
    QCOMPARE(form.buttons()[1]->accessibleName(), QStringLiteral("Prekliči"));
}

void tst_Dialogs::vnosVrednosti_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("value");

    // Accepting copies the edit's text back into the variable; every way of cancelling leaves
    // "staro" in it.
    QTest::newRow("V redu") << "press:&V redu" << true << "novo";
    QTest::newRow("Enter") << "enter" << true << "novo";
    QTest::newRow("Prekliči") << "press:&Prekliči" << false << "staro";
    QTest::newRow("Escape") << "escape" << false << "staro";
    QTest::newRow("close box") << "close" << false << "staro";
}

void tst_Dialogs::vnosVrednosti()
{
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    QFETCH(QString, value);

    // Typing replaces the whole value, as it is selected; then the scripted action.
    ScriptedDialogHost actions;
    queueAnswer(actions, action);
    // The outer host types into the live edit, then hands the same dialog to the second host,
    // which carries out the scripted action, so one dialog gets both typing and a button, key or
    // close.
    ScriptedDialogHost host;
    QString before;
    host.answer([&](QDialog &dialog) {
        auto &form = dynamic_cast<TInputQueryForm &>(dialog);
        before = form.edit()->text();
        QTest::keyClicks(form.edit(), QStringLiteral("novo"));
        return actions.exec(dialog);
    });

    QString text = QStringLiteral("staro");
    QCOMPARE(VnosVrednosti(host, QStringLiteral("Vnos"), QStringLiteral("Vrednost:"), text),
             accepted);
    QCOMPARE(before, QStringLiteral("staro"));
    QCOMPARE(text, value);
    QCOMPARE(host.shown()[0].caption, QStringLiteral("Vnos"));
    QCOMPARE(host.shown()[0].text, QStringLiteral("Vrednost:"));
}

void tst_Dialogs::unexpectedDialogDoesNotBlock()
{
    ScriptedDialogHost host;
    // Not strict: the unexpected dialog only warns, and ignoreMessage expects that warning, so the
    // test fails if it never comes.
    host.setStrict(false);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unexpected dialog")));
    // With nothing queued the host returns mrCancel, 2, without running the dialog.
    QCOMPARE(Opozorilo(host, QStringLiteral("Ali želite brisati zapis?"), QStringLiteral("Potrdi"),
                       QStringLiteral("Prekliči")),
             2);
    QCOMPARE(host.unexpected().size(), 1);
    QCOMPARE(host.unexpected()[0].text, QStringLiteral("Ali želite brisati zapis?"));
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
