#pragma once
// Signing and encrypting one file with the GnuPG command-line program.
//
// The pass phrase never appears in any process's arguments (every user of the machine can read
// those): it reaches gpg on a pipe through "--passphrase-fd 0", with "--batch --pinentry-mode
// loopback" so that gpg 2 takes it from there and asks nothing. The arguments are a list handed
// to the program directly, without a shell, so no value can change the command.
//
// gpg-agent keeps a key's pass phrase after a good signing, and for minutes after that any
// pass phrase (a wrong one too) would sign. The typed pass phrase must be the one that decides,
// so the signer drops the agent's cached pass phrase of the signing user's keys before gpg runs
// and again after it ended.
//
// While gpg runs, the calling thread's events are processed (the window stays responsive);
// the wait ends when gpg ends, when the bound has passed, or when cancel() is called from an
// event handled meanwhile. A gpg that is still running then is killed.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QEventLoop;
class QProcess;

namespace vardel::dispatch {

// One signing: gpg signs `input` with the key of `user` and encrypts it for `recipient` into
// `output`.
struct SignRequest
{
    QString program; // the gpg executable
    QString output;
    QString user;
    QString passPhrase;
    QString recipient;
    QString input;
};

struct SignResult
{
    enum class End
    {
        Finished,      // gpg ended by itself; see exitCode
        Crashed,       // gpg ended by a signal
        FailedToStart, // gpg (or a helper it needs) could not be started
        TimedOut,      // the bound passed; gpg was killed
        Cancelled,     // cancel() was called (or the application is quitting); gpg was killed
    };
    End end = End::Finished;
    int exitCode = -1;
    // gpg's own words (its error output), or why it did not run or did not finish.
    QString details;
    // The "[GNUPG:] ..." status lines gpg wrote, without that prefix.
    QStringList status;

    bool succeeded() const { return end == End::Finished && exitCode == 0; }
};

class Signer
{
public:
    virtual ~Signer() = default;
    // Signs as the request says and returns when that has ended. It judges only how gpg ended;
    // whether the output is there is the caller's to check.
    virtual SignResult sign(const SignRequest &request) = 0;
    // Gives up the signing under way (called from an event handled while sign() waits).
    virtual void cancel() = 0;
};

// The arguments gpg gets, in this order: the options gpg 2 needs to take the pass phrase from
// a pipe without asking ("--batch", "--pinentry-mode loopback", "--passphrase-fd 0"), the
// status lines on standard output, key lookups kept to the local key rings, then "--output"
// OUTPUT "--sign" "--local-user" USER "--encrypt" "--recipient" RECIPIENT "--always-trust" INPUT.
QStringList gpgArguments(const SignRequest &request);

// The command line as the user is shown it when signing fails: the program and the pieces
// "--output", "--sign", "--local-user", "--passphrase", "--encrypt", "--recipient",
// "--always-trust" and the input, the values in double quotation marks, with the user and the
// pass phrase each shown as "*******".
QString describedCommandLine(const SignRequest &request);

// A short Slovenian reason for a failed signing, from gpg's status lines (a wrong pass phrase,
// a signing key or a recipient key that is missing or unusable); empty when none applies.
QString failureReason(const QStringList &status);

class GpgSigner final : public Signer
{
public:
    // Far more than any signing needs, and still an end for a gpg that waits on something.
    static constexpr std::chrono::milliseconds kDefaultBound{std::chrono::minutes(5)};

    explicit GpgSigner(std::chrono::milliseconds bound = kDefaultBound);
    ~GpgSigner() override;
    GpgSigner(const GpgSigner &) = delete;
    GpgSigner &operator=(const GpgSigner &) = delete;

    SignResult sign(const SignRequest &request) override;
    void cancel() override;

private:
    enum class WaitEnd
    {
        Ended,
        TimedOut,
        Cancelled
    };
    // Waits for `process` to end, processing events; kills it when the wait ends otherwise.
    WaitEnd waitForEnd(QProcess &process, std::chrono::milliseconds bound);
    // The keygrips of the secret keys `user` names (empty when gpg finds none); nothing (with
    // the reason in `error`) when gpg could not be asked.
    std::optional<QStringList> keygrips(const QString &gpgProgram, const QString &user,
                                        QString &error);
    // Drops the agent's cached pass phrases of `grips`; false (with the reason in `error`)
    // when that could not be done.
    bool forgetPassPhrases(const QString &gpgProgram, const QStringList &grips, QString &error);

    std::chrono::milliseconds m_bound;
    QEventLoop *m_loop = nullptr;
    bool m_cancelled = false;
};

} // namespace vardel::dispatch
