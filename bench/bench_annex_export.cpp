// The annex export of a large annex end to end (read, build, validate, number and save), against
// building, serializing and validating the same document with libxml2 alone. The annex has all
// five kinds: two lines of each of the first four and 5,000 cancelled reports, one detail line
// each (5,008 detail lines). Both run in the same process; the ratio of their medians is
// printed at the end (target: at most 2).
//
//   bench_annex_export [--benchmark_repetitions=N]

#include "annex/annex_catalogue.h"
#include "annex/annex_export.h"
#include "annex/annex_records.h"
#include "db/schema.h"
#include "db/session.h"
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace vardel;
using namespace vardel::annex;
using vardel::bench::RatioReporter;

namespace {

constexpr int kCancellations = 5000;
constexpr int kLines = 2; // of each of the kinds 0 to 3

// Gives the folder of the running executable. The export is handed it, and the libxml2 baseline
// reads PRILO01.xsd from it, so the schema must sit next to the binary.
QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// A field's stored value (as typed) and its value in the document.
struct Value
{
    QString stored;
    std::string written;
};

Value valueOf(int kind, const AnnexField &field, int index, int line)
{
    if (field.name == QLatin1String("ReferencnaStevilkaPorocila")) {
        const QString reference = line == 0
                                      ? defaultReference(kind, 1)
                                      : QStringLiteral("CAP%1").arg(line, 5, 10, QLatin1Char('0'));
        return {reference, reference.toStdString()};
    }
    if (field.name == QLatin1String("OznakaZavezanca"))
        return {QStringLiteral("BPDXSI2XXXX"), "BPDXSI2XXXX"};
    // Dates are stored as typed, day first with dots, and written in ISO order.
    if (field.isDate())
        return {QStringLiteral("31.12.2008"), "2008-12-31"};
    if (field.isCount())
        return {QString::number(index * 10 + line), std::to_string(index * 10 + line)};
    if (field.check == QLatin1String("1(d)")) {
        const int whole = index * 1000 + line;
        return {QStringLiteral("%1,75").arg(whole), std::to_string(whole) + ".75"};
    }
    if (!field.fixedValue.isEmpty())
        return {field.fixedValue, field.fixedValue.toStdString()};
    // Any field that none of the rules above matches gets the single text "T".
    return {QStringLiteral("T"), "T"};
}

// One database with the annex, stored once through the annex records' statements.
class SeededDatabase
{
public:
    // Writes the annex the way the program stores it: a MASTER value for each kind, then the
    // header values, then the line values, each fetched through valueOf.
    SeededDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("bench.db"));
        db::createEmbeddedDatabase(m_path, true, false);
        session.LogonDatabase = m_path;
        session.LogOn();
        AnnexStore store(session);
        store.saveAnnex(0, QDate(2008, 12, 31), QStringLiteral("1234567"), QString());
        // Every value from here on goes into one write block, which is committed once after all
        // kinds are written.
        db::WriteBlock block(session);
        for (int kind = 0; kind < kAnnexKindCount; ++kind) {
            store.SaveAnnexValue(id, kind, false, QStringLiteral("MASTER"),
                                 QStringLiteral("MASTER"), QStringLiteral("S"));
            const auto &header = headerFields(kind);
            for (size_t i = 0; i < header.size(); ++i)
                store.SaveAnnexValue(id, kind, false, valueOf(kind, header[i], int(i), 0).stored,
                                     header[i].name, header[i].storedType);
            // The kind's master row is found again through this subquery, so each stored line is
            // attached to it.
            const QString master = masterSubquery(id, kind);
            // Only the cancellation kind gets the 5,000 lines; each other kind gets kLines.
            const int lines = kind == kPreklic ? kCancellations : kLines;
            const auto &fields = lineFields(kind);
            for (int line = 1; line <= lines; ++line) {
                for (size_t i = 0; i < fields.size(); ++i)
                    store.SaveLineValue(master, line, false,
                                        valueOf(kind, fields[i], int(i), line).stored,
                                        fields[i].name, fields[i].storedType);
            }
        }
        block.commit();
    }

    // Public, because the export in the benchmark reads through this same logged-on session.
    db::TOracleSession session;
    // The annex id the export is asked for in BM_AnnexExport.
    const qint64 id = 1;
    QString outputFolder() const { return m_dir.path(); }

private:
    // The temporary folder holds both the database and the export's output files.
    QTemporaryDir m_dir;
    QString m_path;
};

