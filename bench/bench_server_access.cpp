// Throughput of the access layer on the server backend: the cell list of one report of
// 100,000 cells (odsPorocilo_Details, as the tab declares it) opened and walked from First to
// Eof, each of its twelve fields read as text. The baseline is the same translated statement
// sent with libpq directly on a connection of its own and every value of the result read once
// (numbers converted, texts taken as they come).
//
// Needs a server: VARDEL_PGTEST_URI (and PGPASSWORD), e.g. after
//   scripts/pg-cluster.sh start /tmp/vardel-pg && source /tmp/vardel-pg/env
// The database "vardel_bench" is created and seeded on the first run and kept.
// After the timings it prints the ratio layer / libpq and each case's peak memory, measured in
// a process of its own (growth of VmHWM over one open and walk).

#include "db/pg_backend.h"
#include "db/pg_dialect.h"
#include "db/schema.h"
#include "db/session.h"
#include "nrs_xml/numeric_export.h"
#include "peak_memory.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace vardel;
using vardel::bench::peakRssKiB;
using vardel::bench::RatioReporter;
using vardel::bench::runBenchmarks;

constexpr int kRows = 25000;
constexpr int kColumns = 4;

QString g_uri;

QString benchUri()
{
    QUrl uri(qEnvironmentVariable("VARDEL_PGTEST_URI"));
    uri.setPath(QStringLiteral("/vardel_bench"));
    return uri.toString();
}

void run(PGconn *conn, const char *sql)
{
    PGresult *r = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(sql) + ": " + error);
}

// The database with 25,000 report rows of kind 1 and 100,000 cells of report 1 (and as many of
// report 2, which the statement leaves out).
void seed()
{
    PGconn *admin = PQconnectdb(qEnvironmentVariable("VARDEL_PGTEST_URI").toUtf8().constData());
    if (PQstatus(admin) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(admin));
    PGresult *exists = PQexec(admin, "SELECT 1 FROM pg_database WHERE datname='vardel_bench'");
    const bool present = PQntuples(exists) > 0;
    PQclear(exists);
    if (present) {
        PQfinish(admin);
        return;
    }
    run(admin, "CREATE DATABASE vardel_bench");
    PQfinish(admin);
    db::createServerDatabase(g_uri, {}, {}, true, false);
    PGconn *conn = PQconnectdb(g_uri.toUtf8().constData());
    run(conn, "INSERT INTO nrs_vrstice SELECT 1, g, 'Vrstica ' || g FROM generate_series(5, "
              "25000) g");
    for (int report : {1, 2}) {
        const QByteArray sql =
            QStringLiteral("INSERT INTO nrs_dog_details (dan, porocilo, id_porocila, idvrstice, "
                           "idstolpca, vrednost_s, vrednost_d, vrednost_t, id_porocila_parent) "
                           "SELECT '2026-03-31', 1, %1, r, c, CASE WHEN c IN (1,4) THEN r * 1.5 "
                           "END, CASE WHEN c = 3 THEN '31.03.2026' END, CASE WHEN c = 2 THEN "
                           "'Opis vrstice ' || r END, 0 FROM generate_series(1, %2) r, "
                           "generate_series(1, %3) c")
                .arg(report)
                .arg(kRows)
                .arg(kColumns)
                .toUtf8();
        run(conn, sql.constData());
    }
    run(conn, "ANALYZE");
    PQfinish(conn);
}

qint64 walkLayer(db::TOracleSession &session)
{
    auto cells = nrs::createPorociloDetails(session);
    cells->BindValue(QStringLiteral("POROCILO"), 1);
    cells->BindValue(QStringLiteral("ID_POROCILA"), 1);
    cells->Open();
    qint64 chars = 0;
    const int fields = cells->fieldCount();
    for (cells->First(); !cells->Eof(); cells->Next()) {
        for (int f = 0; f < fields; ++f)
            chars += cells->FieldByIndex(f).AsString().size();
    }
    return chars;
}

