// Signing and encrypting one exported 1 MB document through the program (SignAndSend: the
// keygrip look-up and the agent's cache dropped before and after, gpg with the pass phrase on a
// pipe, the ".sig" checked, the register line) against running the same gpg command alone.
// Both run in the same process, on the same key, and the ratio of their times is printed at the
// end, for each of two keys:
//   /0  a key protected as gpg-agent protects keys by default (its calibrated S2K count), as a
//       firm's key is: unlocking it is most of a signing's cost;
//   /1  a key with a low S2K count: the program's own cost stands out the most.
// The agents of both key homes keep no pass phrase (cache time 0), so the gpg command alone
// unlocks the key each time as the program does, and the two do the same work.
// On a shared machine the times drift; for a steadier ratio repeat and interleave:
//   bench_sign --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "dispatch/dispatch.h"
#include "dispatch/signer.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace vardel;

namespace {

const QString kSigner = QStringLiteral("podpisnik@vardel.test");
const QString kPassPhrase = QStringLiteral("Geslo čšž 1");
const QString kRecipient = QStringLiteral("nadzornik@vardel.test");
const QString kDocument = QStringLiteral("KALIN01_1234567_0001_26.xml");

bool gpg(const QString &home, QStringList args)
{
    args = QStringList{QStringLiteral("--homedir"), home, QStringLiteral("--batch"),
                       QStringLiteral("--pinentry-mode"), QStringLiteral("loopback")} +
           args;
    QProcess process;
    process.start(QStringLiteral("gpg"), args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A key home (short, under /tmp, for the agent's socket) with the signing key and the
// supervisor's key, and a program folder holding the document.
struct Setup
{
    QTemporaryDir home{QStringLiteral("/tmp/vgbench-XXXXXX")};
    QTemporaryDir program;
    Settings settings;
    bool ready = false;

    explicit Setup(bool lowS2K)
    {
        QFile conf(QDir(home.path()).filePath(QStringLiteral("gpg-agent.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write("default-cache-ttl 0\nmax-cache-ttl 0\n");
        if (lowS2K)
            conf.write("s2k-count 65536\n");
        conf.close();
        ready =
            gpg(home.path(),
                {QStringLiteral("--passphrase"), kPassPhrase, QStringLiteral("--quick-gen-key"),
                 QStringLiteral("Podpisnik <%1>").arg(kSigner), QStringLiteral("future-default"),
                 QStringLiteral("default"), QStringLiteral("never")}) &&
            gpg(home.path(),
                {QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"),
                 QStringLiteral("Nadzornik <%1>").arg(kRecipient), QStringLiteral("future-default"),
                 QStringLiteral("default"), QStringLiteral("never")});
        settings.sigPath = QStringLiteral("sig/");
        QDir(program.path()).mkdir(QStringLiteral("sig"));
        // About 1 MB of a numeric document's cells.
        QFile document(QDir(program.path()).filePath(kDocument));
        ready = ready && document.open(QIODevice::WriteOnly);
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NRSRoot>\n";
        for (int i = 0; text.size() < 1000000; ++i)
            text += QStringLiteral("  <Postavka><Vrstica>%1</Vrstica><Stolpec>%2</Stolpec>"
                                   "<StevilcnaVrednost>%3.%4</StevilcnaVrednost></Postavka>\n")
                        .arg(i % 100)
                        .arg(i % 20)
                        .arg(i * 7919 % 1000000)
                        .arg(i % 100, 2, 10, QLatin1Char('0'))
                        .toUtf8();
        text += "</NRSRoot>\n";
        ready = ready && document.write(text) == text.size();
    }
    ~Setup()
    {
        QProcess::execute(QStringLiteral("gpgconf"),
                          {QStringLiteral("--homedir"), home.path(), QStringLiteral("--kill"),
                           QStringLiteral("all")});
    }
};

std::map<bool, std::unique_ptr<Setup>> &setups()
{
    static std::map<bool, std::unique_ptr<Setup>> made;
    return made;
}

Setup &setup(bool lowS2K)
{
    auto &slot = setups()[lowS2K];
    if (!slot)
        slot = std::make_unique<Setup>(lowS2K);
    qputenv("GNUPGHOME", slot->home.path().toLocal8Bit());
    return *slot;
}

void BM_SignThroughProgram(benchmark::State &state)
{
    Setup &s = setup(state.range(0) != 0);
    if (!s.ready) {
        state.SkipWithError("key home not ready");
        return;
    }
    dispatch::GpgSigner signer;
    dispatch::Dispatcher dispatcher(s.settings, s.program.path(), signer);
    for (auto _ : state) {
        const dispatch::SendOutcome outcome =
            dispatcher.SignAndSend(kDocument, kSigner, kPassPhrase, kRecipient);
        if (outcome.result != dispatch::SendOutcome::Result::Signed) {
            state.SkipWithError(qPrintable(outcome.messages.join(QLatin1Char('\n'))));
            break;
        }
    }
}

void BM_GpgAlone(benchmark::State &state)
{
    Setup &s = setup(state.range(0) != 0);
    if (!s.ready) {
        state.SkipWithError("key home not ready");
        return;
    }
    dispatch::SignRequest request;
    request.program = QStandardPaths::findExecutable(QStringLiteral("gpg"));
    request.input = QDir(s.program.path()).filePath(kDocument);
    request.output = QDir(s.program.path()).filePath(QStringLiteral("sig/alone.sig"));
    request.user = kSigner;
    request.recipient = kRecipient;
    const QStringList arguments = dispatch::gpgArguments(request);
    const QByteArray passPhrase = kPassPhrase.toUtf8() + '\n';
    for (auto _ : state) {
        QFile::remove(request.output);
        QProcess process;
        process.start(request.program, arguments);
        process.write(passPhrase);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000) || process.exitCode() != 0 ||
            QFileInfo(request.output).size() == 0) {
            state.SkipWithError("gpg failed");
            break;
        }
    }
}

BENCHMARK(BM_SignThroughProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpgAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console output, then per key the ratio of the program's time to gpg's alone: of the
// medians when the runs were repeated (--benchmark_repetitions), else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                m_times[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *key : {"0", "1"}) {
            const auto program = m_times.find(std::string("BM_SignThroughProgram/") + key);
            const auto alone = m_times.find(std::string("BM_GpgAlone/") + key);
            if (program != m_times.end() && alone != m_times.end())
                std::printf("ratio program / gpg alone, %s: %.2f (real time)\n",
                            *key == '0' ? "key with the agent's S2K count"
                                        : "key with a low S2K count",
                            program->second / alone->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setups().clear(); // stops the agents and removes the key homes
    return 0;
}
