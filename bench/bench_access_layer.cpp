// Throughput of the access layer on the cell list of one large report: the data set
// odsPorocilo_Details opened on 100,000 cells and walked from First to Eof, every one of its
// twelve fields read once per row as text (what the cell grid and the export do). The baseline
// is the same translated statement prepared and stepped with the bare SQLite C API on a
// connection with the same functions and collation, every column read once in its own type.
//
// After the timings the program prints the ratio layer / raw, then runs each case once more in
// a fresh process of its own to report its peak memory: the growth of the process's resident
// high-water mark (VmHWM) over one open and walk.
//
// Options besides Google Benchmark's:
//   --vardel_db=PATH        use (or create and seed, when missing) this database file
//   --vardel_peak=raw|layer run one case once and print its peak memory (used by the program)
//   --vardel_no_peak        skip the peak memory runs

#include "common/formats.h"
#include "db/schema.h"
#include "db/session.h"
#include "db/sqlite_backend.h"
#include "db/sqlite_dialect.h"
#include "nrs_xml/numeric_export.h"
#include "peak_memory.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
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
using vardel::bench::peakRssKiB;
using vardel::bench::RatioReporter;
using vardel::bench::runBenchmarks;

// The measured report: kind 1 (the demo gives it two numeric columns, a text and a day
// column), report number 1. Its 25,000 report rows times 4 columns give 100,000 cells.
constexpr int kKind = 1;
constexpr int kReport = 1;
constexpr int kRows = 25000;
constexpr int kColumns = 4;
constexpr qint64 kCells = qint64(kRows) * kColumns;
// A second report of the same kind on an earlier day, so the statement picks the measured
// report's cells out of others.
constexpr int kOtherReport = 2;
constexpr int kOtherRows = 12500;

// The cell list exactly as the tab declares it.
const QStringList &cellListStatement()
{
    static const QStringList lines = vardel::nrs::porociloDetailsSQL();
    return lines;
}

// --- seeding ---------------------------------------------------------------------------------

void check(sqlite3 *h, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(h));
}

