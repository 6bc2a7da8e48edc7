// The numeric export of a large capital adequacy report (50 sub-reports of 2,000 cells each,
// 100,000 cells) end to end, against building, serializing and validating the same document
// with libxml2 alone. Repetitions of the two are interleaved and the ratio of their medians is
// printed at the end. Then each runs once more in a process of its own to report its peak
// memory: the growth of the process's resident high-water mark (VmHWM) over one run.
//
// Options besides Google Benchmark's:
//   --vardel_db=PATH                use (or create and seed, when missing) this database file
//   --vardel_peak=export|libxml2    run one case once and print its peak memory (used by the
//                                   program itself)
//   --vardel_no_peak                skip the peak memory runs

#include "db/schema.h"
#include "db/session.h"
#include "nrs_xml/numeric_export.h"
#include "peak_memory.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vardel;
using vardel::bench::peakRssKiB;

namespace {

// Sub-reports get ids 1 to 50, each of kind kSubReportKind and each a child of the header report
// with id 1.
constexpr int kSubReports = 50;
constexpr int kRows = 100;
constexpr int kColumns = 20; // kRows * kColumns = 2,000 cells per sub-report
// The header report (kind 1, id 1) gets row 1, columns 1 to 4: column 2 is text, column 3 a day,
// the others numbers. With the sub-reports that makes 4 + 50 * 100 * 20 = 100,004 cells, the count
// both benchmarks report.
constexpr int kHeaderCells = 4;
// seed() deletes the NRS_STOLPCI rows of kind 11 with the literal 11 in its SQL text, so a
// different value here also needs that statement changed.
constexpr int kSubReportKind = 11;
// Libxml2Case writes this day as the literal "2008-12-31", so both documents carry the same report
// date.
const QDate kDay(2008, 12, 31);

// Decides which one of the three value columns a cell fills and which element holds its value in
// the document.
enum class Kind
{
    Number,
    Text,
    Day
};

// The kind of a sub-report column: mostly numbers, some texts and days.
Kind columnKind(int column)
{
    // The test for 5 comes first, so a multiple of both would be text. Over columns 1..20 that
    // gives texts at 5, 10, 15 and 20, days at 7 and 14, and numbers in the other 14 columns.
    if (column % 5 == 0)
        return Kind::Text;
    if (column % 7 == 0)
        return Kind::Day;
    return Kind::Number;
}

// The name serves as the column's format in NRS_STOLPCI and as the value element inside
// VrednostPostavke.
const char *formatName(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return "StevilcnaVrednost";
    case Kind::Text:
        return "TekstnaVrednost";
    case Kind::Day:
        return "DatumVrednost";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// A cell's value: the number as stored (a double), as written ("1234.56789"); the text; the
// day as stored ("dd.mm.yyyy") and as written ("yyyy-mm-dd").
double cellNumber(int sub, int row, int column)
{
    // The modulo runs on ints before the division by 100.0, so values lie in -2500.00..7499.99
    // with at most two decimals. For sub 1, row 1, column 1: 7919 + 104729 + 31 = 112679, giving
    // 1126.79 - 2500 = -1373.21. The largest sum, about 10.9 million, fits in an int.
    return (sub * 7919 + row * 104729 + column * 31) % 1000000 / 100.0 - 2500.0;
}
QString cellText(int sub, int row, int column)
{
    // The ampersand makes every text one that must be escaped when written; xmlNewTextChild
    // escapes it in the libxml2 case.
    return QStringLiteral("Postavka %1/%2/%3 & opis").arg(sub).arg(row).arg(column);
}
QDate cellDay(int sub, int row, int column)
{
    // Offsets 0..364 keep every day within 1 January to 30 December 2008. For example, sub 1, row
    // 1, column 5 gives 1 + 3 + 5 = 9, which is 2008-01-10.
    return QDate(2008, 1, 1).addDays((sub + row * 3 + column) % 365);
}

// Prints five decimals, then drops trailing zeros and a bare point. For example, -1373.21 prints
// as "-1373.21000" and ends as "-1373.21", and 0.0 goes "0.00000" to "0." to "0".
std::string numberText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    std::string text(buffer);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

QString programFolder()
{
    // Libxml2Case looks for VARDEL2.xsd in this folder, and the exporter gets the same folder.
    return QCoreApplication::applicationDirPath();
}

// Set in main before any case is built, either from --vardel_db or as bench.db in a temporary
// folder.
QString g_databasePath;

// The database with the report, seeded once (outside every timing) when the file is missing.
class SeededDatabase
{
public:
    // Whether the file is fresh is decided before createEmbeddedDatabase makes it. An existing
    // file is used as it stands; its contents are not checked.
    explicit SeededDatabase(const QString &path)
    {
        const bool fresh = !QFileInfo::exists(path);
        // The second argument asks for the demo data, which seed() builds on (rows and columns
        // 1..4).
        if (fresh)
            db::createEmbeddedDatabase(path, true, false);
        session.LogonDatabase = path;
        session.LogOn();
        if (fresh)
            seed();
    }

    // Public because ExportCase builds its cell dataset and each exporter on this session.
    db::TOracleSession session;

private:
    // Everything, including about 100,000 single-row inserts, goes through one WriteBlock that is
    // committed only at the end, after rows, columns, header, sub-reports and cells.
    void seed()
    {
        db::WriteBlock block(session);
        // Rows 1..4 and columns 1..4 come with the demo data.
        db::TOracleQuery rows(session);
        rows.SQL() << QStringLiteral(" INSERT INTO NRS_VRSTICE VALUES (:K, :R, :N) ");
        rows.DeclareBind(QStringLiteral("K"), db::BindKind::Integer);
        rows.DeclareBind(QStringLiteral("R"), db::BindKind::Integer);
        rows.DeclareBind(QStringLiteral("N"), db::BindKind::String);
        // Starts at 5 because the demo data already holds rows 1..4.
        for (int r = 5; r <= kRows; ++r) {
            rows.BindValue(QStringLiteral("K"), kSubReportKind);
            rows.BindValue(QStringLiteral("R"), r);
            rows.BindValue(QStringLiteral("N"), QStringLiteral("Vrstica %1").arg(r));
            rows.Execute();
        }
        db::TOracleQuery columns(session);
        // Removes the demo columns of kind 11 before all 20 are inserted with their formats, so
        // columns 1..4 are not inserted twice.
        columns.SQL() << QStringLiteral(" DELETE FROM NRS_STOLPCI WHERE ID_POROCILA=11 ");
        columns.Execute();
        // Clears the DELETE text so the query runs only the INSERT from here on.
        columns.SQL().clear();
        columns.SQL() << QStringLiteral(" INSERT INTO NRS_STOLPCI VALUES (:K, :C, :N, :F) ");
        columns.DeclareBind(QStringLiteral("K"), db::BindKind::Integer);
        columns.DeclareBind(QStringLiteral("C"), db::BindKind::Integer);
        columns.DeclareBind(QStringLiteral("N"), db::BindKind::String);
        columns.DeclareBind(QStringLiteral("F"), db::BindKind::String);
        for (int c = 1; c <= kColumns; ++c) {
            columns.BindValue(QStringLiteral("K"), kSubReportKind);
            columns.BindValue(QStringLiteral("C"), c);
            columns.BindValue(QStringLiteral("N"), QStringLiteral("Stolpec %1").arg(c));
            columns.BindValue(QStringLiteral("F"), QLatin1String(formatName(columnKind(c))));
            columns.Execute();
        }
        // The day is written as a quoted literal in the session's own date format, the form the
        // program stores days in.
        const QString day = session.formats().formatDate(kDay);
        db::RunSQL(session,
                   QStringLiteral("INSERT INTO NRS_DOG VALUES ('%1', 1, 1, 'BPDXSI2XXXX', "
                                  "'CAP00001', 'Q', 'POS', null, null, null, null, null, null, "
                                  "null, null, 0, null)")
                       .arg(day),
                   false);
        db::TOracleQuery sub(session);
        // One statement is prepared for all sub-reports; only the id and a reference zero-padded
        // to five digits ("00001".."00050") change per row.
        sub.SQL() << QStringLiteral(" INSERT INTO NRS_DOG VALUES ('%1', %2, :ID, null, :REF, null, "
                                    "null, 'CRSA', 3, null, null, 'EUR', 'xetr', null, null, 1, "
                                    "'Agencija') ")
                         .arg(day)
                         .arg(kSubReportKind);
        sub.DeclareBind(QStringLiteral("ID"), db::BindKind::Integer);
        sub.DeclareBind(QStringLiteral("REF"), db::BindKind::String);
        for (int s = 1; s <= kSubReports; ++s) {
            sub.BindValue(QStringLiteral("ID"), s);
            sub.BindValue(QStringLiteral("REF"),
                          QStringLiteral("%1").arg(s, 5, 10, QLatin1Char('0')));
            sub.Execute();
        }
        db::TOracleQuery cell(session);
        cell.SQL() << QStringLiteral(" INSERT INTO NRS_DOG_DETAILS VALUES (:DAN, :K, :ID, :R, :C, "
                                     ":S, :D, :T, :P) ");
        for (const char *name : {"K", "ID", "R", "C", "P"})
            cell.DeclareBind(QLatin1String(name), db::BindKind::Integer);
        cell.DeclareBind(QStringLiteral("DAN"), db::BindKind::Date);
        cell.DeclareBind(QStringLiteral("S"), db::BindKind::Float);
        cell.DeclareBind(QStringLiteral("D"), db::BindKind::String);
        cell.DeclareBind(QStringLiteral("T"), db::BindKind::String);
        // Binds all nine parameters on every call, so no value lingers from the previous cell. S,
        // D and T get null except the one that matches the kind; a day is bound as text in the
        // session's format.
        const auto add = [&](int kind, int id, int parent, int row, int column, Kind k, int sub) {
            cell.BindValue(QStringLiteral("DAN"), kDay);
            cell.BindValue(QStringLiteral("K"), kind);
            cell.BindValue(QStringLiteral("ID"), id);
            cell.BindValue(QStringLiteral("R"), row);
            cell.BindValue(QStringLiteral("C"), column);
            cell.BindValue(QStringLiteral("P"), parent);
            cell.BindValue(QStringLiteral("S"),
                           k == Kind::Number ? QVariant(cellNumber(sub, row, column)) : QVariant());
            cell.BindValue(QStringLiteral("D"),
                           k == Kind::Day
                               ? QVariant(session.formats().formatDate(cellDay(sub, row, column)))
                               : QVariant());
            cell.BindValue(QStringLiteral("T"),
                           k == Kind::Text ? QVariant(cellText(sub, row, column)) : QVariant());
            cell.Execute();
        };
        // Header cells use kind 1, id 1, parent 0 and row 1, and take their values as sub 0.
        for (int c = 1; c <= kHeaderCells; ++c)
            add(1, 1, 0, 1, c, c == 2 ? Kind::Text : c == 3 ? Kind::Day : Kind::Number, 0);
        // 50 * 100 * 20 = 100,000 executions of the same prepared insert.
        for (int s = 1; s <= kSubReports; ++s) {
            for (int r = 1; r <= kRows; ++r) {
                for (int c = 1; c <= kColumns; ++c)
                    add(kSubReportKind, s, 1, r, c, columnKind(c), s);
            }
        }
        block.commit();
    }
};

// The export as the button runs it, into a folder of its own.
class ExportCase
{
public:
    // Members are built in declaration order, so database must stay declared before cells, which
    // is built on database.session. The input fields repeat what seed() stored for the header
    // report.
    explicit ExportCase(const QString &path)
        : database(path), cells(nrs::createPorociloDetails(database.session))
    {
        input.porNZV = QStringLiteral("CAP");
        input.groupCode = 1;
        input.swift = QStringLiteral("BPDXSI2XXXX");
        input.reference = QStringLiteral("CAP00001");
        input.reportDate = kDay;
        input.periodText = QStringLiteral("Q-Četrtletno");
        input.formText = QStringLiteral("POS-Posamično poročilo");
    }

    // One export; the file's size, or a negative number when the document was not valid.
    qint64 run(QString &error)
    {
        // Closing before each run gives every iteration the same starting state for the dataset.
        cells->Close(); // the export opens the header cells of a capital adequacy report
        nrs::NumericExport exporter(database.session, output.path(), programFolder());
        const nrs::ExportOutcome outcome = exporter.run(input, *cells);
        // Any validation errors reach the benchmark as one message, one error per line.
        if (!outcome.valid) {
            error = outcome.errors.join(QLatin1Char('\n'));
            return -1;
        }
        // The size of the file the exporter wrote, compared against the size of libxml2's
        // serialized text.
        return QFileInfo(outcome.path).size();
    }

    // Called with timing paused, so each export writes into an empty folder.
    void removeFiles()
    {
        for (const QString &name : QDir(output.path()).entryList(QDir::Files))
            QFile::remove(output.filePath(name));
    }

private:
    SeededDatabase database;
    std::unique_ptr<db::TOracleDataSet> cells;
    nrs::NumericExportInput input;
    // Removed together with its files when the case is destroyed.
    QTemporaryDir output;
};

// The same document with libxml2 alone: values already formatted, no database, no checks.
class Libxml2Case
{
public:
    Libxml2Case();
    // Builds, serializes and validates the document; its size, or -1 when the schema rejects it.
    qint64 run();

private:
    // element always points to one of formatName's string literals, which live for the whole
    // program.
    struct Cell
    {
        int row, column;
        const char *element;
        std::string value;
    };
    std::vector<Cell> header;
    // subs[s - 1] holds the 2,000 cells of sub-report s in row-major order.
    std::vector<std::vector<Cell>> subs;
    // Encoded for the file system, since libxml2 takes an 8-bit path.
    QByteArray schemaPath;
};

// All values are formatted here, outside the timing, so run() measures only building, serializing
// and validating.
Libxml2Case::Libxml2Case()
{
    // Days are written as yyyy-MM-dd and numbers through numberText, the written forms given above
    // for stored values.
    const auto valueOf = [](Kind k, int sub, int row, int column) {
        switch (k) {
        case Kind::Number:
            return numberText(cellNumber(sub, row, column));
        case Kind::Text:
            return cellText(sub, row, column).toStdString();
        case Kind::Day:
            return cellDay(sub, row, column).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        }
        return std::string();
    };
    for (int c = 1; c <= kHeaderCells; ++c) {
        const Kind k = c == 2 ? Kind::Text : c == 3 ? Kind::Day : Kind::Number;
        header.push_back({1, c, formatName(k), valueOf(k, 0, 1, c)});
    }
    // Sized first so the loop can fill each sub-report by index s - 1.
    subs.resize(kSubReports);
    for (int s = 1; s <= kSubReports; ++s) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c)
                subs[size_t(s - 1)].push_back(
                    {r, c, formatName(columnKind(c)), valueOf(columnKind(c), s, r, c)});
        }
    }
    schemaPath = QFile::encodeName(programFolder() + QStringLiteral("/VARDEL2.xsd"));
}

