// The GnuPG signer with the real gpg: a good signing that the supervisor decrypts and verifies,
// a wrong pass phrase (also right after a good one, while the agent would still hold the key),
// pass phrases with Slovenian letters and quotes, missing keys, the pass phrase kept out of
// gpg's command line, and the bound and the give-up for a gpg that does not end.

#include "dispatch/signer.h"
#include "gpg_homes.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vardel;
using namespace vardel::dispatch;
using namespace vardel::test;

namespace {

// A stand-in for gpg: a shell script in `folder`, made executable.
QString script(const QTemporaryDir &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder.filePath(name);
    writeAll(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestSigner : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<GpgHomes> m_homes;
    QTemporaryDir m_work;
    QString m_gpg;

    SignRequest request(const QString &user, const QString &passPhrase, const QString &name)
    {
        const QByteArray text = "<NRSRoot>čšž " + name.toUtf8() + "</NRSRoot>\n";
        writeAll(m_work.filePath(name + QStringLiteral(".xml")), text);
        SignRequest r;
        r.program = m_gpg;
        r.input = m_work.filePath(name + QStringLiteral(".xml"));
        r.output = m_work.filePath(name + QStringLiteral(".sig"));
        QFile::remove(r.output);
        r.user = user;
        r.passPhrase = passPhrase;
        r.recipient = GpgHomes::kRecipient;
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = GpgHomes::startFor(m_homes);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_gpg = QStandardPaths::findExecutable(QStringLiteral("gpg"));
    }

    void cleanupTestCase() { m_homes.reset(); }

    void commandLineKeepsThePassPhraseOut()
    {
        SignRequest r;
        r.program = QStringLiteral("/opt/gnupg/bin/gpg");
        r.output = QStringLiteral("/sig/KALIN01_1_0001_26.sig");
        r.user = QStringLiteral("Podpisnik \"x\"");
        r.passPhrase = QStringLiteral("skrito geslo");
        r.recipient = QStringLiteral("ATVP \"nadzor\"");
        r.input = QStringLiteral("/prog/KALIN01_1_0001_26.xml");
        const QStringList args = gpgArguments(r);
        QVERIFY(!args.join(QLatin1Char(' ')).contains(r.passPhrase));
        QVERIFY(!args.contains(QStringLiteral("--passphrase")));
        const qsizetype fd = args.indexOf(QStringLiteral("--passphrase-fd"));
        QVERIFY(fd >= 0);
        QCOMPARE(args[fd + 1], QStringLiteral("0"));
        for (const QString &needed : {QStringLiteral("--batch"), QStringLiteral("--pinentry-mode")})
            QVERIFY(args.indexOf(needed) >= 0 && args.indexOf(needed) < fd);
        // The described pieces, in their order, each value one argument as it stands.
        const QStringList tail{"--output",  r.output,      "--sign",    "--local-user",   r.user,
                               "--encrypt", "--recipient", r.recipient, "--always-trust", r.input};
        QCOMPARE(args.mid(args.size() - tail.size()), tail);

        QCOMPARE(describedCommandLine(r),
                 QStringLiteral("\"/opt/gnupg/bin/gpg\" --output \"/sig/KALIN01_1_0001_26.sig\" "
                                "--sign --local-user \"*******\" --passphrase \"*******\" "
                                "--encrypt --recipient \"ATVP \"nadzor\"\" --always-trust "
                                "\"/prog/KALIN01_1_0001_26.xml\""));
    }

    void typedPassPhraseDecides_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("passPhrase");
        QTest::newRow("Slovenian letters") << GpgHomes::kSigner << GpgHomes::kSignerPassPhrase;
        QTest::newRow("quotes and a backslash") << GpgHomes::kQuoted << GpgHomes::kQuotedPassPhrase;
    }
    void typedPassPhraseDecides()
    {
        QFETCH(QString, user);
        QFETCH(QString, passPhrase);
        GpgSigner signer;
        const SignRequest good = request(user, passPhrase, QStringLiteral("dobro"));
        const SignResult signedOk = signer.sign(good);
        QVERIFY2(signedOk.succeeded(), qPrintable(signedOk.details));
        const GpgRun opened = m_homes->decrypt(good.output);
        QCOMPARE(opened.exitCode, 0);
        QCOMPARE(opened.out, readAll(good.input));
        QVERIFY2(opened.err.contains("[GNUPG:] GOODSIG"), opened.err.constData());
        // The agent keeps nothing that a later signing could use without the pass phrase.
        QVERIFY(!m_homes->passPhraseCached(user));

        // Right after the good signing, with the same key, a wrong pass phrase fails.
        for (const QString &wrong : {passPhrase + QLatin1Char('x'), QStringLiteral("napačno")}) {
            const SignRequest bad = request(user, wrong, QStringLiteral("slabo"));
            const SignResult failed = signer.sign(bad);
            QVERIFY(!failed.succeeded());
            QCOMPARE(failed.end, SignResult::End::Finished);
            QCOMPARE(failureReason(failed.status), QStringLiteral("Geslo ni pravilno."));
            QVERIFY2(failed.details.contains(QStringLiteral("gpg:")), qPrintable(failed.details));
            QVERIFY(!QFileInfo::exists(bad.output));
        }

        // Even a pass phrase the agent was given by another program a moment ago does not
        // stand in for the typed one.
        const GpgRun other =
            runGpg(m_homes->signerHome,
                   {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                    QStringLiteral("--passphrase"), passPhrase, QStringLiteral("--local-user"),
                    user, QStringLiteral("--output"), m_work.filePath(QStringLiteral("drugo.asc")),
                    QStringLiteral("--yes"), QStringLiteral("--clearsign"), good.input});
        QCOMPARE(other.exitCode, 0);
        QVERIFY(m_homes->passPhraseCached(user));
        const SignRequest bad = request(user, QStringLiteral("napačno"), QStringLiteral("slabo"));
        QVERIFY(!signer.sign(bad).succeeded());
        QVERIFY(!QFileInfo::exists(bad.output));
    }

    void missingKeys_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("reason");
        QTest::newRow("signing key") << QStringLiteral("nihce@vardel.test") << GpgHomes::kRecipient
                                     << QStringLiteral("Ključa za podpis ni ali ni uporaben.");
        QTest::newRow("recipient key")
            << GpgHomes::kSigner << QStringLiteral("neznan@vardel.test")
            << QStringLiteral("Javnega ključa prejemnika ni ali ni uporaben.");
    }
    void missingKeys()
    {
        QFETCH(QString, user);
        QFETCH(QString, recipient);
        QFETCH(QString, reason);
        GpgSigner signer;
        SignRequest r = request(user, GpgHomes::kSignerPassPhrase, QStringLiteral("kljuc"));
        r.recipient = recipient;
        const SignResult result = signer.sign(r);
        QCOMPARE(result.end, SignResult::End::Finished);
        QVERIFY(result.exitCode != 0);
        QCOMPARE(failureReason(result.status), reason);
        QVERIFY(!QFileInfo::exists(r.output));
    }

