#pragma once
// Two throwaway GnuPG homes for tests that run the real gpg. The firm's home holds two signing
// keys (one with a pass phrase of Slovenian letters, one whose pass phrase carries quotes and a
// backslash) and the supervisor's public key, imported and not trusted, as at a real firm. The
// supervisor's home holds its own key and the firm's public keys, to decrypt and verify what
// was signed. The homes are short paths under /tmp (gpg-agent puts its socket there, and a long
// path does not fit), keys are protected with a low S2K count so that they cost little, the
// agents keep their default pass phrase cache (the code under test must cope with it), and the
// agents are stopped when the homes go.
//
// Tests point the program's gpg at the firm's home with the environment (GNUPGHOME).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vardel::test {

struct GpgRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline GpgRun runProgram(const QString &program, const QStringList &args,
                         const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(program, args);
    GpgRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline GpgRun runGpg(const QString &home, QStringList args, const QByteArray &input = QByteArray())
{
    args.prepend(home);
    args.prepend(QStringLiteral("--homedir"));
    args.insert(2, QStringLiteral("--batch"));
    return runProgram(QStringLiteral("gpg"), args, input);
}

class GpgHomes
{
public:
    inline static const QString kSigner = QStringLiteral("podpisnik@vardel.test");
    inline static const QString kSignerPassPhrase = QStringLiteral("Geslo čšž ČŠŽ 1");
    inline static const QString kQuoted = QStringLiteral("narekovaj@vardel.test");
    inline static const QString kQuotedPassPhrase = QStringLiteral("Ge\"slo 'ž' \\ \"");
    inline static const QString kRecipient = QStringLiteral("nadzornik@vardel.test");

    GpgHomes()
        : m_signer(QStringLiteral("/tmp/vgs-XXXXXX")),
          m_recipient(QStringLiteral("/tmp/vgr-XXXXXX"))
    {
        if (!m_signer.isValid() || !m_recipient.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        signerHome = m_signer.path();
        recipientHome = m_recipient.path();
        for (const QString &home : {signerHome, recipientHome}) {
            QFile conf(QDir(home).filePath(QStringLiteral("gpg-agent.conf")));
            if (!conf.open(QIODevice::WriteOnly) || conf.write("s2k-count 65536\n") < 0) {
                error = QStringLiteral("cannot write gpg-agent.conf");
                return;
            }
        }
        generate(signerHome, QStringLiteral("Podpisnik <%1>").arg(kSigner), kSignerPassPhrase);
        generate(signerHome, QStringLiteral("Narekovaj <%1>").arg(kQuoted), kQuotedPassPhrase);
        generate(recipientHome, QStringLiteral("Nadzornik <%1>").arg(kRecipient), QString());
        copyPublicKeys(recipientHome, signerHome, {kRecipient});
        copyPublicKeys(signerHome, recipientHome, {kSigner, kQuoted});
    }

    ~GpgHomes()
    {
        for (const QString &home : {signerHome, recipientHome}) {
            if (!home.isEmpty())
                runProgram(QStringLiteral("gpgconf"),
                           {QStringLiteral("--homedir"), home, QStringLiteral("--kill"),
                            QStringLiteral("all")});
        }
    }

    // Makes the homes for a test process and points its gpg at the firm's home (GNUPGHOME).
    // Returns why that failed, or an empty text.
    static QString startFor(std::unique_ptr<GpgHomes> &homes)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gpg")).isEmpty())
            return QStringLiteral("gpg is not installed (scripts/install-deps.sh)");
        homes = std::make_unique<GpgHomes>();
        if (homes->error.isEmpty())
            qputenv("GNUPGHOME", homes->signerHome.toLocal8Bit());
        return homes->error;
    }

    GpgHomes(const GpgHomes &) = delete;
    GpgHomes &operator=(const GpgHomes &) = delete;

    // Decrypts and verifies `sigFile` in the supervisor's home: the plain text on `out`, gpg's
    // status lines (GOODSIG, VALIDSIG ...) on `err`.
    GpgRun decrypt(const QString &sigFile) const
    {
        return runGpg(recipientHome, {QStringLiteral("--status-fd"), QStringLiteral("2"),
                                      QStringLiteral("--decrypt"), sigFile});
    }

    // Whether the firm's agent holds a pass phrase of `user`'s keys in its cache.
    bool passPhraseCached(const QString &user) const
    {
        const GpgRun keys =
            runGpg(signerHome, {QStringLiteral("--with-colons"), QStringLiteral("--with-keygrip"),
                                QStringLiteral("--list-secret-keys"), user});
        QStringList grips;
        for (const QByteArray &line : keys.out.split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() > 9 && fields[0] == "grp")
                grips << QString::fromLatin1(fields[9]);
        }
        QStringList commands;
        for (const QString &grip : grips)
            commands << QStringLiteral("KEYINFO ") + grip;
        commands << QStringLiteral("/bye");
        const GpgRun info = runProgram(
            QStringLiteral("gpg-connect-agent"),
            QStringList{QStringLiteral("--homedir"), signerHome, QStringLiteral("--no-autostart")} +
                commands);
        // "S KEYINFO <grip> D - - <cached> P - - -": '1' when cached.
        for (const QByteArray &line : info.out.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 6 && fields[1] == "KEYINFO" && fields[6] == "1")
                return true;
        }
        return false;
    }

    QString signerHome;
    QString recipientHome;
    QString error; // empty when both homes are ready

private:
    void generate(const QString &home, const QString &uid, const QString &passPhrase)
    {
        if (!error.isEmpty())
            return;
        const GpgRun run =
            runGpg(home, {QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                          QStringLiteral("--passphrase"), passPhrase,
                          QStringLiteral("--quick-gen-key"), uid, QStringLiteral("future-default"),
                          QStringLiteral("default"), QStringLiteral("never")});
        if (run.exitCode != 0)
            error = QStringLiteral("key %1: %2").arg(uid, QString::fromUtf8(run.err));
    }

    void copyPublicKeys(const QString &from, const QString &to, const QStringList &users)
    {
        if (!error.isEmpty())
            return;
        const GpgRun exported = runGpg(from, QStringList{QStringLiteral("--export")} + users);
        const GpgRun imported = runGpg(to, {QStringLiteral("--import")}, exported.out);
        if (exported.exitCode != 0 || imported.exitCode != 0)
            error = QStringLiteral("key exchange: %1").arg(QString::fromUtf8(imported.err));
    }

    QTemporaryDir m_signer;
    QTemporaryDir m_recipient;
};

} // namespace vardel::test