qint64 Libxml2Case::run()
{
    const auto x = [](const char *s) { return reinterpret_cast<const xmlChar *>(s); };
    // Each cell becomes the tag with row and column children and a VrednostPostavke holding one
    // value element. xmlNewChild with null content makes an empty element to hang children on.
    const auto addCell = [&x](xmlNodePtr list, const char *tag, const Cell &cell) {
        xmlNodePtr item = xmlNewChild(list, nullptr, x(tag), nullptr);
        xmlNewTextChild(item, nullptr, x("VrsticaPostavke"), x(std::to_string(cell.row).c_str()));
        xmlNewTextChild(item, nullptr, x("StolpecPostavke"),
                        x(std::to_string(cell.column).c_str()));
        xmlNodePtr value = xmlNewChild(item, nullptr, x("VrednostPostavke"), nullptr);
        xmlNewTextChild(value, nullptr, x(cell.element), x(cell.value.c_str()));
    };
    {
        xmlDocPtr doc = xmlNewDoc(x("1.0"));
        xmlNodePtr root = xmlNewDocNode(doc, nullptr, x("NRSRoot"), nullptr);
        xmlDocSetRootElement(doc, root);
        // The xsi namespace is declared on the root so noNamespaceSchemaLocation can be set as a
        // namespaced attribute.
        xmlNsPtr xsi = xmlNewNs(root, x("http://www.w3.org/2001/XMLSchema-instance"), x("xsi"));
        xmlNewNsProp(root, xsi, x("noNamespaceSchemaLocation"), x("VARDEL2.xsd"));
        xmlNewProp(root, x("MaticnaStevilkaZavezanca"), x("1234567"));
        xmlNewProp(root, x("CreationDate"), x("2009-01-15"));
        xmlNewProp(root, x("CreationTime"), x("09:05:07"));
        xmlNewProp(root, x("Version"), x("2.0"));
        xmlNodePtr ca = xmlNewChild(root, nullptr, x("CA"), nullptr);
        xmlNewTextChild(ca, nullptr, x("OznakaZavezanca"), x("BPDXSI2XXXX"));
        xmlNewTextChild(ca, nullptr, x("CAReferencnaStevilkaPorocila"), x("CAP00001"));
        xmlNewTextChild(ca, nullptr, x("DatumPorocila"), x("2008-12-31"));
        xmlNewTextChild(ca, nullptr, x("ObdobjePorocila"), x("Q"));
        xmlNewTextChild(ca, nullptr, x("CAOblikaPorocila"), x("POS"));
        xmlNodePtr cells = xmlNewChild(ca, nullptr, x("CAPostavke"), nullptr);
        for (const Cell &cell : header)
            addCell(cells, "CAPostavkaInfo", cell);
        xmlNodePtr details = xmlNewChild(ca, nullptr, x("CAPodrobnosti"), nullptr);
        // Every sub-report carries the same extra parameters, matching the values seed() stores
        // for each one.
        for (int s = 1; s <= kSubReports; ++s) {
            xmlNodePtr porocilo = xmlNewChild(details, nullptr, x("Porocilo"), nullptr);
            xmlNewTextChild(porocilo, nullptr, x("TipPorocila"), x("CRSA"));
            xmlNewTextChild(porocilo, nullptr, x("ReferencnaStevilkaPorocila"),
                            x(std::to_string(s).c_str()));
            xmlNodePtr params = xmlNewChild(porocilo, nullptr, x("DodatniParametri"), nullptr);
            xmlNewTextChild(params, nullptr, x("IRBKategorijaIzpostavljenosti"), x("3"));
            xmlNewTextChild(params, nullptr, x("Valuta"), x("EUR"));
            xmlNewTextChild(params, nullptr, x("Trg"), x("XETR"));
            xmlNewTextChild(params, nullptr, x("ECAI"), x("Agencija"));
            xmlNodePtr items = xmlNewChild(porocilo, nullptr, x("PorociloPostavke"), nullptr);
            for (const Cell &cell : subs[size_t(s - 1)])
                addCell(items, "PodrobnostiPostavkaInfo", cell);
        }
        xmlChar *text = nullptr;
        int size = 0;
        // The last argument turns on indented output. Only the size of the buffer is kept; nothing
        // is written to disk.
        xmlDocDumpFormatMemoryEnc(doc, &text, &size, "utf-8", 1);
        // The schema is parsed again in every run, so its parsing is part of each timed iteration.
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.constData());
        xmlSchemaPtr schema = xmlSchemaParse(parser);
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        // xmlSchemaValidateDoc returns 0 for a valid document, a positive code for validation
        // errors and -1 for an internal error; only 0 counts as success.
        const int rc = xmlSchemaValidateDoc(valid, doc);
        // Frees the validation context first, then the schema, then the parser context that made
        // it.
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlFree(text);
        xmlFreeDoc(doc);
        return rc == 0 ? size : -1;
    }
}