    void passPhraseIsNotInAnyCommandLine()
    {
        // gpg as a wrapper that records the command line of its own running process, as any
        // user of the machine could read it, and then becomes the real gpg.
        QTemporaryDir bin(QStringLiteral("/tmp/vgb-XXXXXX"));
        const QString log = bin.filePath(QStringLiteral("cmdline.log"));
        const QString wrapper =
            script(bin, QStringLiteral("gpg"),
                   "tr '\\0' ' ' < /proc/$$/cmdline >> '" + log.toUtf8() + "'\necho >> '" +
                       log.toUtf8() + "'\nexec '" + m_gpg.toUtf8() + "' \"$@\"\n");
        GpgSigner signer;
        SignRequest r =
            request(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, QStringLiteral("proc"));
        r.program = wrapper;
        const SignResult result = signer.sign(r);
        QVERIFY2(result.succeeded(), qPrintable(result.details));
        const QString seen = QString::fromUtf8(readAll(log));
        QVERIFY2(seen.contains(QStringLiteral("--passphrase-fd 0")), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("--sign")), qPrintable(seen));
        QVERIFY(!seen.contains(GpgHomes::kSignerPassPhrase));
        QVERIFY(!seen.contains(QStringLiteral("Geslo")));
    }

    void gpgThatDoesNotEndIsStopped()
    {
        // A gpg that hangs (it lists no keys, then sleeps while it should sign).
        QTemporaryDir bin(QStringLiteral("/tmp/vgb-XXXXXX"));
        const QString pidFile = bin.filePath(QStringLiteral("pid"));
        const QString hanging =
            script(bin, QStringLiteral("gpg"),
                   "case \"$*\" in *--list-secret-keys*) exit 2;; esac\necho $$ > '" +
                       pidFile.toUtf8() + "'\nexec sleep 60\n");

        for (const bool giveUp : {false, true}) {
            GpgSigner signer(giveUp ? std::chrono::milliseconds(std::chrono::minutes(5))
                                    : std::chrono::milliseconds(1500));
            SignRequest r =
                request(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, QStringLiteral("visi"));
            r.program = hanging;
            QFile::remove(pidFile);
            bool responsive = false;
            // Events go on while gpg runs: the user's "Prekini" (here a timer) reaches it.
            QTimer::singleShot(300, [&] {
                responsive = true;
                if (giveUp)
                    signer.cancel();
            });
            const SignResult result = signer.sign(r);
            QVERIFY(responsive);
            QCOMPARE(result.end, giveUp ? SignResult::End::Cancelled : SignResult::End::TimedOut);
            QVERIFY(!result.succeeded());
            QVERIFY(!result.details.isEmpty());
            // The hanging process is gone, not left behind.
            const QByteArray pid = readAll(pidFile).trimmed();
            QVERIFY(!pid.isEmpty());
            QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)),
                     pid.constData());
        }
    }

    void givenUpAfterTheKeyWasUnlockedTheAgentKeepsNothing()
    {
        // gpg signs (the agent unlocks the key and would keep its pass phrase), then hangs.
        QTemporaryDir bin(QStringLiteral("/tmp/vgb-XXXXXX"));
        const QString signedMark = bin.filePath(QStringLiteral("signed"));
        const QByteArray gpg = "'" + m_gpg.toUtf8() + "'";
        const QString wrapper =
            script(bin, QStringLiteral("gpg"),
                   "case \"$*\" in *--list-secret-keys*) exec " + gpg + " \"$@\";; esac\n" + gpg +
                       " \"$@\"\ntouch '" + signedMark.toUtf8() + "'\nexec sleep 60\n");
        GpgSigner signer;
        SignRequest r =
            request(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, QStringLiteral("pozno"));
        r.program = wrapper;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFileInfo::exists(signedMark))
                signer.cancel();
        });
        poll.start(20);
        const SignResult result = signer.sign(r);
        QCOMPARE(result.end, SignResult::End::Cancelled);
        QVERIFY(QFileInfo::exists(signedMark));
        QVERIFY(!m_homes->passPhraseCached(GpgHomes::kSigner));
    }

    void gpgThatCannotStart()
    {
        GpgSigner signer;
        SignRequest r =
            request(GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, QStringLiteral("nezagon"));
        r.program = m_work.filePath(QStringLiteral("ni-programa"));
        const SignResult result = signer.sign(r);
        QCOMPARE(result.end, SignResult::End::FailedToStart);
        QVERIFY(result.details.contains(r.program));
    }
};

QTEST_GUILESS_MAIN(TestSigner)
#include "tst_signer.moc"
