// The numeric export of a large capital adequacy report (50 sub-reports of 2,000 cells each,
// 100,000 cells) end to end, against building, serializing and validating the same document
// with libxml2 alone. Both run in the same process and the ratio of their times is printed at
// the end. On a shared machine the times drift; for a steadier ratio repeat and interleave:
//   bench_numeric_export --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// "peak_rss_MB" is the process's peak resident size so far, so run each benchmark in a process
// of its own (--benchmark_filter=BM_NumericExport, =BM_Libxml2Only) to read it for that one.

#include "db/schema.h"
#include "db/session.h"
#include "nrs_xml/numeric_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vardel;

namespace {

constexpr int kSubReports = 50;
constexpr int kRows = 100;
constexpr int kColumns = 20; // kRows * kColumns = 2,000 cells per sub-report
constexpr int kHeaderCells = 4;
constexpr int kSubReportKind = 11;
const QDate kDay(2008, 12, 31);

enum class Kind
{
    Number,
    Text,
    Day
};

// The kind of a sub-report column: mostly numbers, some texts and days.
Kind columnKind(int column)
{
    if (column % 5 == 0)
        return Kind::Text;
    if (column % 7 == 0)
        return Kind::Day;
    return Kind::Number;
}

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
    return "";
}

// A cell's value: the number as stored (a double), as written ("1234.56789"); the text; the
// day as stored ("dd.mm.yyyy") and as written ("yyyy-mm-dd").
double cellNumber(int sub, int row, int column)
{
    return (sub * 7919 + row * 104729 + column * 31) % 1000000 / 100.0 - 2500.0;
}
QString cellText(int sub, int row, int column)
{
    return QStringLiteral("Postavka %1/%2/%3 & opis").arg(sub).arg(row).arg(column);
}
QDate cellDay(int sub, int row, int column)
{
    return QDate(2008, 1, 1).addDays((sub + row * 3 + column) % 365);
}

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
    return QCoreApplication::applicationDirPath();
}

// One database seeded with the report, shared by all iterations of the export benchmark.
class SeededDatabase
{
public:
    SeededDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("bench.db"));
        db::createEmbeddedDatabase(m_path, true, false);
        session.LogonDatabase = m_path;
        session.LogOn();
        seed();
    }

    db::TOracleSession session;
    QString outputFolder() const { return m_dir.path(); }