// Opening the database, seeding it if missing and building the dataset all happen before the timed
// loop.
void BM_NumericExport(benchmark::State &state)
{
    ExportCase c(g_databasePath);
    QString error;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = c.run(error);
        // On failure the exporter's errors become the skip message and the loop stops.
        if (bytes < 0) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        state.PauseTiming();
        c.removeFiles();
        state.ResumeTiming();
    }
    // Taken from the last run; bytes stays 0 when the loop never ran.
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["cells"] = kHeaderCells + kSubReports * kRows * kColumns;
}

void BM_Libxml2Only(benchmark::State &state)
{
    // Construction formats all 100,004 values outside the timing.
    Libxml2Case c;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = c.run();
        if (bytes < 0) {
            state.SkipWithError("the schema rejects the libxml2 document");
            break;
        }
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["cells"] = kHeaderCells + kSubReports * kRows * kColumns;
}

BENCHMARK(BM_NumericExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2Only)->Unit(benchmark::kMillisecond);

// One case once, in this process: prints "<before KiB> <peak KiB> <bytes>".
int runPeak(const QString &mode)
{
    long before = 0;
    qint64 bytes = -1;
    QString error;
    if (mode == QLatin1String("export")) {
        ExportCase c(g_databasePath);
        before = peakRssKiB();
        bytes = c.run(error);
    } else if (mode == QLatin1String("libxml2")) {
        Libxml2Case c;
        before = peakRssKiB();
        bytes = c.run();
    } else {
        // Exit code 2 marks an unknown mode; 1 marks a document that was not valid.
        std::fprintf(stderr, "unknown --vardel_peak mode\n");
        return 2;
    }
    // main reads these three numbers back with sscanf, so the order and format must stay.
    std::printf("%ld %ld %lld\n", before, peakRssKiB(), qlonglong(bytes));
    return bytes < 0 ? 1 : 0;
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
        // mid(12) and mid(14) skip exactly the 12 characters of "--vardel_db=" and the 14 of
        // "--vardel_peak=".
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
    // Keeps argv null-terminated after compaction; kept is never larger than the original argc.
    argv[argc] = nullptr;
    // Built after compaction, so Qt sees only the remaining arguments; applicationDirPath and
    // applicationFilePath need it.
    QCoreApplication app(argc, argv);

    // The folder, and a bench.db created in it, is removed when main returns. Child runs get
    // --vardel_db, so they open this same file instead of their own.
    QTemporaryDir dir;
    g_databasePath = dbOption.isEmpty() ? dir.filePath(QStringLiteral("bench.db")) : dbOption;
    // Peak runs return before seeding; if the file were missing, SeededDatabase inside ExportCase
    // would seed it.
    if (!peakMode.isEmpty())
        return runPeak(peakMode);
    if (!QFileInfo::exists(g_databasePath)) {
        try {
            // The object is destroyed at the end of the try block; the cases later open the file
            // again with sessions of their own.
            SeededDatabase seeded(g_databasePath);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "seeding failed: %s\n", e.what());
            return 1;
        }
    }

    vardel::bench::RatioReporter reporter;
    if (!vardel::bench::runBenchmarks(
            argc, argv, {"--benchmark_repetitions=5", "--benchmark_min_time=2"}, reporter))
        return 1;
    double exportCpu = 0, exportReal = 0, libxmlCpu = 0, libxmlReal = 0;
    // Both results must exist and libxml2's times must be positive before dividing.
    if (reporter.times("BM_NumericExport", exportCpu, exportReal) &&
        reporter.times("BM_Libxml2Only", libxmlCpu, libxmlReal) && libxmlCpu > 0 && libxmlReal > 0)
        std::printf("ratio BM_NumericExport / BM_Libxml2Only: %.2f (CPU), %.2f (real); target "
                    "<= 1.80\n",
                    exportCpu / libxmlCpu, exportReal / libxmlReal);

    if (peaks) {
        std::printf("Peak memory, one run in a process of its own (growth of VmHWM over the "
                    "run; process peak in brackets); target: the export's growth <= "
                    "libxml2's:\n");
        // Each case runs in a fresh process, so neither the benchmark runs nor the other case
        // raise the high-water mark it reports.
        for (const char *mode : {"libxml2", "export"}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--vardel_db=") + g_databasePath,
                         QStringLiteral("--vardel_peak=") + QLatin1String(mode)});
            long before = 0, peak = 0;
            long long bytes = 0;
            // Waits at most 600,000 ms (ten minutes). A line counts only with exit code 0 and all
            // three numbers read; otherwise the case is reported as failed.
            if (child.waitForFinished(600000) && child.exitCode() == 0 &&
                std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %lld", &before,
                            &peak, &bytes) == 3)
                std::printf("  %-8s +%.1f MiB  (%.1f MiB)\n", mode, (peak - before) / 1024.0,
                            peak / 1024.0);
            else
                std::printf("  %-8s failed\n", mode);
        }
    }
    return 0;
}