class Insert
{
public:
    Insert(sqlite3 *h, const char *sql) : m_h(h)
    {
        check(h, sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr), sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Insert &real(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Insert &text(int i, const QByteArray &v)
    {
        sqlite3_bind_text(m_stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &null(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    void run()
    {
        check(m_h, sqlite3_step(m_stmt), "insert");
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_stmt = nullptr;
};

// One report's cells, row by row; the demo's columns of the kind are 1 amount, 2 description,
// 3 day and 4 share.
void insertCells(Insert &cell, const QByteArray &day, int report, int rows)
{
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            cell.text(1, day).integer(2, kKind).integer(3, report).integer(4, r).integer(5, c);
            switch (c) {
            case 1:
                cell.integer(6, qint64(r) * 1375 + report);
                break;
            case 2:
                cell.text(8,
                          QStringLiteral("Opis postavke %1: čista izpostavljenost, tržna vrednost")
                              .arg(r)
                              .toUtf8());
                break;
            case 3:
                cell.text(7, QStringLiteral("%1.%2.2026")
                                 .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                 .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                 .toUtf8());
                break;
            default:
                cell.real(6, (r % 1000) / 8.0 + 0.01);
            }
            cell.run();
        }
    }
}

void seedDatabase(const QString &path)
{
    createEmbeddedDatabase(path, /*demo=*/true, /*replace=*/true);
    // Raw prepared inserts on the layer's own connection (its functions run the triggers).
    SqliteBackend backend(path, SqliteBackend::OpenMode::ExistingOnly);
    sqlite3 *h = backend.handle();
    check(h, sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    {
        Insert row(h,
                   "INSERT INTO NRS_VRSTICE (ID_POROCILA, IDVRSTICE, NAZIV) VALUES (?1, ?2, ?3)");
        for (int r = 5; r <= kRows; ++r) // the demo defines rows 1..4
            row.integer(1, kKind)
                .integer(2, r)
                .text(3, QStringLiteral("Postavka %1 – izpostavljenost do strank").arg(r).toUtf8())
                .run();
        Insert header(h, "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                         "ID_POROCILA_PARENT) VALUES (?1, ?2, ?3, ?4, 0)");
        header.text(1, "2026-03-31")
            .integer(2, kKind)
            .integer(3, kReport)
            .text(4, "00000001")
            .run();
        header.text(1, "2025-12-31")
            .integer(2, kKind)
            .integer(3, kOtherReport)
            .text(4, "00000002")
            .run();
        Insert cell(h, "INSERT INTO NRS_DOG_DETAILS (DAN, POROCILO, ID_POROCILA, IDVRSTICE, "
                       "IDSTOLPCA, VREDNOST_S, VREDNOST_D, VREDNOST_T, ID_POROCILA_PARENT) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0)");
        insertCells(cell, "2025-12-31", kOtherReport, kOtherRows);
        insertCells(cell, "2026-03-31", kReport, kRows);
    }
    check(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

// --- the two cases ---------------------------------------------------------------------------

// The layer: the data set as the cell grid declares it.
struct LayerCase
{
    explicit LayerCase(const QString &path) : set(session, QStringLiteral("odsPorocilo_Details"))
    {
        session.LogonDatabase = path;
        session.LogOn();
        vardel::nrs::declarePorociloDetails(set);
        set.BindValue(QStringLiteral("POROCILO"), kKind);
        set.BindValue(QStringLiteral("ID_POROCILA"), kReport);
        for (const FieldDef &f : set.fieldDefs())
            names << f.name;
    }

    // Opens, reads every field of every row as text by its index, closes. Returns the rows.
    qint64 runByIndex(qint64 &chars)
    {
        set.Open();
        const qint64 rows = set.RecordCount();
        const int fields = set.fieldCount();
        set.DisableControls();
        for (set.First(); !set.Eof(); set.Next()) {
            for (int i = 0; i < fields; ++i)
                chars += set.FieldByIndex(i).AsString().size();
        }
        set.EnableControls();
        set.Close();
        return rows;
    }

    // The same, each field found by its name as the export's code does.
    qint64 runByName(qint64 &chars)
    {
        set.Open();
        const qint64 rows = set.RecordCount();
        set.DisableControls();
        for (set.First(); !set.Eof(); set.Next()) {
            for (const QString &name : names)
                chars += set.Field(name).AsString().size();
        }
        set.EnableControls();
        set.Close();
        return rows;
    }

    TOracleSession session;
    TOracleDataSet set;
    QStringList names;
};

// The baseline: the translated statement on a bare connection with the same functions.
struct RawCase
{
    explicit RawCase(const QString &path)
    {
        const QByteArray file = path.toUtf8();
        // The flags Qt's QSQLITE driver opens the layer's connection with.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
        if (sqlite3_open_v2(file.constData(), &h, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
        registerSqliteFunctions(h, &formats);
        sql = translateForSqlite(statementText(cellListStatement()), formats).sql.toUtf8();
    }
    ~RawCase() { sqlite3_close(h); }
    RawCase(const RawCase &) = delete;
    RawCase &operator=(const RawCase &) = delete;

    qint64 run(qint64 &checksum)
    {
        sqlite3_stmt *stmt = nullptr;
        check(h, sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr),
              "prepare");
        sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, ":POROCILO"), kKind);
        sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, ":ID_POROCILA"), kReport);
        const int columns = sqlite3_column_count(stmt);
        qint64 rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    checksum += sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    checksum += qint64(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    checksum += *sqlite3_column_text(stmt, c) + sqlite3_column_bytes(stmt, c);
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        check(h, rc, "step");
        return rows;
    }

    sqlite3 *h = nullptr;
    WorkstationFormats formats;
    QByteArray sql;
};

QString g_databasePath;

template <typename Case, typename Run> void measure(benchmark::State &state, Run run)
{
    try {
        Case c(g_databasePath);
        qint64 sink = 0;
        const qint64 rows = run(c, sink); // warm-up, and proof of the case
        if (rows != kCells) {
            state.SkipWithError(("unexpected row count " + std::to_string(rows)).c_str());
            return;
        }
        for (auto _ : state) {
            run(c, sink);
            benchmark::DoNotOptimize(sink);
        }
        state.SetItemsProcessed(state.iterations() * kCells);
    } catch (const std::exception &e) { // vardel::Exception too: what() is its message
        state.SkipWithError(e.what());
    }
}

void BM_Raw_SqliteCApi(benchmark::State &state)
{
    measure<RawCase>(state, [](RawCase &c, qint64 &sink) { return c.run(sink); });
}

void BM_Layer_DataSetByIndex(benchmark::State &state)
{
    measure<LayerCase>(state, [](LayerCase &c, qint64 &sink) { return c.runByIndex(sink); });
}

void BM_Layer_DataSetByName(benchmark::State &state)
{
    measure<LayerCase>(state, [](LayerCase &c, qint64 &sink) { return c.runByName(sink); });
}

BENCHMARK(BM_Raw_SqliteCApi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layer_DataSetByIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layer_DataSetByName)->Unit(benchmark::kMillisecond);

// One case once, in this process: prints "<before KiB> <peak KiB> <rows> <ms>".
int runPeak(const QString &mode)
{
    qint64 sink = 0;
    qint64 rows = 0;
    long before = 0;
    QElapsedTimer timer;
    if (mode == QLatin1String("layer")) {
        LayerCase c(g_databasePath);
        before = peakRssKiB();
        timer.start();
        rows = c.runByIndex(sink);
    } else if (mode == QLatin1String("raw")) {
        RawCase c(g_databasePath);
        before = peakRssKiB();
        timer.start();
        rows = c.run(sink);
    } else {
        std::fprintf(stderr, "unknown --vardel_peak mode\n");
        return 2;
    }
    benchmark::DoNotOptimize(sink);
    std::printf("%ld %ld %lld %lld\n", before, peakRssKiB(), qlonglong(rows),
                qlonglong(timer.elapsed()));
    return 0;
}

struct Peak
{
    bool ok = false;
    long beforeKiB = 0, peakKiB = 0;
};

Peak peakInOwnProcess(const QString &mode)
{
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--vardel_db=") + g_databasePath, QStringLiteral("--vardel_peak=") + mode});
    Peak peak;
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return peak;
    long long rows = 0, ms = 0;
    const QByteArray out = child.readAllStandardOutput();
    peak.ok = std::sscanf(out.constData(), "%ld %ld %lld %lld", &peak.beforeKiB, &peak.peakKiB,
                          &rows, &ms) == 4 &&
              rows == kCells;
    return peak;
}

} // namespace

int main(int argc, char **argv)
{
    // Our own options are taken out before Google Benchmark reads the rest.
    QString dbOption, peakMode;
    bool peaks = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--vardel_db=")))
            dbOption = arg.mid(12);
        else if (arg.startsWith(QLatin1String("--vardel_peak=")))
            peakMode = arg.mid(14);
        else if (arg == QLatin1String("--vardel_no_peak"))
            peaks = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    g_databasePath = dbOption.isEmpty() ? dir.filePath(QStringLiteral("celice.db")) : dbOption;
    if (!peakMode.isEmpty())
        return runPeak(peakMode);

    if (!QFileInfo::exists(g_databasePath)) {
        QElapsedTimer timer;
        timer.start();
        try {
            seedDatabase(g_databasePath);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seeding failed: %s\n", e.what());
            return 1;
        }
        std::printf("Seeded %s with %lld cells of report %d (and %lld of another) in %lld ms\n",
                    qPrintable(g_databasePath), qlonglong(kCells), kReport,
                    qlonglong(kOtherRows) * kColumns, qlonglong(timer.elapsed()));
    }

    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, {"--benchmark_repetitions=9", "--benchmark_min_time=1"},
                       reporter))
        return 1;

    double rawCpu = 0, rawReal = 0;
    if (reporter.times("BM_Raw_SqliteCApi", rawCpu, rawReal) && rawCpu > 0 && rawReal > 0) {
        for (const char *layer : {"BM_Layer_DataSetByIndex", "BM_Layer_DataSetByName"}) {
            double cpu = 0, real = 0;
            if (reporter.times(layer, cpu, real))
                std::printf("ratio %s / BM_Raw_SqliteCApi: %.2f (CPU), %.2f (real); target <= "
                            "1.25\n",
                            layer, cpu / rawCpu, real / rawReal);
        }
    }

    if (peaks) {
        std::printf("Peak memory, one open and walk in a process of its own (growth of "
                    "VmHWM over the run; process peak in brackets):\n");
        double growth[2] = {-1, -1};
        int n = 0;
        for (const char *mode : {"raw", "layer"}) {
            const Peak p = peakInOwnProcess(QLatin1String(mode));
            if (!p.ok) {
                std::printf("  %-5s failed\n", mode);
                ++n;
                continue;
            }
            growth[n++] = (p.peakKiB - p.beforeKiB) / 1024.0;
            std::printf("  %-5s +%.1f MiB  (%.1f MiB)\n", mode, growth[n - 1], p.peakKiB / 1024.0);
        }
        if (growth[0] >= 0 && growth[1] >= 0)
            std::printf("  the layer's own memory (layer - raw): %.1f MiB; target <= 20 MiB\n",
                        growth[1] - growth[0]);
    }
    return 0;
}
