#include "dispatch/signer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace vardel::dispatch {

namespace {

const QString kMask = QStringLiteral("*******");
// gpg's error code for a wrong pass phrase (GPG_ERR_BAD_PASSPHRASE), in the low 16 bits of the
// code a FAILURE status line carries.
constexpr unsigned kBadPassPhrase = 11;
// How long a killed process may take to go.
constexpr int kKillWaitMs = 5000;
// How long dropping the agent's cached pass phrases may take (it takes milliseconds).
constexpr int kHelperWaitMs = 10000;

QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The program beside gpg (a GnuPG installation keeps its tools together), else the one on PATH.
QString companion(const QString &gpgProgram, const QString &name)
{
    const QFileInfo beside(QFileInfo(gpgProgram).absolutePath() + QLatin1Char('/') + name);
    if (beside.isFile() && beside.isExecutable())
        return beside.filePath();
    return QStandardPaths::findExecutable(name);
}

QString errorText(QProcess &process)
{
    return QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
}

} // namespace

QStringList gpgArguments(const SignRequest &request)
{
    return {
        QStringLiteral("--batch"), QStringLiteral("--no-tty"), QStringLiteral("--pinentry-mode"),
        QStringLiteral("loopback"), QStringLiteral("--passphrase-fd"), QStringLiteral("0"),
        QStringLiteral("--status-fd"), QStringLiteral("1"),
        // A missing recipient key is not fetched from the network: with "--always-trust"
        // the report would be encrypted for whatever key that lookup returned.
        QStringLiteral("--auto-key-locate"), QStringLiteral("local"), QStringLiteral("--output"),
        request.output, QStringLiteral("--sign"), QStringLiteral("--local-user"), request.user,
        QStringLiteral("--encrypt"), QStringLiteral("--recipient"), request.recipient,
        QStringLiteral("--always-trust"), request.input};
}

QString describedCommandLine(const SignRequest &request)
{
    return QStringList{quoted(request.program),        QStringLiteral("--output"),
                       quoted(request.output),         QStringLiteral("--sign"),
                       QStringLiteral("--local-user"), quoted(kMask),
                       QStringLiteral("--passphrase"), quoted(kMask),
                       QStringLiteral("--encrypt"),    QStringLiteral("--recipient"),
                       quoted(request.recipient),      QStringLiteral("--always-trust"),
                       quoted(request.input)}
        .join(QLatin1Char(' '));
}

QString failureReason(const QStringList &status)
{
    for (const QString &line : status) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words[0] == QLatin1String("INV_SGNR"))
            return QStringLiteral("Ključa za podpis ni ali ni uporaben.");
        if (words[0] == QLatin1String("INV_RECP"))
            return QStringLiteral("Javnega ključa prejemnika ni ali ni uporaben.");
        if (words[0] == QLatin1String("BAD_PASSPHRASE") ||
            (words[0] == QLatin1String("FAILURE") && words.size() >= 3 &&
             (words[2].toUInt() & 0xFFFFu) == kBadPassPhrase))
            return QStringLiteral("Geslo ni pravilno.");
    }
    return QString();
}

GpgSigner::GpgSigner(std::chrono::milliseconds bound) : m_bound(bound) {}

GpgSigner::~GpgSigner() = default;

void GpgSigner::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

GpgSigner::WaitEnd GpgSigner::waitForEnd(QProcess &process, std::chrono::milliseconds bound)
{
    bool timedOut = false;
    if (process.state() != QProcess::NotRunning && !m_cancelled) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(bound);
        m_loop = &loop;
        // The loop also ends early when the application quits; that counts as giving up.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        m_loop = nullptr;
    }
    if (process.state() == QProcess::NotRunning)
        return WaitEnd::Ended;
    process.kill();
    process.waitForFinished(kKillWaitMs);
    return timedOut ? WaitEnd::TimedOut : WaitEnd::Cancelled;
}

std::optional<QStringList> GpgSigner::keygrips(const QString &gpgProgram, const QString &user,
                                               QString &error)
{
    QProcess process;
    process.setProgram(gpgProgram);
    // "--" ends the options: a user id that begins with '-' stays a user id.
    process.setArguments({QStringLiteral("--batch"), QStringLiteral("--no-tty"),
                          QStringLiteral("--with-colons"), QStringLiteral("--with-keygrip"),
                          QStringLiteral("--list-secret-keys"), QStringLiteral("--"), user});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        error = QStringLiteral("GnuPG ni mogoče zagnati (%1): %2")
                    .arg(gpgProgram, process.errorString());
        return std::nullopt;
    }
    switch (waitForEnd(process, m_bound)) {
    case WaitEnd::Ended:
        break; // no key found is gpg's to report when it signs
    case WaitEnd::TimedOut:
        error = QStringLiteral("GnuPG v %1 s ni našel ključev uporabnika, zato je bil ustavljen.")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_bound).count());
        return std::nullopt;
    case WaitEnd::Cancelled:
        error = QStringLiteral("Podpisovanje je prekinjeno.");
        return std::nullopt;
    }
    static const QRegularExpression grip(QStringLiteral("^[0-9A-F]{40}$"));
    QStringList grips;
    const QString listing = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char(':'));
        if (fields.size() > 9 && fields[0] == QLatin1String("grp") &&
            grip.match(fields[9]).hasMatch() && !grips.contains(fields[9]))
            grips << fields[9];
    }
    return grips;
}

