// SignAndSend with the real gpg: where the folders are, the gpg program check, the move to the
// archive after a good signing (and only then), a copy that fails, a stale ".sig", the messages
// exactly as the user reads them, the register of signings, and the lists of files.

#include "dispatch/dispatch.h"
#include "dispatch/signer.h"
#include "gpg_homes.h"
#include "shell/settings.h"
#include "test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vardel;
using namespace vardel::dispatch;
using namespace vardel::test;

namespace {

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The register's lines after its heading, split into fields (no field here needs quotes).
QList<QStringList> registerRows(const QString &folder)
{
    // Splitting on ';' would cut a quoted field apart, so this only suits rows whose fields hold
    // no semicolon; SkipEmptyParts drops the empty piece after the last newline.
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(readAll(folder + registerFileName()))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starting at 1 skips the heading line, so a register with a heading and one signing gives
    // exactly one row.
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << lines[i].split(QLatin1Char(';'));
    return rows;
}

// A program folder with an exported document, and the settings that point into it.
struct Office
{
    // QTemporaryDir removes the folder when the Office goes out of scope, so each test case starts
    // from an empty program folder.
    QTemporaryDir folder;
    Settings settings;
    QString path(const QString &name) const { return folder.filePath(name); }
    // The program folder with a trailing slash, the same form the dispatcher's folder paths take.
    QString withSlash() const { return folder.path() + QLatin1Char('/'); }

    // The relative "sig/" and "arhiv/" resolve below the program folder (see folders), so both are
    // created here before any Dispatcher is made. gnupgPath stays empty, so gpg is looked up on
    // PATH.
    Office()
    {
        settings.sigPath = QStringLiteral("sig/");
        settings.xmlPath = QStringLiteral("arhiv/");
        QDir(folder.path()).mkdir(QStringLiteral("sig"));
        QDir(folder.path()).mkdir(QStringLiteral("arhiv"));
    }
    // The name goes inside the root element, so every document has different bytes and its hash in
    // the register can be told apart from another's. The exact bytes are returned so later
    // comparisons can check archived or decrypted copies against them.
    QByteArray document(const QString &name)
    {
        const QByteArray text =
            "<?xml version=\"1.0\"?>\n<NRSRoot>" + name.toUtf8() + "</NRSRoot>\n";
        writeAll(path(name), text);
        return text;
    }
};

} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase and reset in cleanupTestCase, so the gpg homes live through
    // every test case and end before the process exits.
    std::unique_ptr<GpgHomes> m_homes;
    // One signer shared by every Dispatcher the test cases build.
    GpgSigner m_signer;

