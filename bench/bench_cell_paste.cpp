// Pasting 10,000 cells into a report: 2,500 rows of four columns (an amount written with
// thousands separators, a text, a day, a share), copied from a spreadsheet as tab-separated rows
// with the column codes in the first row and the row codes in the first column.
//
// The program: what "Prilepi" does once the user agrees to the preview: the clipboard's text
// split into rows, read as a block, every value checked against the report's layout and its
// stored cells (read from the database), and the 10,000 inserts of the cell dialog written in
// one write block through the access layer. The baseline: the same 10,000 insert statements,
// made beforehand, executed through the access layer's write block alone.
//
// Each iteration pastes into an empty report; removing the cells again is not timed. After the
// timings the program prints the ratio program / baseline (target at most 1.5).

#include "db/schema.h"
#include "db/session.h"
#include "ratio_reporter.h"
#include "reports/cell_import.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vardel;
using namespace vardel::db;
using vardel::bench::RatioReporter;
using vardel::bench::runBenchmarks;

constexpr int kRows = 2500;
constexpr int kColumns = 4;
constexpr int kCells = kRows * kColumns; // 10,000
const QDate kDay(2026, 3, 31);
const cells::CellReport kReport{1, 1, kDay, false, 0};

QString g_databasePath;
QString g_clipboard;

// A demo database with header CAP00001 of 31.03.2026 and 2,500 rows in the layout of its
// group (the demo data has four columns: amount, text, day, share).
void seedDatabase(const QString &path)
{
    createEmbeddedDatabase(path, /*demo=*/true, /*replace=*/true);
    TOracleSession session;
    session.LogonDatabase = path;
    session.LogOn();
    WriteBlock block(session);
    RunSQL(session,
           QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                          "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) "
                          "VALUES ('31.03.2026', 1, 1, 'BPDXSI2XXXX', 'CAP00001', 'M', 'POS', 0)"),
           false);
    RunSQL(session,
           QStringLiteral("INSERT INTO NRS_VRSTICE WITH RECURSIVE r(x) AS (SELECT 5 UNION ALL "
                          "SELECT x+1 FROM r WHERE x<%1) SELECT 1, x, 'Postavka ' || x FROM r")
               .arg(kRows),
           false);
    block.commit();
}

// The spreadsheet's block: column codes, then one row per report row.
QString clipboardText()
{
    QString text = QStringLiteral("Vrstica\\Stolpec\t1\t2\t3\t4\r\n");
    for (int r = 1; r <= kRows; ++r) {
        const QDate day = kDay.addDays(-(r % 365));
        text += QStringLiteral("%1\t%2.%3,%4\tOpis postavke %1: tržna vrednost\t%5\t0,%6\r\n")
                    .arg(r)
                    .arg(r % 900 + 1)
                    .arg(r % 1000, 3, 10, QLatin1Char('0'))
                    .arg(r % 100, 2, 10, QLatin1Char('0'))
                    .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(r % 97);
    }
    return text;
}

qint64 cellCount(TOracleSession &session)
{
    TOracleQuery q(session);
    q.SQL() = QStringList{QStringLiteral("select count(*) as N from NRS_DOG_DETAILS")};
    q.Execute();
    return q.FieldInteger(QStringLiteral("N"));
}

void removeCells(TOracleSession &session)
{
    WriteBlock block(session);
    RunSQL(session, QStringLiteral("DELETE FROM NRS_DOG_DETAILS"), false);
    block.commit();
}

struct PasteCase
{
    explicit PasteCase(const QString &path) : statement(session)
    {
        session.LogonDatabase = path;
        session.LogOn();
    }
    void run()
    {
        const cells::SourceCells source =
            cells::readSourceCells(cells::splitRows(g_clipboard, u'\t'));
        const cells::ImportPreview preview = cells::previewCells(session, kReport, source);
        if (preview.count(cells::Decision::Add) != kCells)
            throw std::runtime_error("the paste was not read as 10,000 new cells");
        cells::writeCells(session, statement, kReport, preview);
    }
    TOracleSession session;
    TOracleQuery statement;
};

struct WriteBlockCase
{
    explicit WriteBlockCase(const QString &path) : statement(session)
    {
        session.LogonDatabase = path;
        session.LogOn();
        // The same rows as the paste writes, as its statements.
        const cells::ImportPreview preview = cells::previewCells(
            session, kReport, cells::readSourceCells(cells::splitRows(g_clipboard, u'\t')));
        for (const cells::CellDecision &d : preview.decisions)
            inserts.push_back(cells::insertCellLines(kReport, d.row, d.reportColumn, d.kind,
                                                     d.newValue, session.formats()));
    }
    void run()
    {
        WriteBlock block(session);
        for (const QStringList &lines : inserts) {
            statement.Close();
            statement.SQL() = lines;
            statement.Execute();
        }
        statement.Close();
        block.commit();
    }
    TOracleSession session;
    TOracleQuery statement;
    std::vector<QStringList> inserts;
};

template <typename Case> void measure(benchmark::State &state)
{
    try {
        Case c(g_databasePath);
        TOracleSession checker;
        checker.LogonDatabase = g_databasePath;
        checker.LogOn();
        removeCells(checker);
        c.run(); // warm-up, and proof of the case
        if (const qint64 written = cellCount(checker); written != kCells) {
            state.SkipWithError(("unexpected cell count " + std::to_string(written)).c_str());
            return;
        }
        removeCells(checker);
        for (auto _ : state) {
            c.run();
            state.PauseTiming();
            removeCells(checker);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kCells);
    } catch (const std::exception &e) { // vardel::Exception too: what() is its message
        state.SkipWithError(e.what());
    }
}

void BM_WriteBlock_Inserts(benchmark::State &state)
{
    measure<WriteBlockCase>(state);
}

void BM_Program_Paste(benchmark::State &state)
{
    measure<PasteCase>(state);
}

BENCHMARK(BM_WriteBlock_Inserts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Program_Paste)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_databasePath = dir.filePath(QStringLiteral("lepljenje.db"));
    g_clipboard = clipboardText();
    try {
        seedDatabase(g_databasePath);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seeding failed: %s\n", e.what());
        return 1;
    }

    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=1"},
                       reporter))
        return 1;

    double baseCpu = 0, base = 0, programCpu = 0, program = 0;
    if (reporter.times("BM_WriteBlock_Inserts", baseCpu, base) &&
        reporter.times("BM_Program_Paste", programCpu, program) && base > 0 && baseCpu > 0)
        std::printf("ratio BM_Program_Paste / BM_WriteBlock_Inserts: %.2f (real), %.2f (CPU); "
                    "target <= 1.50\n",
                    program / base, programCpu / baseCpu);
    return 0;
}