private:
    void seed()
    {
        db::WriteBlock block(session);
        // Rows 1..4 and columns 1..4 come with the demo data.
        db::TOracleQuery rows(session);
        rows.SQL() << QStringLiteral(" INSERT INTO NRS_VRSTICE VALUES (:K, :R, :N) ");
        rows.DeclareBind(QStringLiteral("K"), db::BindKind::Integer);
        rows.DeclareBind(QStringLiteral("R"), db::BindKind::Integer);
        rows.DeclareBind(QStringLiteral("N"), db::BindKind::String);
        for (int r = 5; r <= kRows; ++r) {
            rows.BindValue(QStringLiteral("K"), kSubReportKind);
            rows.BindValue(QStringLiteral("R"), r);
            rows.BindValue(QStringLiteral("N"), QStringLiteral("Vrstica %1").arg(r));
            rows.Execute();
        }
        db::TOracleQuery columns(session);
        columns.SQL() << QStringLiteral(" DELETE FROM NRS_STOLPCI WHERE ID_POROCILA=11 ");
        columns.Execute();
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
        const QString day = session.formats().formatDate(kDay);
        db::RunSQL(session,
                   QStringLiteral("INSERT INTO NRS_DOG VALUES ('%1', 1, 1, 'BPDXSI2XXXX', "
                                  "'CAP00001', 'Q', 'POS', null, null, null, null, null, null, "
                                  "null, null, 0, null)")
                       .arg(day),
                   false);
        db::TOracleQuery sub(session);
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
        for (int c = 1; c <= kHeaderCells; ++c)
            add(1, 1, 0, 1, c, c == 2 ? Kind::Text : c == 3 ? Kind::Day : Kind::Number, 0);
        for (int s = 1; s <= kSubReports; ++s) {
            for (int r = 1; r <= kRows; ++r) {
                for (int c = 1; c <= kColumns; ++c)
                    add(kSubReportKind, s, 1, r, c, columnKind(c), s);
            }
        }
        block.commit();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

void reportPeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_NumericExport(benchmark::State &state)
{
    static SeededDatabase database; // seeded once, outside the timing
    const auto cells = nrs::createPorociloDetails(database.session);
    nrs::NumericExportInput input;
    input.porNZV = QStringLiteral("CAP");
    input.groupCode = 1;
    input.swift = QStringLiteral("BPDXSI2XXXX");
    input.reference = QStringLiteral("CAP00001");
    input.reportDate = kDay;
    input.periodText = QStringLiteral("Q-Četrtletno");
    input.formText = QStringLiteral("POS-Posamično poročilo");
    qint64 bytes = 0;
    for (auto _ : state) {
        cells->Close(); // the export opens the header cells of a capital adequacy report
        nrs::NumericExport exporter(database.session, database.outputFolder(), programFolder());
        const nrs::ExportOutcome outcome = exporter.run(input, *cells);
        if (!outcome.valid) {
            state.SkipWithError(outcome.errors.join(QLatin1Char('\n')).toUtf8().constData());
            break;
        }
        state.PauseTiming();
        bytes = QFileInfo(outcome.path).size();
        QFile::remove(outcome.path);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["cells"] = kHeaderCells + kSubReports * kRows * kColumns;
    reportPeakMemory(state);
}

// The same document with libxml2 alone: values already formatted, no database, no checks.
void BM_Libxml2Only(benchmark::State &state)
{
    struct Cell
    {
        int row, column;
        const char *element;
        std::string value;
    };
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
    std::vector<Cell> header;
    for (int c = 1; c <= kHeaderCells; ++c) {
        const Kind k = c == 2 ? Kind::Text : c == 3 ? Kind::Day : Kind::Number;
        header.push_back({1, c, formatName(k), valueOf(k, 0, 1, c)});
    }
    std::vector<std::vector<Cell>> subs(kSubReports);
    for (int s = 1; s <= kSubReports; ++s) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kColumns; ++c)
                subs[size_t(s - 1)].push_back(
                    {r, c, formatName(columnKind(c)), valueOf(columnKind(c), s, r, c)});
        }
    }
    const QByteArray schemaPath =
        QFile::encodeName(programFolder() + QStringLiteral("/VARDEL2.xsd"));
    const auto x = [](const char *s) { return reinterpret_cast<const xmlChar *>(s); };
    const auto addCell = [&x](xmlNodePtr list, const char *tag, const Cell &cell) {
        xmlNodePtr item = xmlNewChild(list, nullptr, x(tag), nullptr);
        xmlNewTextChild(item, nullptr, x("VrsticaPostavke"), x(std::to_string(cell.row).c_str()));
        xmlNewTextChild(item, nullptr, x("StolpecPostavke"),
                        x(std::to_string(cell.column).c_str()));
        xmlNodePtr value = xmlNewChild(item, nullptr, x("VrednostPostavke"), nullptr);
        xmlNewTextChild(value, nullptr, x(cell.element), x(cell.value.c_str()));
    };
    qint64 bytes = 0;
    for (auto _ : state) {
        xmlDocPtr doc = xmlNewDoc(x("1.0"));
        xmlNodePtr root = xmlNewDocNode(doc, nullptr, x("NRSRoot"), nullptr);
        xmlDocSetRootElement(doc, root);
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
        xmlDocDumpFormatMemoryEnc(doc, &text, &size, "utf-8", 1);
        bytes = size;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.constData());
        xmlSchemaPtr schema = xmlSchemaParse(parser);
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        const int rc = xmlSchemaValidateDoc(valid, doc);
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlFree(text);
        xmlFreeDoc(doc);
        if (rc != 0) {
            state.SkipWithError("the schema rejects the libxml2 document");
            break;
        }
    }
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["cells"] = kHeaderCells + kSubReports * kRows * kColumns;
    reportPeakMemory(state);
}

BENCHMARK(BM_NumericExport)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Libxml2Only)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The console output, then the ratio of the export's time to libxml2's when both ran: of the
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
                m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                       run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto exported = m_times.find("BM_NumericExport");
        const auto libxml = m_times.find("BM_Libxml2Only");
        if (exported != m_times.end() && libxml != m_times.end())
            std::printf("ratio export / libxml2 alone: %.2f (real time), %.2f (CPU time)\n",
                        exported->second.first / libxml->second.first,
                        exported->second.second / libxml->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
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
    return 0;
}