qint64 walkRaw(PGconn *conn, const QByteArray &sql)
{
    const char *values[] = {"1", "1"};
    PGresult *r = PQexecParams(conn, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    qint64 sum = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c))
                continue;
            const char *p = PQgetvalue(r, row, c);
            const int len = PQgetlength(r, row, c);
            switch (PQftype(r, c)) {
            case 20:
            case 23: {
                qint64 v = 0;
                std::from_chars(p, p + len, v);
                sum += v;
                break;
            }
            case 1700: {
                double v = 0;
                std::from_chars(p, p + len, v);
                sum += qint64(v);
                break;
            }
            default:
                sum += len;
            }
        }
    }
    PQclear(r);
    return sum;
}

QByteArray translatedCellList()
{
    return db::translateForPostgres(db::statementText(nrs::porociloDetailsSQL()), {}).sql.toUtf8();
}

void BM_Layer_DataSet(benchmark::State &state)
{
    db::TOracleSession session;
    session.LogonDatabase = g_uri;
    session.LogOn();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkLayer(session));
    state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_Layer_DataSet)->Unit(benchmark::kMillisecond);

void BM_Raw_Libpq(benchmark::State &state)
{
    PGconn *conn = PQconnectdb(g_uri.toUtf8().constData());
    run(conn, "SET datestyle = 'ISO, DMY'");
    const QByteArray sql = translatedCellList();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkRaw(conn, sql));
    PQfinish(conn);
}
BENCHMARK(BM_Raw_Libpq)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("VARDEL_PGTEST_URI").isEmpty()) {
        std::fprintf(stderr, "VARDEL_PGTEST_URI is not set (scripts/pg-cluster.sh start DIR; "
                             "source DIR/env)\n");
        return 2;
    }
    g_uri = benchUri();
    // One case once in this process: "<before KiB> <peak KiB>".
    if (argc == 2 && (qstrcmp(argv[1], "--vardel_peak=layer") == 0 ||
                      qstrcmp(argv[1], "--vardel_peak=raw") == 0)) {
        const bool layer = qstrcmp(argv[1], "--vardel_peak=layer") == 0;
        db::TOracleSession session;
        PGconn *conn = nullptr;
        if (layer) {
            session.LogonDatabase = g_uri;
            session.LogOn();
        } else {
            conn = PQconnectdb(g_uri.toUtf8().constData());
        }
        const long before = peakRssKiB();
        if (layer)
            walkLayer(session);
        else
            walkRaw(conn, translatedCellList());
        std::printf("%ld %ld\n", before, peakRssKiB());
        if (conn)
            PQfinish(conn);
        return 0;
    }
    try {
        seed();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seeding failed: %s\n", e.what());
        return 1;
    }
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=1"},
                       reporter))
        return 1;
    double rawCpu = 0, rawReal = 0, cpu = 0, real = 0;
    if (reporter.times("BM_Raw_Libpq", rawCpu, rawReal) &&
        reporter.times("BM_Layer_DataSet", cpu, real) && rawCpu > 0 && rawReal > 0)
        std::printf("ratio BM_Layer_DataSet / BM_Raw_Libpq: %.2f (CPU), %.2f (real); target "
                    "<= 1.50\n",
                    cpu / rawCpu, real / rawReal);
    std::printf("Peak memory, one open and walk in a process of its own (growth of VmHWM):\n");
    for (const char *mode : {"raw", "layer"}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--vardel_peak=") + QLatin1String(mode)});
        p.waitForFinished(600000);
        long before = 0, peak = 0;
        if (std::sscanf(p.readAllStandardOutput().constData(), "%ld %ld", &before, &peak) == 2)
            std::printf("  %-5s +%.1f MiB  (%.1f MiB)\n", mode, (peak - before) / 1024.0,
                        peak / 1024.0);
    }
    return 0;
}
