// The tab "Podpis in pošiljanje" in the main window, with the real gpg: the lists and their
// refreshes, the signature dialog and what it writes to VARDEL_BPD.ini, the messages of
// "Podpis in kriptiranje poročila", and giving up a signing that does not end.

#include "dispatch/password_dlg.h"
#include "dispatch/sign_tab.h"
#include "gpg_homes.h"
#include "shell/dialogs.h"
#include "shell/ini_file.h"
#include "test_files.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vardel;
using namespace vardel::test;

namespace {

// Index of the signing tab in PageControl1; the tests switch to it, and to index 0 and back, so
// that the tab's activation code runs.
constexpr int kSignTab = 3;

// The window with its configuration file written anew and read again: the settings the tab
// works with, a signature folder "sig" and an archive folder "arhiv" beside the program.
struct SignFixture : WindowFixture
{
    // The three arguments become Path, User and PassPhrase under [GnuPG]. All are empty by
    // default, so a plain fixture starts with no gpg path and nothing remembered.
    explicit SignFixture(const QByteArray &gnupgPath = QByteArray(),
                         const QByteArray &user = QByteArray(),
                         const QByteArray &passPhraseHex = QByteArray())
        : WindowFixture(false)
    {
        // The file must be written before FormCreate reads it. SIGPath and XMLPath are relative
        // names, and the tests expect them under `folder` as "sig" and "arhiv". ATVP_Uporabnik
        // names the recipient key that the supervisor home can decrypt for.
        writeAll(ini(), "[GnuPG]\r\nPath=" + gnupgPath + "\r\nUser=" + user +
                            "\r\nPassPhrase=" + passPhraseHex +
                            "\r\n[Splo\x9ano]\r\nATVP_Uporabnik=" + GpgHomes::kRecipient.toUtf8() +
                            "\r\nSIGPath=sig\r\nXMLPath=arhiv\r\n");
        // FormCreate reads the settings once. The dialog later shows these values even after the
        // tab has written new ones, which okRemembersAsTheBoxesSay checks.
        window->FormCreate();
        tab = window->tsPodpis;
    }
    QString ini() const { return folder.filePath(QStringLiteral("VARDEL_BPD.ini")); }
    QString path(const QString &name) const { return folder.filePath(name); }
    // Each document holds its own name, so contents differ between files. The returned text is
    // compared with the archived copy and with what decrypting the signature gives back.
    QByteArray document(const QString &name)
    {
        const QByteArray text = "<NRSRoot>" + name.toUtf8() + "</NRSRoot>\n";
        writeAll(path(name), text);
        return text;
    }
    // Returns the item texts in the list's own order, so comparisons also check the order of the
    // entries.
    QStringList items(const QListWidget *list) const
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    void select(const QString &name)
    {
        // MatchExactly means the whole item text must equal the name; a missing name fails the
        // check in this helper.
        const QList<QListWidgetItem *> found = tab->lbNeposlana->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        found.first()->setSelected(true);
    }
    // Answers the signature dialog: types the user and the pass phrase, sets the remember
    // boxes and presses "V redu".
    void typeSigner(const QString &user, const QString &passPhrase, bool rememberUser = false,
                    bool rememberPassPhrase = false)
    {
        // Registers the answer for the next dialog shown. Any dialog that is not the signature
        // dialog is closed as mrCancel. After the button click, the dialog's own result is
        // returned, so the record shows what the button set.
        dialogs.answer([=](QDialog &dialog) {
            auto *d = qobject_cast<TfPasswordDlg *>(&dialog);
            if (!d)
                return int(mrCancel);
            d->eKorisnik->setText(user);
            d->ePassPhrase->setText(passPhrase);
            d->cbZapomniK->setChecked(rememberUser);
            d->cbZapomniP->setChecked(rememberPassPhrase);
            d->OKBtn->click();
            return d->result();
        });
    }
    QString iniValue(const QString &key) const
    {
        // Reloads the file from disk on each call, so it sees what the tab wrote. A missing key
        // gives "<ni ključa>" rather than an empty string, so a key that is present but empty can
        // be told apart from an absent one.
        return IniFile::load(ini())
            .value(QStringLiteral("GnuPG"), key)
            .value_or(QStringLiteral("<ni ključa>"));
    }
    SignTab *tab = nullptr;
};

// A stand-in gpg in `folder`/bin that lists no keys and then hangs.
void hangingGpg(const SignFixture &f)
{
    // The script answers a --list-secret-keys call with exit code 2. Any other call is replaced by
    // a 60-second sleep, so the signing step never ends on its own during the test.
    QDir(f.folder.path()).mkdir(QStringLiteral("bin"));
    const QString gpg = f.path(QStringLiteral("bin/gpg"));
    writeAll(gpg, "#!/bin/sh\ncase \"$*\" in *--list-secret-keys*) exit 2;; esac\nexec sleep 60\n");
    QFile::setPermissions(gpg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestSignTab : public QObject
{
    Q_OBJECT
private:
    // Created once in initTestCase and shared by every test; reset only after the last test.
    std::unique_ptr<GpgHomes> m_homes;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty string means the gpg homes with their keys are ready; otherwise it holds the
        // reason.
        const QString error = GpgHomes::startFor(m_homes);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { m_homes.reset(); }

    void listsFillOnTabActivationAndRefresh()
    {
        SignFixture f;
        for (const char *name : {"KALIN01_1_0001_26.xml", "navodila.pdf", "PRILO01_1_0002_26.xml"})
            f.document(QString::fromLatin1(name));
        writeAll(f.path(QStringLiteral("sig/KALIN01_1_0000_26.sig")), "x");
        // Signing is possible before the tab is ever visited, but the waiting list stays empty
        // until the tab is activated.
        QVERIFY(f.tab->bSign->isEnabled());
        QCOMPARE(f.tab->lbNeposlana->count(), 0);
        // Visiting the tab again and again lists every file once.
        for (int visit = 0; visit < 3; ++visit) {
            // Three leave-and-return rounds must still give three entries, so each activation
            // rebuilds the list instead of appending to it. Files that are not XML, such as the
            // PDF, are listed too.
            f.window->PageControl1->setCurrentIndex(0);
            f.window->PageControl1->setCurrentIndex(kSignTab);
        }
        const QStringList waiting = f.items(f.tab->lbNeposlana);
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(waiting.last(), QStringLiteral("navodila.pdf"));
        QCOMPARE(f.items(f.tab->lbPoslana), QStringList{QStringLiteral("KALIN01_1_0000_26.sig")});

        f.document(QStringLiteral("KALIN01_1_0003_26.xml"));
        writeAll(f.path(QStringLiteral("sig/KALIN01_1_0003_26.sig")), "x");
        // bOsveziP refreshes only the waiting list: the new .sig shows up in lbPoslana only after
        // bOsveziS.
        f.tab->bOsveziP->click();
        QCOMPARE(f.tab->lbNeposlana->count(), 4);
        QCOMPARE(f.tab->lbPoslana->count(), 1);
        f.tab->bOsveziS->click();
        QCOMPARE(f.tab->lbPoslana->count(), 2);
    }

    void cancelWritesNothingAndStillRefreshes()
    {
        // Remembered at an earlier start: the user, and "abc" as hex.
        SignFixture f(QByteArray(), GpgHomes::kSigner.toUtf8(), "616263");
        const QByteArray before = readAll(f.ini());
        f.window->PageControl1->setCurrentIndex(kSignTab);
        // Written after the tab was activated, so its appearance in the list at the end shows that
        // a cancelled dialog still refreshes.
        f.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        for (int round = 0; round < 2; ++round) {
            QStringList seen;
            f.dialogs.answer([&seen](QDialog &dialog) {
                auto *d = qobject_cast<TfPasswordDlg *>(&dialog);
                if (!d)
                    return int(mrCancel);
                // Records, in order: title, user, pass phrase, both remember boxes and whether the
                // pass phrase is masked. These are then changed before Cancel, to show that the
                // changes are not stored.
                seen << d->windowTitle() << d->eKorisnik->text() << d->ePassPhrase->text();
                seen << QString::number(d->cbZapomniK->isChecked())
                     << QString::number(d->cbZapomniP->isChecked())
                     << QString::number(d->ePassPhrase->echoMode() == QLineEdit::Password);
                d->cbZapomniP->setChecked(false);
                d->eKorisnik->setText(QStringLiteral("drug@vardel.test"));
                d->CancelBtn->click();
                return d->result();
            });
            f.tab->bSign->click();
            QCOMPARE(f.dialogs.shown().last().result, int(mrCancel));
            // The dialog shows what was remembered (again in the second round).
            QCOMPARE(seen, (QStringList{QStringLiteral("Elektronski podpis"), GpgHomes::kSigner,
                                        QStringLiteral("abc"), "1", "1", "1"}));
        }
        // Byte-for-byte equality: a cancel must not rewrite the file, even with unchanged values.
        QCOMPARE(readAll(f.ini()), before);
        QCOMPARE(f.items(f.tab->lbNeposlana), QStringList{QStringLiteral("KALIN01_1_0001_26.xml")});
    }

    void okRemembersAsTheBoxesSay_data()
    {
        QTest::addColumn<bool>("rememberUser");
        QTest::addColumn<bool>("rememberPassPhrase");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("passPhrase");
        QTest::newRow("both") << true << true << GpgHomes::kSigner << QStringLiteral("E89A9E");
        QTest::newRow("user only") << true << false << GpgHomes::kSigner << QString();
        QTest::newRow("pass phrase only") << false << true << QString() << QStringLiteral("E89A9E");
        QTest::newRow("neither, keys stay empty") << false << false << QString() << QString();
    }
    void okRemembersAsTheBoxesSay()
    {
        QFETCH(bool, rememberUser);
        QFETCH(bool, rememberPassPhrase);
        QFETCH(QString, user);
        QFETCH(QString, passPhrase);
        // The rows that remember the pass phrase expect exactly this encoded form in the ini.
        QCOMPARE(TfPasswordDlg::Kodiraj(QStringLiteral("čšž")), QStringLiteral("E89A9E"));
        // Both remembered before: unchecking a box clears its key.
        SignFixture f(QByteArray(), "star@vardel.test", "414243");
        f.window->PageControl1->setCurrentIndex(kSignTab);
        // Nothing selected: "V redu" signs nothing, shows nothing else, and only refreshes.
        f.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.typeSigner(GpgHomes::kSigner, QStringLiteral("čšž"), rememberUser, rememberPassPhrase);
        f.tab->bSign->click();
        // With nothing selected, only the signature dialog appears: no message follows the OK.
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].result, int(mrOk));
        QCOMPARE(f.iniValue(QStringLiteral("User")), user);
        QCOMPARE(f.iniValue(QStringLiteral("PassPhrase")), passPhrase);
        // Storing User and PassPhrase leaves Path as it was, empty.
        QCOMPARE(f.iniValue(QStringLiteral("Path")), QString());
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("sig/KALIN01_1_0001_26.sig"))));
        QCOMPARE(f.tab->lbNeposlana->count(), 1);
        // A remembered pass phrase is for the owner's eyes only.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Group and other access is checked only when a pass phrase was stored, since only then
        // does the file hold one.
        if (rememberPassPhrase)
            QCOMPARE(QFileInfo(f.ini()).permissions() & others, QFileDevice::Permissions());
        // In this run the dialog still shows what was read at start.
        QStringList seen;
        // The second dialog still shows the values read by FormCreate: the stored "414243" appears
        // as "ABC". Rejecting it ends the test without writing.
        f.dialogs.answer([&seen](QDialog &dialog) {
            if (auto *d = qobject_cast<TfPasswordDlg *>(&dialog))
                seen << d->eKorisnik->text() << d->ePassPhrase->text();
            dialog.reject();
            return dialog.result();
        });
        f.tab->bSign->click();
        QCOMPARE(seen, (QStringList{QStringLiteral("star@vardel.test"), QStringLiteral("ABC")}));
    }

    void aPassPhraseThatCannotBeRememberedIsStillUsed()
    {
        SignFixture f;
        const QByteArray before = readAll(f.ini());
        f.window->PageControl1->setCurrentIndex(kSignTab);
        // Per the assertions below, a pass phrase containing "Ω" cannot be stored. An error box
        // naming it is shown, the ini keeps its bytes, and the dialog still closes with OK.
        f.typeSigner(GpgHomes::kSigner, QStringLiteral("geslo Ω"), true, true);
        // Queues an answer for the error box, which is shown while the signature dialog is still
        // open.
        f.dialogs.press(QStringLiteral("OK")); // the write error, then the dialog closes
        f.tab->bSign->click();
        // The error box (shown from within the dialog, so recorded first), then the dialog,
        // which still closed with OK.
        QCOMPARE(f.dialogs.shown().size(), 2);
        QVERIFY(f.dialogs.shown()[0].text.contains(QStringLiteral("Ω")));
        QCOMPARE(f.dialogs.shown()[1].className, QStringLiteral("vardel::TfPasswordDlg"));
        QCOMPARE(f.dialogs.shown()[1].result, int(mrOk));
        QCOMPARE(readAll(f.ini()), before);
    }

    void missingUserOrPassPhrase_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("passPhrase");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both") << QString() << QString()
                              << QStringList{"Manjka Uporabnik!", "Manjka Geslo!"};
        QTest::newRow("user") << QString() << GpgHomes::kSignerPassPhrase
                              << QStringList{"Manjka Uporabnik!"};
        QTest::newRow("pass phrase")
            << GpgHomes::kSigner << QString() << QStringList{"Manjka Geslo!"};
    }
    void missingUserOrPassPhrase()
    {
        QFETCH(QString, user);
        QFETCH(QString, passPhrase);
        QFETCH(QStringList, messages);
        SignFixture f;
        f.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.window->PageControl1->setCurrentIndex(kSignTab);
        f.select(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.typeSigner(user, passPhrase);
        // One queued OK per expected message, so every message box gets an answer.
        for (qsizetype i = 0; i < messages.size(); ++i)
            f.dialogs.press(QStringLiteral("OK"));
        f.tab->bSign->click();
        QStringList shown;
        // Starts at 1 to skip the signature dialog, which is always recorded first here; each
        // later box must carry the application title.
        for (qsizetype i = 1; i < f.dialogs.shown().size(); ++i) {
            shown << f.dialogs.shown()[i].text;
            QCOMPARE(f.dialogs.shown()[i].caption, applicationTitle());
        }
        QCOMPARE(shown, messages);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("sig/KALIN01_1_0001_26.sig"))));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("KALIN01_1_0001_26.xml"))));
    }

    void signsTheSelectedFileAndMovesIt()
    {
        SignFixture f;
        // Signing moves the XML into "arhiv" unchanged and lists the result under the same base
        // name with ".sig". The second file shows that only the selected file is signed.
        const QByteArray text = f.document(QStringLiteral("KALIN01_1234567_0001_26.xml"));
        f.document(QStringLiteral("KALIN01_1234567_0002_26.xml"));
        f.window->PageControl1->setCurrentIndex(kSignTab);
        f.select(QStringLiteral("KALIN01_1234567_0001_26.xml"));
        f.typeSigner(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase);
        f.tab->bSign->click();
        QCOMPARE(f.dialogs.shown().size(), 1); // no message: signed and archived
        QCOMPARE(f.items(f.tab->lbNeposlana),
                 QStringList{QStringLiteral("KALIN01_1234567_0002_26.xml")});
        QCOMPARE(f.items(f.tab->lbPoslana),
                 QStringList{QStringLiteral("KALIN01_1234567_0001_26.sig")});
        QCOMPARE(readAll(f.path(QStringLiteral("arhiv/KALIN01_1234567_0001_26.xml"))), text);
        // Opened with the supervisor's home: the decrypted text must equal the document, and the
        // status must report a good signature from the signer.
        const GpgRun opened =
            m_homes->decrypt(f.path(QStringLiteral("sig/KALIN01_1234567_0001_26.sig")));
        QCOMPARE(opened.out, text);
        QVERIFY(opened.err.contains("[GNUPG:] GOODSIG"));
        // After a normal end, signing is possible again and "Prekini" is hidden.
        QVERIFY(f.tab->bSign->isEnabled());
        QVERIFY(f.tab->bPrekini->isHidden());
    }

    void failureShowsTheMaskedCommandLine()
    {
        SignFixture f;
        f.document(QStringLiteral("KALIN01_1234567_0001_26.xml"));
        f.window->PageControl1->setCurrentIndex(kSignTab);
        f.select(QStringLiteral("KALIN01_1234567_0001_26.xml"));
        // With a wrong pass phrase, gpg fails. The message begins with the heading, then "\n\r"
        // and the quoted command line, where user and pass phrase appear only as "*******", and
        // ends with the reason.
        f.typeSigner(GpgHomes::kSigner, QStringLiteral("napačno geslo"));
        f.dialogs.press(QStringLiteral("OK"));
        f.tab->bSign->click();
        QCOMPARE(f.dialogs.shown().size(), 2);
        const QString message = f.dialogs.shown()[1].text;
        QVERIFY2(message.startsWith(QStringLiteral("Napaka pri podpisovanju poročila!\n\r\"")),
                 qPrintable(message));
        QVERIFY(message.contains(
            QStringLiteral("--local-user \"*******\" --passphrase \"*******\" --encrypt")));
        QVERIFY(message.contains(QStringLiteral("Geslo ni pravilno.")));
        QVERIFY(!message.contains(QStringLiteral("napačno geslo")));
        // A failed signing leaves both lists as they were and the XML in place.
        QCOMPARE(f.items(f.tab->lbNeposlana),
                 QStringList{QStringLiteral("KALIN01_1234567_0001_26.xml")});
        QCOMPARE(f.tab->lbPoslana->count(), 0);
    }

    void missingGpg()
    {
        // The path names a "gnupg" folder that exists but holds no gpg. value(1) yields an empty
        // record if no second dialog was shown, so the comparison fails instead of reading past
        // the end.
        SignFixture f("\\gnupg\\");
        QDir(f.folder.path()).mkdir(QStringLiteral("gnupg"));
        f.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.window->PageControl1->setCurrentIndex(kSignTab);
        f.select(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.typeSigner(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase);
        f.dialogs.press(QStringLiteral("OK"));
        f.tab->bSign->click();
        QCOMPARE(f.dialogs.shown().value(1).text,
                 QStringLiteral("Nastavitve za GnuPG niso Ok, preverite VARDEL.ini!!"));
    }

    void prekiniGivesUpASigningThatDoesNotEnd()
    {
        // Points Path at the "bin" folder where hangingGpg puts its script.
        SignFixture f("\\bin\\");
        hangingGpg(f);
        f.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.window->PageControl1->setCurrentIndex(kSignTab);
        f.select(QStringLiteral("KALIN01_1_0001_26.xml"));
        f.typeSigner(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase);
        f.dialogs.press(QStringLiteral("OK"));
        // While gpg runs the window handles events: the tab shows what it signs, takes a
        // refresh, and "Prekini" ends the wait.
        bool seen = false;
        QTimer poll;
        // Runs every 20 ms until "Prekini" is visible, which happens only while a signing runs. It
        // then checks the busy state, refreshes, tries a second signing and gives up the first.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (f.tab->bPrekini->isHidden())
                return;
            poll.stop();
            seen = true;
            QVERIFY(!f.tab->bSign->isEnabled());
            QVERIFY(f.tab->signing());
            QCOMPARE(f.tab->lStanje->text(), QStringLiteral("Podpisujem KALIN01_1_0001_26.xml …"));
            f.tab->bOsveziP->click();
            f.tab->bSign->click(); // ignored: one signing at a time
            f.tab->bPrekini->click();
        });
        // The timer fires during the bSign click below, so the window must keep handling events
        // while it waits for gpg.
        poll.start(20);
        f.tab->bSign->click();
        // Without this, the test could pass with the timer never having seen the signing in
        // progress.
        QVERIFY(seen);
        // Exactly two dialogs: the signature dialog and the error. The second bSign click opened
        // nothing.
        QCOMPARE(f.dialogs.shown().size(), 2);
        const QString message = f.dialogs.shown()[1].text;
        QVERIFY2(message.startsWith(QStringLiteral("Napaka pri podpisovanju poročila!")),
                 qPrintable(message));
        // The error after giving up ends with this line; no .sig is left, and the file is still
        // waiting.
        QVERIFY(message.endsWith(QStringLiteral("\nPodpisovanje je prekinjeno.")));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("sig/KALIN01_1_0001_26.sig"))));
        QCOMPARE(f.items(f.tab->lbNeposlana), QStringList{QStringLiteral("KALIN01_1_0001_26.xml")});
        QVERIFY(f.tab->bSign->isEnabled());
        QVERIFY(f.tab->bPrekini->isHidden());
    }
};

QTEST_MAIN(TestSignTab)
#include "tst_sign_tab.moc"