bool GpgSigner::forgetPassPhrases(const QString &gpgProgram, const QStringList &grips,
                                  QString &error)
{
    if (grips.isEmpty())
        return true;
    const QString agentClient = companion(gpgProgram, QStringLiteral("gpg-connect-agent"));
    if (agentClient.isEmpty()) {
        error = QStringLiteral("Programa gpg-connect-agent ni; brez njega ni zagotovljeno, da o "
                               "podpisu odloči vpisano geslo.");
        return false;
    }
    // "--no-autostart": with no agent running nothing is cached, and none is started for this.
    QStringList arguments{QStringLiteral("--no-autostart")};
    for (const QString &grip : grips)
        arguments << QStringLiteral("CLEAR_PASSPHRASE --mode=normal ") + grip;
    arguments << QStringLiteral("/bye");
    QProcess process;
    process.setProgram(agentClient);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        error = QStringLiteral("Programa %1 ni mogoče zagnati: %2")
                    .arg(agentClient, process.errorString());
        return false;
    }
    // A short wait of its own, not given up with the signing: after a signing that was given
    // up the agent may hold the pass phrase all the same.
    if (!process.waitForFinished(kHelperWaitMs)) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
        error = QStringLiteral("Program gpg-connect-agent se ni končal.");
        return false;
    }
    const QString answer = QString::fromUtf8(process.readAllStandardOutput());
    bool refused = false;
    for (const QString &line : answer.split(QLatin1Char('\n')))
        refused = refused || line.startsWith(QLatin1String("ERR"));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || refused) {
        error = QStringLiteral("Shranjenega gesla v gpg-agent ni bilo mogoče izbrisati.");
        const QString details =
            (answer.trimmed() + QLatin1Char('\n') + errorText(process)).trimmed();
        if (!details.isEmpty())
            error += QLatin1Char('\n') + details;
        return false;
    }
    return true;
}

SignResult GpgSigner::sign(const SignRequest &request)
{
    m_cancelled = false;
    SignResult result;

    // The typed pass phrase decides: nothing that the agent still holds for this key counts.
    QString error;
    const std::optional<QStringList> found = keygrips(request.program, request.user, error);
    const QStringList grips = found.value_or(QStringList());
    if (!found || !forgetPassPhrases(request.program, grips, error)) {
        result.end = m_cancelled ? SignResult::End::Cancelled : SignResult::End::FailedToStart;
        result.details = error;
        return result;
    }
    if (m_cancelled) {
        result.end = SignResult::End::Cancelled;
        result.details = QStringLiteral("Podpisovanje je prekinjeno.");
        return result;
    }

    QProcess gpg;
    gpg.setProgram(request.program);
    gpg.setArguments(gpgArguments(request));
    gpg.start();
    if (!gpg.waitForStarted()) {
        result.end = SignResult::End::FailedToStart;
        result.details = QStringLiteral("GnuPG ni mogoče zagnati (%1): %2")
                             .arg(request.program, gpg.errorString());
        return result;
    }
    // gpg reads the first line of the pipe as the pass phrase before it does anything else.
    QByteArray line = request.passPhrase.toUtf8();
    line.append('\n');
    gpg.write(line);
    line.fill('\0');
    gpg.closeWriteChannel();

    const WaitEnd end = waitForEnd(gpg, m_bound);
    // Whatever happened, the agent keeps nothing a later signing (or anybody else) could use.
    forgetPassPhrases(request.program, grips, error);

    const QString output = QString::fromUtf8(gpg.readAllStandardOutput());
    for (const QString &statusLine : output.split(QLatin1Char('\n'))) {
        if (statusLine.startsWith(QLatin1String("[GNUPG:] ")))
            result.status << statusLine.mid(9).trimmed();
    }
    result.details = errorText(gpg);
    switch (end) {
    case WaitEnd::Ended:
        if (gpg.exitStatus() == QProcess::CrashExit) {
            result.end = SignResult::End::Crashed;
            result.details =
                (QStringLiteral("GnuPG se je nepričakovano končal.\n") + result.details).trimmed();
        } else {
            result.end = SignResult::End::Finished;
            result.exitCode = gpg.exitCode();
        }
        break;
    case WaitEnd::TimedOut:
        result.end = SignResult::End::TimedOut;
        result.details =
            (QStringLiteral("GnuPG se v %1 s ni končal, zato je bil ustavljen.\n")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(m_bound).count()) +
             result.details)
                .trimmed();
        break;
    case WaitEnd::Cancelled:
        result.end = SignResult::End::Cancelled;
        result.details = QStringLiteral("Podpisovanje je prekinjeno.");
        break;
    }
    return result;
}

} // namespace vardel::dispatch