void BM_AnnexExport(benchmark::State &state)
{
    // As a function-local static it is built on the first call only, so the seeding happens before
    // the timed loop and is shared by every repetition.
    static SeededDatabase database; // seeded once, outside the timing
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new exporter is built in each iteration, so its construction is part of the measured
        // time.
        TdmNnpor dmNnpor(database.session, database.outputFolder(), programFolder());
        const AnnexExportOutcome outcome = dmNnpor.run(database.id);
        // An export that fails its checks stops the case, with all of its error messages joined
        // into the skip reason.
        if (!outcome.valid) {
            state.SkipWithError(outcome.errors.join(QLatin1Char('\n')).toUtf8().constData());
            break;
        }
        // Reading the file size and deleting the file are kept out of the timing, so every
        // iteration writes a new file.
        state.PauseTiming();
        bytes = QFileInfo(outcome.path).size();
        QFile::remove(outcome.path);
        state.ResumeTiming();
    }
    state.counters["file_kB"] = double(bytes) / 1024.0;
    // 4 kinds times 2 lines plus 5,000 cancellations gives 5,008 lines.
    state.counters["lines"] = 4 * kLines + kCancellations;
}

// The same document with libxml2 alone: values already converted, no database, no checks.
void BM_Libxml2Only(benchmark::State &state)
{
    static const char *const kinds[] = {"PosredniskoPoslovanje", "PoravnalnoPoslovanje", "IzkazPI",
                                        "PoslovnoPorocilo"};
    // The members in the document's order: a kind's header, then its lines.
    struct Member
    {
        std::string name, value;
    };
    // Every value is converted before the timed loop, so the loop measures only building the tree,
    // serializing it and validating it.
    std::vector<std::vector<Member>> headers(4);
    std::vector<std::vector<std::vector<Member>>> lines(4);
    std::vector<Member> part1;
    for (int kind = 0; kind < 4; ++kind) {
        const auto &header = headerFields(kind);
        // Document order: reference, days, basis flag, firm code, then the counts of the first section.
        for (const char *name : {"ReferencnaStevilkaPorocila", "DatumPorocila", "ZacetniDatum",
                                 "KoncniDatum", "PodlagaZastavica", "OznakaZavezanca"}) {
            for (size_t i = 0; i < header.size(); ++i) {
                if (header[i].name == QLatin1String(name))
                    headers[size_t(kind)].push_back(
                        {name, valueOf(kind, header[i], int(i), 0).written});
            }
        }
        // Only this kind has a first section. It holds the header's counts and its fixed-value
        // fields, in header order.
        if (kind == kPoslovnoPorocilo) {
            for (size_t i = 0; i < header.size(); ++i) {
                if (header[i].isCount() || !header[i].fixedValue.isEmpty())
                    part1.push_back({header[i].name.toStdString(),
                                     valueOf(kind, header[i], int(i), 0).written});
            }
        }
        const auto &fields = lineFields(kind);
        // The lines are numbered 1 to kLines, as in the seeded database, so valueOf produces the
        // same values here.
        for (int line = 1; line <= kLines; ++line) {
            std::vector<Member> members;
            for (size_t i = 0; i < fields.size(); ++i)
                members.push_back(
                    {fields[i].name.toStdString(), valueOf(kind, fields[i], int(i), line).written});
            lines[size_t(kind)].push_back(members);
        }
    }
    std::vector<std::string> cancelled;
    // Each cancellation takes the written value of the cancellation kind's first line field, and
    // that value becomes its reference element.
    for (int line = 1; line <= kCancellations; ++line)
        cancelled.push_back(valueOf(kPreklic, lineFields(kPreklic).front(), 0, line).written);

    const QByteArray schemaPath =
        QFile::encodeName(programFolder() + QStringLiteral("/PRILO01.xsd"));
    // These two helpers cast std::string and literal text to the xmlChar pointers that libxml2
    // takes.
    const auto x = [](const std::string &s) {
        return reinterpret_cast<const xmlChar *>(s.c_str());
    };
    const auto c = [](const char *s) { return reinterpret_cast<const xmlChar *>(s); };
    qint64 bytes = 0;
    for (auto _ : state) {
        xmlDocPtr doc = xmlNewDoc(c("1.0"));
        xmlNodePtr root = xmlNewDocNode(doc, nullptr, c("ReportRoot"), nullptr);
        xmlDocSetRootElement(doc, root);
        xmlNsPtr xsi = xmlNewNs(root, c("http://www.w3.org/2001/XMLSchema-instance"), c("xsi"));
        xmlNewNsProp(root, xsi, c("noNamespaceSchemaLocation"), c("PRILO01.xsd"));
        xmlNewProp(root, c("MaticnaStevilkaZavezanca"), c("1234567"));
        xmlNewProp(root, c("CreationDate"), c("2009-01-15"));
        xmlNewProp(root, c("CreationTime"), c("09:05:07"));
        xmlNewProp(root, c("Version"), c("1.0"));
        xmlNodePtr porocila = xmlNewChild(root, nullptr, c("Porocila"), nullptr);
        for (int kind = 0; kind < 4; ++kind) {
            xmlNodePtr report = xmlNewChild(porocila, nullptr, c(kinds[kind]), nullptr);
            for (const Member &m : headers[size_t(kind)])
                xmlNewTextChild(report, nullptr, x(m.name), x(m.value));
            if (kind == kPoslovnoPorocilo) {
                xmlNodePtr p1 = xmlNewChild(report, nullptr, c("Postavke1DelPorocila"), nullptr);
                for (const Member &m : part1)
                    xmlNewTextChild(p1, nullptr, x(m.name), x(m.value));
            }
            const char *item =
                kind == kPoslovnoPorocilo ? "Postavke2DelPorocila" : "PostavkePorocila";
            for (const auto &members : lines[size_t(kind)]) {
                xmlNodePtr line = xmlNewChild(report, nullptr, c(item), nullptr);
                for (const Member &m : members)
                    xmlNewTextChild(line, nullptr, x(m.name), x(m.value));
            }
        }
        xmlNodePtr preklici = xmlNewChild(root, nullptr, c("Preklici"), nullptr);
        for (const std::string &reference : cancelled) {
            xmlNodePtr item = xmlNewChild(preklici, nullptr, c("PreklicPorocila"), nullptr);
            xmlNewTextChild(item, nullptr, c("OznakaZavezanca"), c("BPDXSI2XXXX"));
            xmlNewTextChild(item, nullptr, c("ReferencnaStevilkaPorocila"), x(reference));
            xmlNewTextChild(item, nullptr, c("CancelledFlag"), c("C"));
        }
        xmlChar *text = nullptr;
        int size = 0;
        // Serializes the tree with indentation as UTF-8. The byte count from the last iteration
        // becomes the file_kB counter.
        xmlDocDumpFormatMemoryEnc(doc, &text, &size, "utf-8", 1);
        bytes = size;
        // The schema is parsed anew in each iteration, so its parsing is inside the timing.
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.constData());
        xmlSchemaPtr schema = xmlSchemaParse(parser);
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        const int rc = xmlSchemaValidateDoc(valid, doc);
        // Everything is freed in the reverse order of creation, and before rc is tested, so a
        // rejected document still releases its memory.
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(parser);
        xmlFree(text);
        xmlFreeDoc(doc);
        // xmlSchemaValidateDoc returns 0 only for a valid document. A positive code or -1 stops
        // the case.
        if (rc != 0) {
            state.SkipWithError("the schema rejects the libxml2 document");
            break;
        }
    }
    state.counters["file_kB"] = double(bytes) / 1024.0;
    state.counters["lines"] = 4 * kLines + kCancellations;
}

// Both cases report wall time. The ratio printed at the end uses both the real and the CPU
// medians.
BENCHMARK(BM_AnnexExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libxml2Only)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before applicationDirPath is called.
    QCoreApplication app(argc, argv);
    RatioReporter reporter;
    // These are the default repetitions and minimum time; a failed run ends the program with
    // status 1.
    if (!vardel::bench::runBenchmarks(
            argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=1"}, reporter))
        return 1;
    double exportCpu = 0, exportReal = 0, libxmlCpu = 0, libxmlReal = 0;
    // The ratio is printed only when both cases reported times and the baseline's times are
    // positive, which keeps the divisions away from zero.
    if (reporter.times("BM_AnnexExport", exportCpu, exportReal) &&
        reporter.times("BM_Libxml2Only", libxmlCpu, libxmlReal) && libxmlReal > 0 && libxmlCpu > 0)
        std::printf("ratio BM_AnnexExport / BM_Libxml2Only: %.2f (real), %.2f (CPU); target <= "
                    "2.00\n",
                    exportReal / libxmlReal, exportCpu / libxmlCpu);
    // The program returns 0 even when the ratio misses the target; the target is only printed.
    return 0;
}