private Q_SLOTS:
    void initTestCase()
    {
        // startFor fills m_homes and returns an empty string on success. Any other text is the
        // reason, and it stops the whole run.
        const QString error = GpgHomes::startFor(m_homes);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { m_homes.reset(); }

    void folders_data()
    {
        QTest::addColumn<QString>("gnupgPath");
        QTest::addColumn<QString>("sigPath");
        QTest::addColumn<QString>("xmlPath");
        QTest::addColumn<QString>("gnupgFolder"); // "P/" stands for the program folder
        QTest::addColumn<QString>("signatureFolder");
        QTest::addColumn<QString>("archiveFolder");
        // With nothing set, the gnupg and archive folders stay empty, while the signature folder
        // falls back to the program folder itself.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "P/"
                               << "";
        // A single leading backslash means below the program folder, and the backslashes become
        // slashes: "\GnuPG\" gives "/opt/vardel/GnuPG/".
        QTest::newRow("one backslash: below the program folder") << "\\GnuPG\\"
                                                                 << "sig/"
                                                                 << "arhiv/"
                                                                 << "P/GnuPG/"
                                                                 << "P/sig/"
                                                                 << "P/arhiv/";
        // Two leading backslashes keep the path as a network path; only the separators turn into
        // slashes.
        QTest::newRow("network path stays") << "\\\\streznik\\GnuPG\\"
                                            << "//streznik/sig/"
                                            << "//streznik/arhiv/"
                                            << "//streznik/GnuPG/"
                                            << "//streznik/sig/"
                                            << "//streznik/arhiv/";
        // A folder given without a final separator gets one, so file names can be appended
        // directly.
        QTest::newRow("absolute, separator added") << "/opt/gnupg/bin"
                                                   << "/srv/sig/"
                                                   << "/srv/arhiv/"
                                                   << "/opt/gnupg/bin/"
                                                   << "/srv/sig/"
                                                   << "/srv/arhiv/";
        QTest::newRow("relative: the program folder, not the working directory") << "gnupg\\bin\\"
                                                                                 << "podpisi/"
                                                                                 << "a/b/"
                                                                                 << "P/gnupg/bin/"
                                                                                 << "P/podpisi/"
                                                                                 << "P/a/b/";
    }
    void folders()
    {
        QFETCH(QString, gnupgPath);
        QFETCH(QString, sigPath);
        QFETCH(QString, xmlPath);
        QFETCH(QString, gnupgFolder);
        QFETCH(QString, signatureFolder);
        QFETCH(QString, archiveFolder);
        // None of these folders needs to exist, because only the computed paths are compared.
        const QString program = QStringLiteral("/opt/vardel");
        Settings settings;
        settings.gnupgPath = gnupgPath;
        settings.sigPath = sigPath;
        settings.xmlPath = xmlPath;
        const Dispatcher dispatcher(settings, program, m_signer);
        // Replaces the "P/" marker with the program folder, e.g. "P/sig/" becomes
        // "/opt/vardel/sig/"; an empty expected value stays empty.
        const auto expand = [&](QString s) {
            return s.replace(QStringLiteral("P/"), program + '/');
        };
        QCOMPARE(dispatcher.gnupgFolder(), expand(gnupgFolder));
        QCOMPARE(dispatcher.signatureFolder(), expand(signatureFolder));
        QCOMPARE(dispatcher.archiveFolder(), expand(archiveFolder));
    }

    // The written contents are placeholders; only the files' existence decides the result. When
    // both gpg.exe and gpg are present, the plain gpg is returned.
    void gpgProgramCheck()
    {
        Office office;
        QDir(office.folder.path()).mkdir(QStringLiteral("gnupg"));
        office.settings.gnupgPath = QStringLiteral("\\gnupg\\");
        const Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        // The folder exists but holds no program: the result is empty rather than falling back to
        // PATH.
        QVERIFY(dispatcher.gpgProgram().isEmpty());
        writeAll(office.path(QStringLiteral("gnupg/gpg.exe")), "MZ");
        QCOMPARE(dispatcher.gpgProgram(), office.path(QStringLiteral("gnupg/gpg.exe")));
        writeAll(office.path(QStringLiteral("gnupg/gpg")), "#!/bin/sh\n");
        QCOMPARE(dispatcher.gpgProgram(), office.path(QStringLiteral("gnupg/gpg")));
        // No folder: the gpg on PATH.
        office.settings.gnupgPath.clear();
        // Compared with findExecutable itself, so this holds whether or not gpg is on PATH.
        QCOMPARE(Dispatcher(office.settings, office.folder.path(), m_signer).gpgProgram(),
                 QStandardPaths::findExecutable(QStringLiteral("gpg")));
    }

    // A gnupg folder without a program makes SignAndSend stop with NoGnuPG before it touches any
    // file.
    void missingGpgStartsAndDeletesNothing()
    {
        Office office;
        QDir(office.folder.path()).mkdir(QStringLiteral("gnupg"));
        office.settings.gnupgPath = QStringLiteral("\\gnupg\\");
        office.document(QStringLiteral("KALIN01_1_0001_26.xml"));
        // A stale ".sig" and a log file are planted so the checks below can show that nothing was
        // deleted, and that no register was started.
        writeAll(office.path(QStringLiteral("sig/KALIN01_1_0001_26.sig")), "staro");
        writeAll(office.path(QStringLiteral("gnupg/gnupg.log")), "dnevnik");
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const SendOutcome outcome =
            dispatcher.SignAndSend(QStringLiteral("KALIN01_1_0001_26.xml"), GpgHomes::kSigner,
                                   GpgHomes::kSignerPassPhrase, GpgHomes::kRecipient);
        QCOMPARE(outcome.result, SendOutcome::Result::NoGnuPG);
        QCOMPARE(outcome.messages, QStringList{QStringLiteral(
                                       "Nastavitve za GnuPG niso Ok, preverite VARDEL.ini!!")});
        QCOMPARE(readAll(office.path(QStringLiteral("sig/KALIN01_1_0001_26.sig"))),
                 QByteArray("staro"));
        QVERIFY(QFileInfo::exists(office.path(QStringLiteral("gnupg/gnupg.log"))));
        QVERIFY(QFileInfo::exists(office.path(QStringLiteral("KALIN01_1_0001_26.xml"))));
        QVERIFY(!QFileInfo::exists(office.path(QStringLiteral("sig/") + registerFileName())));
    }

    void goodSigningMovesTheSourceToTheArchive()
    {
        Office office;
        const QString name = QStringLiteral("KALIN01_1234567_0001_26.xml");
        const QByteArray text = office.document(name);
        // An older archived copy of the same name is replaced.
        writeAll(office.path(QStringLiteral("arhiv/") + name), "stara kopija");
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const SendOutcome outcome = dispatcher.SignAndSend(
            name, GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, GpgHomes::kRecipient);
        // Any messages are joined into the failure text, so gpg's own words show if signing went
        // wrong.
        QVERIFY2(outcome.messages.isEmpty(), qPrintable(outcome.messages.join('\n')));
        QCOMPARE(outcome.result, SendOutcome::Result::Archived);
        const QString sig = office.path(QStringLiteral("sig/KALIN01_1234567_0001_26.sig"));
        QCOMPARE(outcome.signedFile, sig);
        QVERIFY(!QFileInfo::exists(office.path(name)));
        QCOMPARE(readAll(office.path(QStringLiteral("arhiv/") + name)), text);
        // Decrypting with the recipient's keys yields the source bytes, and GOODSIG in the status
        // output shows that the signature verifies.
        const GpgRun opened = m_homes->decrypt(sig);
        QCOMPARE(opened.out, text);
        QVERIFY(opened.err.contains("[GNUPG:] GOODSIG"));
        // The source has moved to the archive, so nothing is waiting. The signed list holds bare
        // file names, not paths.
        QCOMPARE(dispatcher.waitingFiles(), QStringList());
        QCOMPARE(dispatcher.signedFiles(), QStringList{QFileInfo(sig).fileName()});

        const QList<QStringList> rows = registerRows(dispatcher.signatureFolder());
        QCOMPARE(rows.size(), 1);
        const QStringList row = rows[0];
        // The seven fields are: the time stamp, the source name, the source hash, the ".sig" hash,
        // the signer, the recipient and the status.
        QCOMPARE(row.size(), 7);
        QVERIFY(QDateTime::fromString(row[0], Qt::ISODate).isValid());
        QCOMPARE(row.mid(1),
                 (QStringList{name, sha256(text), sha256(readAll(sig)), GpgHomes::kSigner,
                              GpgHomes::kRecipient, QStringLiteral("podpisano, arhivirano")}));
        // The register starts with the UTF-8 byte order mark before its heading.
        QVERIFY(
            readAll(dispatcher.signatureFolder() + registerFileName()).startsWith("\xEF\xBB\xBF"));
    }

    void withoutArchiveTheSourceStaysWaiting()
    {
        Office office;
        // An empty xmlPath leaves no archive folder, so a good signing ends as Signed and the
        // source is not moved.
        office.settings.xmlPath.clear();
        const QString name = QStringLiteral("PRILO01_1234567_0002_26.xml");
        office.document(name);
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const SendOutcome outcome = dispatcher.SignAndSend(
            name, GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, GpgHomes::kRecipient);
        QCOMPARE(outcome.result, SendOutcome::Result::Signed);
        QVERIFY(outcome.messages.isEmpty());
        QCOMPARE(dispatcher.waitingFiles(), QStringList{name});
        QCOMPARE(dispatcher.signedFiles(),
                 QStringList{QStringLiteral("PRILO01_1234567_0002_26.sig")});
        // value() returns an empty string for a missing row or field, so a short register fails
        // the comparison instead of crashing the test.
        QCOMPARE(registerRows(dispatcher.signatureFolder()).value(0).value(6),
                 QStringLiteral("podpisano"));
    }

    void failedSigningLeavesNoSigAndKeepsTheSource()
    {
        Office office;
        const QString name = QStringLiteral("KALIN01_1234567_0003_26.xml");
        office.document(name);
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        // The first signing uses the right pass phrase, which creates the ".sig" and moves the
        // source to the archive.
        QVERIFY(dispatcher
                    .SignAndSend(name, GpgHomes::kSigner, GpgHomes::kSignerPassPhrase,
                                 GpgHomes::kRecipient)
                    .isSigned());
        // Signed once (the source went to the archive); it is exported again and signed again
        // with a wrong pass phrase: the first ".sig" does not pass for the second one.
        office.document(name);
        const QString sig = office.path(QStringLiteral("sig/KALIN01_1234567_0003_26.sig"));
        QVERIFY(QFileInfo::exists(sig));
        // The wrong pass phrase must make the failure remove the earlier ".sig" and keep the
        // freshly exported source in place.
        const SendOutcome outcome = dispatcher.SignAndSend(
            name, GpgHomes::kSigner, QStringLiteral("Geslo čšž ČŠŽ 2"), GpgHomes::kRecipient);
        QCOMPARE(outcome.result, SendOutcome::Result::SignFailed);
        QVERIFY(!QFileInfo::exists(sig));
        QVERIFY(QFileInfo::exists(office.path(name)));
        QCOMPARE(outcome.messages.size(), 1);
        const QString message = outcome.messages[0];
        // The command line as shown to the user, with the signer and the pass phrase masked as
        // "*******" and every path quoted. gpg comes from PATH because Office leaves gnupgPath
        // empty.
        const QString described =
            QStringLiteral("Napaka pri podpisovanju poročila!\n\r\"%1\" --output \"%2\" --sign "
                           "--local-user \"*******\" --passphrase \"*******\" --encrypt "
                           "--recipient \"%3\" --always-trust \"%4\"\n")
                .arg(QStandardPaths::findExecutable(QStringLiteral("gpg")), sig,
                     GpgHomes::kRecipient, office.path(name));
        QVERIFY2(message.startsWith(described), qPrintable(message));
        // Under it: the reason, then gpg's own words.
        const QStringList details = message.mid(described.size()).split(QLatin1Char('\n'));
        QCOMPARE(details.value(0), QStringLiteral("Geslo ni pravilno."));
        QVERIFY2(details.value(1).startsWith(QStringLiteral("gpg: ")), qPrintable(message));
        // Neither the signer's id nor any part of the pass phrase appears in the message.
        QVERIFY(!message.contains(GpgHomes::kSigner));
        QVERIFY(!message.contains(QStringLiteral("Geslo čšž")));

        const QList<QStringList> rows = registerRows(dispatcher.signatureFolder());
        // Both attempts are recorded: the first as a success, the second as a failure. Its ".sig"
        // hash field (index 3) is empty.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value(3), QString()); // no ".sig", no hash
        QCOMPARE(rows[1].value(6), QStringLiteral("napaka"));
    }

    void archiveCopyFailureKeepsBothFiles()
    {
        Office office;
        // The archive folder lies below a file: it cannot exist, so the copy fails.
        writeAll(office.path(QStringLiteral("datoteka")), "x");
        office.settings.xmlPath = QStringLiteral("datoteka/arhiv/");
        const QString name = QStringLiteral("KALIN01_1234567_0004_26.xml");
        const QByteArray text = office.document(name);
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const SendOutcome outcome = dispatcher.SignAndSend(
            name, GpgHomes::kSigner, GpgHomes::kSignerPassPhrase, GpgHomes::kRecipient);
        // The copy fails only after signing, so the ".sig" exists and is non-empty while the
        // source keeps its original bytes.
        QCOMPARE(outcome.result, SendOutcome::Result::CopyFailed);
        QCOMPARE(outcome.messages.size(), 1);
        // The head names the source and the full target path and ends with "\r"; the system's
        // reason text follows it.
        const QString head = QStringLiteral("Napaka pri kopiranju %1 file-a na %2 !\r")
                                 .arg(name, office.path(QStringLiteral("datoteka/arhiv/") + name));
        QVERIFY2(outcome.messages[0].startsWith(head), qPrintable(outcome.messages[0]));
        QVERIFY(outcome.messages[0].size() > head.size()); // the system's reason follows
        QCOMPARE(readAll(office.path(name)), text);
        QVERIFY(QFileInfo(office.path(QStringLiteral("sig/KALIN01_1234567_0004_26.sig"))).size() >
                0);
        QCOMPARE(registerRows(dispatcher.signatureFolder()).value(0).value(6),
                 QStringLiteral("podpisano, kopiranje v arhiv ni uspelo"));
    }

    // A signer id that holds ';' and '"' makes the signing fail, but the attempt is still
    // recorded. The field is wrapped in quotes with its inner quotes doubled: "Nekdo; ""drug""".
    void registerQuotesWhatWouldBreakALine()
    {
        Office office;
        office.document(QStringLiteral("a.xml"));
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const QString user = QStringLiteral("Nekdo; \"drug\"");
        QVERIFY(!dispatcher
                     .SignAndSend(QStringLiteral("a.xml"), user, QStringLiteral("x"),
                                  GpgHomes::kRecipient)
                     .isSigned());
        const QString text =
            QString::fromUtf8(readAll(dispatcher.signatureFolder() + registerFileName()));
        QVERIFY2(text.contains(QStringLiteral(";\"Nekdo; \"\"drug\"\"\";")), qPrintable(text));
        // Two newlines mean the heading plus one row, so the quoted field did not split the
        // record.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);
    }

    void filesByMask()
    {
        Office office;
        // These cover case (C.XML), a hidden name, near-miss extensions and an ini file. Of these,
        // only b.xml, C.XML, .skrita.xml and a.pdf are expected among the waiting files.
        for (const char *name :
             {"b.xml", "a.pdf", "C.XML", ".skrita.xml", "d.xsd", "e.xml.bad", "VARDEL_BPD.ini"})
            writeAll(office.path(QString::fromLatin1(name)), "x");
        // A directory whose name matches the mask must not be listed.
        QDir(office.folder.path()).mkdir(QStringLiteral("mapa.xml"));
        Dispatcher dispatcher(office.settings, office.folder.path(), m_signer);
        const QStringList waiting = dispatcher.waitingFiles();
        // Documents first, then PDF files; within each, the file system's order.
        QCOMPARE(waiting.size(), 4);
        QCOMPARE(waiting.last(), QStringLiteral("a.pdf"));
        // A set is used because the documents' order follows the file system; only the PDF's last
        // place is fixed.
        QCOMPARE(QSet<QString>(waiting.begin(), waiting.end() - 1),
                 (QSet<QString>{"b.xml", "C.XML", ".skrita.xml"}));
        // An empty signature folder yields an empty list rather than an error.
        QCOMPARE(LoadFilesByMask(office.path(QStringLiteral("sig")), QStringLiteral("*.sig")),
                 QStringList());
    }
};

// Runs the test class under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
