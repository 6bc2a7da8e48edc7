// Two workstations on one database, as two processes with their own connections and windows:
// in every round both propose the next header number at the same moment, save the header,
// then export it. No two headers get one number, and no export shares a number or replaces
// another's file. The test runs this program twice more as the two workstations.

#include "reports_fixture.h"
#include "shell/dialog_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>

using namespace vardel;
using namespace vardel::test;

namespace {

constexpr int kRounds = 50;

// A workstation's clerk: every message is acknowledged with its first button.
class AcknowledgingHost final : public DialogHost
{
public:
    int exec(QDialog &dialog) override
    {
        // What the clerk read, for the log of a failed run.
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                std::fprintf(stderr, "postaja %s: %s\n",
                             qPrintable(qEnvironmentVariable("VARDEL_WORKSTATION")),
                             qPrintable(label->text()));
        }
        const auto buttons = dialog.findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (b->isVisibleTo(&dialog)) {
                b->click();
                break;
            }
        }
        return dialog.result();
    }
};

// Waits until the other workstation has reached the same point of the round.
bool meet(const QDir &folder, int me, int round, const char *point)
{
    QFile(folder.filePath(QStringLiteral("%1-%2-%3").arg(point).arg(round).arg(me)))
        .open(QIODevice::WriteOnly);
    const QString other =
        folder.filePath(QStringLiteral("%1-%2-%3").arg(point).arg(round).arg(1 - me));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(other)) {
        if (waited.elapsed() > 60000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// One workstation: the window on the shared database, the rounds of propose, save, export.
int workstation(const QString &database, const QString &folderPath, int me)
{
    const QDir folder(folderPath);
    AcknowledgingHost dialogs;
    TfVARDEL_BPD window(dialogs, folder.filePath(QStringLiteral("program")));
    window.OracleSession1.LogonDatabase = database;
    window.guard([&] { window.FormShow(); });
    ReportsTab &t = *window.tsPorocila;
    for (int round = 0; round < kRounds; ++round) {
        if (!meet(folder, me, round, "start"))
            return 2;
        // Both read the same "next number" here.
        if (!choose(t.cbSkpPorocila, QStringLiteral("Likvidnost")) ||
            !choose(t.cbPorObdobje, QStringLiteral("M-Mesečno")))
            return 3;
        if (!meet(folder, me, round, "proposed"))
            return 2;
        t.bPorociloShrani->click();
        if (t.bPorociloShrani->isEnabled())
            return 4;       // not saved
        t.Button1->click(); // "XML"
    }
    return 0;
}

} // namespace

class TestTwoWorkstations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void neverTheSameNumber()
    {
        WindowFixture f(false);
        const QDir folder(f.folder.path());
        // The two workstations share the program folder (a network folder): exports of one
        // may never replace the other's.
        QVERIFY(folder.mkpath(QStringLiteral("program")));
        const QDir program(folder.filePath(QStringLiteral("program")));
        for (const QString &name : folder.entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.filePath(name), program.filePath(name)));
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int me = 0; me < 2; ++me) {
            auto p = std::make_unique<QProcess>();
            p->setProgram(QCoreApplication::applicationFilePath());
            QStringList env = QProcess::systemEnvironment();
            env << QStringLiteral("VARDEL_WORKSTATION=%1").arg(me)
                << QStringLiteral("VARDEL_WORKSTATION_DB=") + f.db.path()
                << QStringLiteral("VARDEL_WORKSTATION_DIR=") + folder.path();
            p->setEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start();
            stations.push_back(std::move(p));
        }
        for (auto &p : stations) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        const int reports = 2 * kRounds;
        QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from NRS_DOG where "
                                            "ID_POROCILA_PARENT=0")),
                 QString::number(reports));
        QCOMPARE(f.db.scalar(QStringLiteral("select count(distinct ID_POROCILA) from NRS_DOG "
                                            "where ID_POROCILA_PARENT=0")),
                 QString::number(reports));
        const QStringList files = program.entryList({QStringLiteral("KALIN01_*.xml")}, QDir::Files);
        QCOMPARE(files.size(), reports);
        QSet<QString> numbers;
        for (const QString &name : files)
            numbers.insert(name.section(u'_', 2, 2));
        QCOMPARE(numbers.size(), reports);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString me = qEnvironmentVariable("VARDEL_WORKSTATION");
    if (!me.isEmpty())
        return workstation(qEnvironmentVariable("VARDEL_WORKSTATION_DB"),
                           qEnvironmentVariable("VARDEL_WORKSTATION_DIR"), me.toInt());
    TestTwoWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_two_workstations.moc"
