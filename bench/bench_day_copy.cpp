// The copy of a day with 100,000 cells: 40 header reports, each with 4 sub-reports, every
// report holding 500 cells, copied from 31.03.2026 to 30.04.2026 (an earlier day of the same
// size stays in the tables, so the statements pick the source day out of others).
//
// The program: what "Kopiranje poročila na" does after its confirmation: the look at the
// target day, the two write blocks of the copy through the access layer with the progress
// bar's callback processing pending events after each statement (and during long ones), and
// the review tree of the target day read afterwards. The baseline: the same six INSERT ...
// SELECT statements (and the DELETE of the map), as the embedded database runs them, prepared
// and stepped with the bare SQLite C API in the same two transactions.
//
// Each iteration copies onto an empty target day; removing the copy again is not timed.
// After the timings the program prints the ratio program / baseline (target at most 1.5).
//
// Options besides Google Benchmark's:
//   --vardel_db=PATH   use (or create and seed, when missing) this database file

#include "common/formats.h"
#include "db/schema.h"
#include "db/session.h"
#include "db/sqlite_dialect.h"
#include "ratio_reporter.h"
#include "reports/day_copy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vardel;
using namespace vardel::db;
using vardel::bench::RatioReporter;
using vardel::bench::runBenchmarks;

constexpr int kHeaders = 40;
constexpr int kSubsPerHeader = 4;
constexpr int kRowsPerReport = 125;
constexpr int kColumns = 4;
constexpr qint64 kCells =
    qint64(kHeaders) * (1 + kSubsPerHeader) * kRowsPerReport * kColumns; // 100,000

const QDate kEarlier(2026, 2, 28);
const QDate kSource(2026, 3, 31);
const QDate kTarget(2026, 4, 30);

QString g_databasePath;

// --- seeding (through the access layer, with the program's day literals) --------------------

// One day's reports: headers of kind 1 numbered from `firstHeader`, sub-reports of kinds 11 to
// 14 numbered from `firstSub`, and their cells, made by one INSERT ... SELECT per report kind.
void seedDay(TOracleSession &session, QDate day, int firstHeader, int firstSub)
{
    const QString dan = QLatin1Char('\'') + session.formats().formatDate(day) + QLatin1Char('\'');
    int sub = firstSub;
    for (int h = 0; h < kHeaders; ++h) {
        const int header = firstHeader + h;
        RunSQL(session,
               QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                              "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, "
                              "ID_POROCILA_PARENT) VALUES (%1, 1, %2, 'BPDXSI2XXXX', 'CAP%3', "
                              "'M', 'POS', 0)")
                   .arg(dan)
                   .arg(header)
                   .arg(header, 5, 10, QLatin1Char('0')),
               false);
        for (int s = 0; s < kSubsPerHeader; ++s, ++sub) {
            RunSQL(session,
                   QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, "
                                  "REFSTPOROCILA, ID_POROCILA_PARENT, TIPPOROCILA, ECAI) VALUES "
                                  "(%1, %2, %3, '%4', %5, 'CRSA', 'Agencija')")
                       .arg(dan)
                       .arg(11 + s)
                       .arg(sub)
                       .arg(sub, 5, 10, QLatin1Char('0'))
                       .arg(header),
                   false);
        }
    }
    // Cells: every report gets rows 1..125 of columns 1..4 (amount, text, day, share).
    const QString cells = QStringLiteral(
        "INSERT INTO NRS_DOG_DETAILS "
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r WHERE x<%1), "
        "c(y) AS (SELECT 1 UNION ALL SELECT y+1 FROM c WHERE y<%2) "
        "SELECT D.DAN, D.POROCILO, D.ID_POROCILA, r.x, c.y, "
        "CASE WHEN c.y=1 THEN r.x*1375+D.ID_POROCILA WHEN c.y=4 THEN (r.x % 1000)/8.0+0.01 END, "
        "CASE WHEN c.y=3 THEN %3 END, "
        "CASE WHEN c.y=2 THEN 'Opis postavke ' || r.x || ': tržna vrednost' END, "
        "D.ID_POROCILA_PARENT FROM NRS_DOG D, r, c WHERE D.DAN=%3");
    RunSQL(session, cells.arg(kRowsPerReport).arg(kColumns).arg(dan), false);
}

void seedDatabase(const QString &path)
{
    createEmbeddedDatabase(path, /*demo=*/true, /*replace=*/true);
    TOracleSession session;
    session.LogonDatabase = path;
    session.LogOn();
    WriteBlock block(session);
    seedDay(session, kEarlier, 0, 0);
    seedDay(session, kSource, kHeaders, kHeaders * kSubsPerHeader);
    block.commit();
}

qint64 cellsOn(TOracleSession &session, QDate day)
{
    TOracleQuery q(session);
    q.SQL() = QStringList{QStringLiteral("select count(*) as N from NRS_DOG_DETAILS"),
                          QStringLiteral("where DAN=:Dan")};
    q.DeclareBind(QStringLiteral("Dan"), BindKind::Date);
    q.BindValue(QStringLiteral("Dan"), day);
    q.Execute();
    return q.FieldInteger(QStringLiteral("N"));
}

// Removes the copy again (not timed).
void removeTarget(TOracleSession &session)
{
    WriteBlock block(session);
    for (const char *table : {"NRS_DOG_DETAILS", "NRS_DOG"}) {
        TOracleQuery q(session);
        q.SQL() = QStringList{QStringLiteral("DELETE FROM ") + QLatin1String(table),
                              QStringLiteral("WHERE DAN=:Dan")};
        q.DeclareBind(QStringLiteral("Dan"), BindKind::Date);
        q.BindValue(QStringLiteral("Dan"), kTarget);
        q.Execute();
    }
    block.commit();
}

// --- the two cases ---------------------------------------------------------------------------

struct ProgramCase
{
    explicit ProgramCase(const QString &path)
        : uPorocilo(session), odsPregledPor(session, QStringLiteral("odsPregledPor")),
          odsPregledSubPor(session, QStringLiteral("odsPregledSubPor"))
    {
        session.LogonDatabase = path;
        session.LogOn();
        review::declarePregledPor(odsPregledPor);
        review::declarePregledSubPor(odsPregledSubPor);
    }

    void run()
    {
        if (review::reportsOnDay(session, kTarget) != 0)
            throw std::runtime_error("target day not empty");
        int bar = 0;
        session.setBusyHandler([] { QCoreApplication::processEvents(); });
        review::copyDay(session, uPorocilo, kSource, kTarget, [&bar](int amount) {
            bar += amount;
            QCoreApplication::processEvents();
        });
        session.setBusyHandler({});
        const auto tree = review::readReviewTree(odsPregledPor, odsPregledSubPor, kTarget);
        if (tree.size() != size_t(kHeaders) || bar != 90)
            throw std::runtime_error("unexpected tree after the copy");
    }

    TOracleSession session;
    TOracleQuery uPorocilo;
    TOracleDataSet odsPregledPor;
    TOracleDataSet odsPregledSubPor;
};

void check(sqlite3 *h, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(h));
}

// The statements as the embedded database runs them, on a bare connection with the same
// functions, in the same two transactions.
struct DirectCase
{
    explicit DirectCase(const QString &path)
    {
        const QByteArray file = path.toUtf8();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
        if (sqlite3_open_v2(file.constData(), &h, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
        sqlite3_busy_timeout(h, 5000);
        registerSqliteFunctions(h, &formats);
        for (const QStringList &lines : review::mapStatements())
            map.push_back(translateForSqlite(statementText(lines), formats).sql.toUtf8());
        for (const QStringList &lines : review::copyStatements())
            copy.push_back(translateForSqlite(statementText(lines), formats).sql.toUtf8());
        from = isoFromDateTime(QDateTime(kSource, QTime(0, 0))).toUtf8();
        to = isoFromDateTime(QDateTime(kTarget, QTime(0, 0))).toUtf8();
    }
    ~DirectCase() { sqlite3_close(h); }
    DirectCase(const DirectCase &) = delete;
    DirectCase &operator=(const DirectCase &) = delete;

    void exec(const QByteArray &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        check(h, sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr),
              "prepare");
        for (const auto &[name, value] : {std::pair{":Dan", &from}, std::pair{":NewDan", &to}}) {
            const int i = sqlite3_bind_parameter_index(stmt, name);
            if (i > 0)
                sqlite3_bind_text(stmt, i, value->constData(), int(value->size()), SQLITE_STATIC);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        check(h, rc, "step");
    }

    void transaction(const std::vector<QByteArray> &statements)
    {
        check(h, sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
        for (const QByteArray &sql : statements)
            exec(sql);
        check(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
    }

    void run()
    {
        transaction(map);
        transaction(copy);
    }

    sqlite3 *h = nullptr;
    WorkstationFormats formats;
    std::vector<QByteArray> map, copy;
    QByteArray from, to;
};

template <typename Case> void measure(benchmark::State &state)
{
    try {
        Case c(g_databasePath);
        TOracleSession checker;
        checker.LogonDatabase = g_databasePath;
        checker.LogOn();
        removeTarget(checker);
        c.run(); // warm-up, and proof of the case
        if (const qint64 copied = cellsOn(checker, kTarget); copied != kCells) {
            state.SkipWithError(("unexpected cell count " + std::to_string(copied)).c_str());
            return;
        }
        removeTarget(checker);
        for (auto _ : state) {
            c.run();
            state.PauseTiming();
            removeTarget(checker);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kCells);
    } catch (const std::exception &e) { // vardel::Exception too: what() is its message
        state.SkipWithError(e.what());
    }
}

void BM_Direct_InsertSelect(benchmark::State &state)
{
    measure<DirectCase>(state);
}

void BM_Program_CopyOfADay(benchmark::State &state)
{
    measure<ProgramCase>(state);
}

BENCHMARK(BM_Direct_InsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Program_CopyOfADay)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QString dbOption;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--vardel_db=")))
            dbOption = arg.mid(12);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    g_databasePath = dbOption.isEmpty() ? dir.filePath(QStringLiteral("kopija.db")) : dbOption;
    if (!QFileInfo::exists(g_databasePath)) {
        QElapsedTimer timer;
        timer.start();
        try {
            seedDatabase(g_databasePath);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seeding failed: %s\n", e.what());
            return 1;
        }
        std::printf("Seeded %s with two days of %lld cells in %lld ms\n",
                    qPrintable(g_databasePath), qlonglong(kCells), qlonglong(timer.elapsed()));
    }

    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=1"},
                       reporter))
        return 1;

    double directCpu = 0, direct = 0, programCpu = 0, program = 0;
    if (reporter.times("BM_Direct_InsertSelect", directCpu, direct) &&
        reporter.times("BM_Program_CopyOfADay", programCpu, program) && direct > 0 && directCpu > 0)
        std::printf("ratio BM_Program_CopyOfADay / BM_Direct_InsertSelect: %.2f (real), %.2f "
                    "(CPU); target <= 1.50\n",
                    program / direct, programCpu / directCpu);
    return 0;
}
