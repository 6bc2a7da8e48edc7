// vardel-admin: creates embedded databases and runs statements through the same access layer
// the program uses, so an operator can inspect and repair data.
//
// Each command is one row of the table `commands()` (name, usage, help text, handler); --help,
// "help COMMAND" and the usage line of a wrong command line are printed from it. A handler
// that finds its command line wrong returns usage(): the usage line goes to standard error and
// the exit code is 2.

#include "annex/annex_export.h"
#include "common/errors.h"
#include "db/pg_backend.h"
#include "db/schema.h"
#include "db/session.h"
#include "dispatch/dispatch.h"
#include "dispatch/signer.h"
#include "nrs_xml/numeric_export.h"
#include "reports/cell_import.h"
#include "shell/program_folder.h"
#include "shell/settings.h"
#include "tools/terminal_progress.h"
#include "widgets/version_agent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace vardel;

namespace {

// One shared, buffered stream for standard output; main flushes it after each handler, before
// anything is written to standard error and before exiting.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// One shared stream for standard error; writers flush it after each message so it is not held
// behind later output.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A wrong command line: main prints the command's usage line and ends with exit code 2.
struct UsageError
{
    QString reason; // empty: the usage line alone says enough
};

// Declared to return int so a handler can write "return usage();", although it always throws; main
// catches UsageError and hands the reason to wrongCommandLine, which gives exit code 2.
[[noreturn]] int usage(const QString &reason = QString())
{
    throw UsageError{reason};
}

// Tabs and line breaks inside a value would break the tab-separated lines.
QString printable(QString value)
{
    // Backslashes are doubled first; otherwise the backslashes added for tabs and line breaks
    // would be doubled too. Example: a value holding 'a', a tab and 'b' prints as a\tb.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

// Options may stand anywhere among the arguments; exactly one positional argument, the database,
// is required.
int runInit(const QStringList &args)
{
    QStringList positional;
    bool demo = false;
    bool force = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg == QLatin1String("--force"))
            force = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("neznana možnost '%1'").arg(arg));
        else
            positional << arg;
    }
    if (positional.size() != 1)
        return usage();
    const QString path = positional[0];
    // A server database name goes to the server creator and anything else is a file for the
    // embedded one; --demo and --force are passed to both unchanged.
    if (db::isServerDatabaseName(path))
        db::createServerDatabase(path, {}, {}, demo, force); // user and password from the URI
    else
        db::createEmbeddedDatabase(path, demo, force);
    // The database name is printed with any password in the URI left out.
    out() << "Baza ustvarjena: " << QUrl(path).toDisplayString(QUrl::RemovePassword)
          << (demo ? " (z demo podatki)" : "") << "\n";
    return 0;
}

// Exactly two arguments are accepted: the database and the statement.
int runSql(const QStringList &args)
{
    // A statement not enclosed in quotes arrives in pieces: only the first would run.
    if (args.size() != 2)
        return usage(args.size() > 2 ? QStringLiteral("stavek naj bo en argument (v narekovajih)")
                                     : QString());
    db::TOracleSession session;
    session.LogonDatabase = args[0];
    session.LogOn();
    db::TOracleQuery query(session);
    // The statement is split at line breaks into the query's SQL lines.
    query.SQL() = args[1].split(QLatin1Char('\n'));
    query.Execute();
    // A result set is printed as a tab-joined header of field names followed by one printable row
    // per record.
    if (query.FieldCount() > 0) {
        QStringList header;
        for (int c = 0; c < query.FieldCount(); ++c)
            header << query.FieldName(c);
        out() << header.join(QLatin1Char('\t')) << "\n";
        for (; !query.Eof(); query.Next()) {
            QStringList row;
            for (int c = 0; c < query.FieldCount(); ++c)
                row << printable(query.FieldText(query.FieldName(c)));
            out() << row.join(QLatin1Char('\t')) << "\n";
        }
    } else {
        // A statement without a result set reports only the count of rows it processed.
        out() << "Obdelanih vrstic: " << query.RowsProcessed() << "\n";
    }
    // An exception from LogOn or Execute goes on to main, which prints it and exits with 1; Commit
    // is not reached in that case.
    session.Commit();
    return 0;
}

// Exit code of an export whose document the schema rejects (the ".bad" file stays).
constexpr int kInvalidDocument = 3;

// One stored header report with the given reference.
struct StoredHeader
{
    // dayText is kept as read; day holds its parse and is an invalid QDate when the text is empty
    // or cannot be parsed.
    QString dayText; // the short date form; empty for a header without a day
    QDate day;
    qint64 porocilo = 0;
    qint64 idPorocila = 0;
    QString swift;
    QString period;
    QString form;
};

// Returns only top-level headers (ID_POROCILA_PARENT = 0) ordered by DAN; several of them may
// share a reference and even a day.
std::vector<StoredHeader> storedHeaders(db::TOracleSession &session, const QString &reference)
{
    db::TOracleQuery query(session);
    query.SQL() << QStringLiteral("select DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                                  "OBDOBJE_POROCILA, OBLIKA_POROCILA from NRS_DOG")
                << QStringLiteral("WHERE REFSTPOROCILA=:REFSTPOROCILA")
                << QStringLiteral("AND ID_POROCILA_PARENT=0") << QStringLiteral("ORDER BY DAN");
    query.DeclareBind(QStringLiteral("REFSTPOROCILA"), db::BindKind::String);
    query.BindValue(QStringLiteral("REFSTPOROCILA"), reference);
    query.Execute();
    std::vector<StoredHeader> found;
    for (; !query.Eof(); query.Next()) {
        StoredHeader h;
        h.dayText = query.FieldText(QStringLiteral("DAN"));
        h.day = session.formats().parseDate(h.dayText).value_or(QDate());
        h.porocilo = query.FieldInteger(QStringLiteral("POROCILO"));
        h.idPorocila = query.FieldInteger(QStringLiteral("ID_POROCILA"));
        h.swift = query.FieldText(QStringLiteral("OZNAKA_ZAVEZANCA"));
        h.period = query.FieldText(QStringLiteral("OBDOBJE_POROCILA"));
        h.form = query.FieldText(QStringLiteral("OBLIKA_POROCILA"));
        found.push_back(h);
    }
    return found;
}

// Distinct day texts in query order, with "brez datuma" for a header without a day. Example: days
// A, A and B give "A, B".
QString dayList(const std::vector<StoredHeader> &headers)
{
    QStringList days;
    for (const StoredHeader &h : headers)
        days << (h.dayText.isEmpty() ? QStringLiteral("brez datuma") : h.dayText);
    days.removeDuplicates();
    return days.join(QStringLiteral(", "));
}

// The header report to export: the one stored under the reference, on the given day when
// the reference stands on several days.
StoredHeader chooseHeader(db::TOracleSession &session, const QString &reference,
                          const std::optional<QDate> &day)
{
    std::vector<StoredHeader> headers = storedHeaders(session, reference);
    if (headers.empty())
        throw Exception(QStringLiteral("Poročila z referenčno številko '%1' ni.").arg(reference));
    // Built before the filtering so that an error message lists every day the reference is stored
    // on.
    const QString allDays = dayList(headers);
    if (day) {
        // Keeps only the headers whose parsed day equals the requested one; a header without a day
        // holds an invalid QDate and never matches.
        std::erase_if(headers, [&day](const StoredHeader &h) { return h.day != *day; });
        if (headers.empty())
            throw Exception(QStringLiteral("Poročila '%1' na dan %2 ni; shranjeno je na dan: %3.")
                                .arg(reference, session.formats().formatDate(*day), allDays));
    } else if (dayList(headers).contains(QLatin1Char(','))) {
        throw Exception(QStringLiteral("Poročilo '%1' je shranjeno na več dneh (%2); navedite "
                                       "DATUM.")
                            .arg(reference, allDays));
    }
    // Several headers left on one day, or several without a day, cannot be told apart.
    if (headers.size() > 1)
        throw Exception(QStringLiteral("Referenčna številka '%1' na dan %2 pripada več "
                                       "poročilom; izvoz ni mogoč.")
                            .arg(reference, headers.front().dayText));
    return headers.front();
}

// The arguments of an export: "--out DIR" (or "--out=DIR") and the positional ones. The
// output folder stays empty (the program's folder) unless given. False when "--out" has no
// folder.
bool exportArguments(const QStringList &args, QStringList &positional, QString &outputFolder)
{
    // The last --out wins. An unknown option throws through usage(), so false means only that
    // --out had no value.
    outputFolder.clear(); // empty: the program's folder
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out")) {
            // A "--out" at the very end has no folder to take.
            if (i + 1 >= args.size())
                return false;
            outputFolder = args[++i];
        } else if (args[i].startsWith(QLatin1String("--out="))) {
            // mid(6) skips "--out="; "--out=" alone leaves the folder empty, which means the
            // program's folder.
            outputFolder = args[i].mid(6);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("neznana možnost '%1'").arg(args[i]));
        } else {
            positional << args[i];
        }
    }
    return true;
}

// An export whose document the schema rejects: the reasons and where the ".bad" file is.
int invalidDocument(const QStringList &reasons, const QString &path)
{
    // Everything goes to standard error, so standard output carries a path only after a successful
    // export.
    err() << "XML ni v redu!\n";
    for (const QString &reason : reasons)
        err() << reason << "\n";
    err() << "Dokument je shranjen kot " << QDir::toNativeSeparators(path) << "\n";
    err().flush();
    return kInvalidDocument;
}

// Exceptions inside the try block are printed here without the "Napaka: " prefix main adds and
// give exit code 1; usage errors still reach main.
int runExportNumeric(const QStringList &args)
{
    QStringList positional;
    QString outputFolder;
    if (!exportArguments(args, positional, outputFolder) || positional.size() < 2 ||
        positional.size() > 3)
        return usage();
    try {
        const QString folder = programFolder();
        db::TOracleSession session;
        session.LogonDatabase = positional[0];
        session.LogOn();
        const QString reference = positional[1];
        std::optional<QDate> day;
        if (positional.size() == 3) {
            // The date is parsed with the session's formats; text that does not parse is an error
            // before any header is looked up.
            day = session.formats().parseDate(positional[2]);
            if (!day)
                throw Exception(
                    QStringLiteral("Datum '%1' ni v obliki dd.mm.llll.").arg(positional[2]));
        }
        const StoredHeader header = chooseHeader(session, reference, day);

        db::TOracleQuery group(session);
        // The group's short name comes from the code list row for the header's report number; with
        // no row, porNZV stays empty.
        group.SQL() << QStringLiteral("select KRT from NRS_SIF WHERE SSF='Porocila' and SIF=:SIF");
        group.DeclareBind(QStringLiteral("SIF"), db::BindKind::Integer);
        group.BindValue(QStringLiteral("SIF"), header.porocilo);
        group.Execute();
        nrs::NumericExportInput input;
        input.porNZV = group.Eof() ? QString() : group.FieldText(QStringLiteral("KRT")).toUpper();
        group.Close();
        input.groupCode = header.porocilo;
        input.swift = header.swift;
        input.reference = reference;
        input.reportDate = header.day;
        input.periodText = header.period;
        input.formText = header.form;
        // No session value: the registration number comes from the code list.

        // The cells as the tab holds them while it shows the report.
        const std::unique_ptr<db::TOracleDataSet> cells = nrs::createPorociloDetails(session);
        cells->BindValue(QStringLiteral("POROCILO"), header.porocilo);
        cells->BindValue(QStringLiteral("ID_POROCILA"), header.idPorocila);
        cells->Open();

        // The export is written to --out or else to the program's folder; the schemas are always
        // looked up from the program's folder.
        nrs::NumericExport exporter(session, outputFolder.isEmpty() ? folder : outputFolder,
                                    schemaFolders(folder));
        TerminalProgress progress;
        // The handler captures progress and reference by reference; both outlive the call to run
        // below.
        exporter.setProgressHandler([&progress, &reference](const nrs::ExportProgress &p) {
            using Step = nrs::ExportProgress::Step;
            // Off a terminal nothing is shown; on one, every hundredth cell is enough.
            if (!progress.active() || (p.step == Step::Cells && p.cells % 100 != 0))
                return;
            const QString what = p.step == Step::Cells ? QStringLiteral("celic: %1").arg(p.cells)
                                 : p.step == Step::Validation
                                     ? QStringLiteral("preverjanje po shemi ...")
                                     : QStringLiteral("shranjevanje ...");
            // Steps other than cells pass now = true, so the validation and saving lines show
            // despite the 100 ms throttle.
            progress.update(QStringLiteral("Izvoz %1: %2").arg(reference, what),
                            p.step != Step::Cells);
        });
        const nrs::ExportOutcome outcome = exporter.run(input, *cells);
        // The status line is erased before the path or the schema errors are printed, so they
        // start on a clean line.
        progress.clear();
        if (!outcome.valid)
            return invalidDocument(outcome.errors, outcome.path);
        out() << QDir::toNativeSeparators(outcome.path) << "\n";
        return 0;
    } catch (const Exception &e) {
        // The check messages carry their own "Napaka" already.
        err() << e.message() << "\n";
        err().flush();
        return 1;
    }
}

// "export-annex DB ID [--out DIR]": the annex NRS_DOG_NN.ID_DOG_NN = ID, written as the tab's
// "Xml" button writes it; prints the file's path.
int runExportAnnex(const QStringList &args)
{
    QStringList positional;
    QString outputFolder;
    if (!exportArguments(args, positional, outputFolder) || positional.size() != 2)
        return usage();
    try {
        // A non-integer ID is refused before any connection to the database is made.
        const std::optional<qint64> id = parseInteger(positional[1]);
        if (!id)
            throw Exception(QStringLiteral("ID priloge '%1' ni celo število.").arg(positional[1]));
        db::TOracleSession session;
        session.LogonDatabase = positional[0];
        session.LogOn();
        const QString folder = programFolder();
        annex::TdmNnpor dmNnpor(session, outputFolder.isEmpty() ? folder : outputFolder,
                                schemaFolders(folder));
        const annex::AnnexExportOutcome outcome = dmNnpor.run(*id);
        if (!outcome.valid) {
            QStringList reasons = outcome.errors;
            // The place in the document, when known, is put ahead of the schema's reasons.
            if (outcome.place)
                reasons.prepend(QStringLiteral("Mesto: ") + outcome.place->text() + u'.');
            return invalidDocument(reasons, outcome.path);
        }
        out() << QDir::toNativeSeparators(outcome.path) << "\n";
        return 0;
    } catch (const Exception &e) {
        err() << e.message() << "\n";
        err().flush();
        return 1;
    }
}

// The pass phrase: the first line of standard input. A terminal does not echo it.
QString readPassPhrase()
{
    // Echo is turned off only when standard input is a terminal and its settings can be read; the
    // prompt goes to standard error so standard output stays for results.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        err() << "Geslo: ";
        err().flush();
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // Prints the line break the user typed, since with echo off it was not shown.
        err() << "\n";
        err().flush();
    }
    // Drops a '\r' left by a Windows line ending.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString passPhrase = QString::fromUtf8(line.data(), qsizetype(line.size()));
    // The std::string's bytes are overwritten once they have been copied into the QString.
    std::fill(line.begin(), line.end(), '\0');
    return passPhrase;
}

// A message on one line: its line breaks become " | ".
QString oneLine(const QString &text)
{
    // Runs of '\r' and '\n' split the text and empty parts are dropped. Example: "a\r\n\nb" gives
    // "a | b".
    QStringList parts =
        text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return parts.join(QStringLiteral(" | "));
}

// Exit code of a cell import refused for a bad value (nothing is written).
constexpr int kRefusedCells = 3;

// The sub-report `reference` of the header report `header` (on its day).
cells::CellReport subReportOf(db::TOracleSession &session, const StoredHeader &header,
                              const QString &reference)
{
    // Looks for rows under the header's ID with the given reference on the header's day; exactly
    // one row is accepted, and none or several are errors.
    db::TOracleQuery query(session);
    query.SQL() << QStringLiteral("select POROCILO, ID_POROCILA from NRS_DOG")
                << QStringLiteral("WHERE REFSTPOROCILA=:REFSTPOROCILA")
                << QStringLiteral("AND ID_POROCILA_PARENT=:ID_POROCILA_PARENT")
                << QStringLiteral("AND DAN=:DAN");
    query.DeclareBind(QStringLiteral("REFSTPOROCILA"), db::BindKind::String);
    query.DeclareBind(QStringLiteral("ID_POROCILA_PARENT"), db::BindKind::Integer);
    query.DeclareBind(QStringLiteral("DAN"), db::BindKind::Date);
    query.BindValue(QStringLiteral("REFSTPOROCILA"), reference);
    query.BindValue(QStringLiteral("ID_POROCILA_PARENT"), header.idPorocila);
    query.BindValue(QStringLiteral("DAN"), header.day);
    query.Execute();
    if (query.Eof())
        throw Exception(QStringLiteral("Poročilo na dan %1 nima podporočila '%2'.")
                            .arg(header.dayText, reference));
    // Holds the same fields as the header case in runImportCells, with true and the parent's ID
    // where that case uses false and 0.
    cells::CellReport report{query.FieldInteger(QStringLiteral("POROCILO")),
                             query.FieldInteger(QStringLiteral("ID_POROCILA")), header.day, true,
                             header.idPorocila};
    // Advances past the one row to check that no second row follows.
    query.Next();
    if (!query.Eof())
        throw Exception(QStringLiteral("Podporočil z referenčno številko '%1' je na dan %2 več; "
                                       "uvoz ni mogoč.")
                            .arg(reference, header.dayText));
    return report;
}

// "import-cells DB REFERENCE [DATE] FILE [--sub REF] [--skip-bad]": the cells of a CSV file
// into a stored report (or one of its sub-reports), decided as the tab's import decides them,
// without asking: a file with a refused value is refused whole unless --skip-bad.
int runImportCells(const QStringList &args)
{
    QStringList positional;
    std::optional<QString> sub;
    bool skipBad = false;
    // A later --sub replaces an earlier one, and any other "--" argument is a usage error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sub")) {
            if (i + 1 >= args.size())
                return usage();
            sub = args[++i];
        } else if (args[i].startsWith(QLatin1String("--sub="))) {
            sub = args[i].mid(6);
        } else if (args[i] == QLatin1String("--skip-bad")) {
            skipBad = true;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            positional << args[i];
        }
    }
    // The positional arguments are DB, REFERENCE, an optional DATE and FILE: the file is always
    // the last one, and the date is the third when four are given.
    if (positional.size() < 3 || positional.size() > 4)
        return usage();
    try {
        db::TOracleSession session;
        session.LogonDatabase = positional[0];
        session.LogOn();
        std::optional<QDate> day;
        if (positional.size() == 4) {
            day = session.formats().parseDate(positional[2]);
            if (!day)
                throw Exception(
                    QStringLiteral("Datum '%1' ni v obliki dd.mm.llll.").arg(positional[2]));
        }
        const StoredHeader header = chooseHeader(session, positional[1], day);
        // Sub-reports are matched on the header's day, so a header without a day is refused before
        // that lookup.
        if (!header.day.isValid())
            throw Exception(QStringLiteral("Poročilo '%1' nima datuma; celic ni mogoče uvoziti.")
                                .arg(positional[1]));
        const cells::CellReport report =
            sub ? subReportOf(session, header, *sub)
                : cells::CellReport{header.porocilo, header.idPorocila, header.day, false, 0};

        const QString path = positional.back();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("Datoteke '%1' ni mogoče brati: %2").arg(path, file.errorString()));
        // The file's encoding and then its separator are detected, the text is split into rows and
        // read as source cells, and previewCells decides every cell before anything is written.
        const cells::DecodedText decoded = cells::decodeText(file.readAll());
        const cells::SourceCells source = cells::readSourceCells(
            cells::splitRows(decoded.text, cells::detectSeparator(decoded.text)));
        const cells::ImportPreview preview = cells::previewCells(session, report, source);
        const cells::CellDecision *refused = preview.firstRefused();
        // Without --skip-bad, only the first refused cell is reported and nothing at all is
        // written; the exit code is 3.
        if (refused && !skipBad) {
            err() << refused->address() << ": " << oneLine(refused->reason) << "\n"
                  << "Datoteka je zavrnjena; zapisano ni nič. " << preview.countsText() << "\n";
            err().flush();
            return kRefusedCells;
        }
        // With --skip-bad, each refused cell is listed on standard error and the remaining ones
        // are written.
        for (const cells::CellDecision &d : preview.decisions) {
            if (d.decision == cells::Decision::Refuse)
                err() << "Izpuščeno " << d.address() << ": " << oneLine(d.reason) << "\n";
        }
        err().flush();
        // Cells are written only when the preview has something to write; the counts are printed
        // on standard output either way.
        if (preview.anythingToWrite()) {
            db::TOracleQuery statement(session);
            cells::writeCells(session, statement, report, preview);
        }
        out() << preview.countsText() << "\n";
        return 0;
    } catch (const Exception &e) {
        err() << e.message() << "\n";
        err().flush();
        return 1;
    }
}

// "sign FILE... [--user U] [--program-folder DIR]": signs and encrypts each file as the tab
// "Podpis in pošiljanje" does, with the folders and the recipient of VARDEL_BPD.ini. One line
// per file on standard output; exit code 1 when any file was not signed.
int runSign(const QStringList &args)
{
    QStringList files;
    std::optional<QString> user;
    std::optional<QString> programFolder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--user") || arg == QLatin1String("--program-folder")) {
            if (i + 1 >= args.size())
                return usage();
            const QString value = args[++i];
            if (arg == QLatin1String("--user"))
                user = value;
            else
                programFolder = value;
        } else if (arg.startsWith(QLatin1String("--user="))) {
            user = arg.mid(7);
        } else if (arg.startsWith(QLatin1String("--program-folder="))) {
            // mid(17) skips the 17 characters of "--program-folder=".
            programFolder = arg.mid(17);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("neznana možnost '%1'").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.isEmpty())
        return usage();

    const auto toErr = [](const QString &message) {
        err() << message << "\n";
        err().flush();
    };
    // The qualification is needed because the local optional hides the function of the same name.
    if (!programFolder)
        programFolder = vardel::programFolder();
    // Messages from loading (a missing ini, a folder that cannot be created, a pass phrase that
    // cannot be decoded) go to standard error, and signing goes on with what was read.
    const Settings settings = loadSettings(*programFolder, toErr, toErr);
    // --user takes precedence over [GnuPG] User.
    const QString signingUser = user.value_or(settings.user);
    // The pass phrase is read even when the user is missing, so a run lacking both reports both
    // before it exits with 1.
    const QString passPhrase = readPassPhrase();
    if (signingUser.isEmpty())
        toErr(QStringLiteral("Manjka Uporabnik!"));
    if (passPhrase.isEmpty())
        toErr(QStringLiteral("Manjka Geslo!"));
    if (signingUser.isEmpty() || passPhrase.isEmpty())
        return 1;

    dispatch::GpgSigner signer;
    dispatch::Dispatcher dispatcher(settings, *programFolder, signer);
    int failed = 0;
    TerminalProgress progress;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        const QFileInfo info(file);
        // now = true, so the count and name of every file are shown whatever the throttle would
        // allow.
        progress.update(QStringLiteral("Podpisovanje %1/%2: %3")
                            .arg(i + 1)
                            .arg(files.size())
                            .arg(info.fileName()),
                        true);
        const dispatch::SendOutcome outcome = dispatcher.SignAndSend(
            info.absolutePath(), info.fileName(), signingUser, passPhrase, settings.atvpUser);
        QString line;
        // Signed and Archived both count as success; any other result counts as a failure.
        if (outcome.result == dispatch::SendOutcome::Result::Signed ||
            outcome.result == dispatch::SendOutcome::Result::Archived) {
            line = QStringLiteral("Podpisano: %1 -> %2").arg(file, outcome.signedFile);
            if (!outcome.archivedFile.isEmpty())
                line += QStringLiteral(" (arhiv: %1)").arg(outcome.archivedFile);
        } else {
            ++failed;
            line = QStringLiteral("Napaka: %1").arg(file);
        }
        // The outcome's messages are added to the line in both cases, each flattened to one line.
        for (const QString &message : outcome.messages)
            line += QStringLiteral(": ") + oneLine(message);
        // The status line is erased first, so the file's result line does not mix with it.
        progress.clear();
        out() << line << "\n";
        out().flush();
    }
    // Every file is tried even after a failure; one failure or more gives exit code 1.
    return failed == 0 ? 0 : 1;
}

// The commands. A new command is one more row here.
struct Command
{
    const char *name;
    const char *arguments; // what follows the name on the usage line
    const char *help;      // "help COMMAND": what it does, its options, its exit codes
    // Returns the exit code; it throws UsageError (through usage()) for a wrong command line.
    int (*run)(const QStringList &args);
};

const std::vector<Command> &commands()
{
    // Built once, on the first call; the order of its rows is the order of the help text and of
    // the command list in the short usage.
    static const std::vector<Command> table{
        {"init", "DB [--demo] [--force]",
         "Ustvari bazo: datoteko vgrajene baze ali bazo na strežniku\n"
         "(postgresql://uporabnik@strežnik:vrata/baza).\n"
         "  --demo    naloži demo šifrante in postavitve poročil\n"
         "  --force   nadomesti bazo, ki že obstaja",
         runInit},
        {"sql", "DB STAVEK",
         "Izvede en stavek SQL prek dostopnega sloja programa in ga potrdi. Vrstice\n"
         "izpiše ločene s tabulatorji, v prvi vrstici imena stolpcev; za stavek brez\n"
         "vrstic izpiše število obdelanih vrstic. STAVEK je en argument (v narekovajih).",
         runSql},
        {"export-numeric", "DB REFERENCA [DATUM] [--out MAPA]",
         "Izvozi shranjeno številčno poročilo z referenčno številko REFERENCA v XML,\n"
         "kot gumb \"XML\", in izpiše pot datoteke.\n"
         "  DATUM       dd.mm.llll, kadar je poročilo shranjeno na več dneh\n"
         "  --out MAPA  mapa za datoteko (privzeto mapa programa)\n"
         "Izhodna koda 3: dokument ne ustreza shemi (ostane kot \".bad\").\n"
         "Na terminalu kaže napredek.",
         runExportNumeric},
        {"export-annex", "DB ID [--out MAPA]",
         "Izvozi nenumerično prilogo (ID_DOG_NN) v XML, kot gumb \"Xml\" zavihka\n"
         "\"Nenumerična poročila\", in izpiše pot datoteke.\n"
         "  --out MAPA  mapa za datoteko (privzeto mapa programa)\n"
         "Izhodna koda 3: dokument ne ustreza shemi (ostane kot \".bad\").",
         runExportAnnex},
        {"import-cells", "DB REFERENCA [DATUM] DATOTEKA.csv [--sub REF] [--skip-bad]",
         "Uvozi celice poročila (ali podporočila REF) iz datoteke CSV in izpiše\n"
         "število dodanih, spremenjenih in zavrnjenih celic.\n"
         "  DATUM       dd.mm.llll, kadar je poročilo shranjeno na več dneh\n"
         "  --sub REF   celice podporočila z referenčno številko REF\n"
         "  --skip-bad  zavrnjene vrednosti izpusti in zapiše ostale\n"
         "Ob prvi zavrnjeni vrednosti brez --skip-bad ne zapiše ničesar (izhodna koda 3).",
         runImportCells},
        {"sign", "DATOTEKA... [--user UPORABNIK] [--program-folder MAPA]",
         "Podpiše in kriptira datoteke z GnuPG, kot zavihek \"Podpis in pošiljanje\".\n"
         "Geslo prebere s standardnega vhoda; mape in prejemnika vzame iz\n"
         "VARDEL_BPD.ini v mapi programa. Za vsako datoteko izpiše eno vrstico.\n"
         "  --user UPORABNIK      podpisnik (privzeto [GnuPG] User)\n"
         "  --program-folder MAPA mapa programa z VARDEL_BPD.ini\n"
         "Izhodna koda 1: vsaj ena datoteka ni podpisana. Na terminalu kaže napredek.",
         runSign},
    };
    return table;
}

// Exact, case-sensitive match on the name; nullptr for an unknown command.
const Command *findCommand(const QString &name)
{
    for (const Command &command : commands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString usageLine(const Command &command)
{
    // Example: the sql row gives "vardel-admin sql DB STAVEK".
    return QStringLiteral("vardel-admin %1 %2")
        .arg(QLatin1String(command.name), QString::fromUtf8(command.arguments));
}

void printHelp(QTextStream &stream)
{
    stream << "Uporaba: vardel-admin UKAZ [ARGUMENTI...]\n"
              "Skrbniški ukaz programa Vardel: baze, stavki SQL, izvoz in podpis prek istega\n"
              "dostopnega sloja, kot ga uporablja program.\n\nUkazi:\n";
    for (const Command &command : commands())
        stream << "  " << usageLine(command) << "\n";
    stream << "\nMožnosti:\n"
              "  -h, --help       izpiše to pomoč\n"
              "  -V, --version    izpiše različico\n"
              "  help UKAZ        pomoč za ukaz (tudi: vardel-admin UKAZ --help)\n\n"
              "Mapa programa (VARDEL_BPD.ini, izvozi): mapa izvršljive datoteke, kadar je v\n"
              "njej VARDEL_BPD.ini; sicer mapa v spremenljivki VARDEL_HOME; sicer\n"
              "~/.local/share/Vardel. Sheme: mapa programa, nato /usr/share/vardel/schemas.\n"
              "Izhodne kode: 0 uspeh, 1 napaka, 2 napačna ukazna vrstica.\n";
}

void printCommandHelp(QTextStream &stream, const Command &command)
{
    stream << "Uporaba: " << usageLine(command) << "\n\n"
           << QString::fromUtf8(command.help) << "\n";
}

// The short form for a wrong command line, on standard error; exit code 2.
int wrongCommandLine(const Command *command, const QString &reason)
{
    // A reason line is printed only when a reason is given, prefixed by the command's name when
    // there is one, e.g. "vardel-admin sql: reason".
    if (!reason.isEmpty())
        err() << "vardel-admin"
              << (command ? QStringLiteral(" ") + QLatin1String(command->name) : QString()) << ": "
              << reason << "\n";
    if (command) {
        err() << "Uporaba: " << usageLine(*command) << "\n"
              << "Več: vardel-admin help " << command->name << "\n";
    } else {
        // Without a command, the general usage is printed together with every command name from
        // the table.
        err() << "Uporaba: vardel-admin UKAZ [ARGUMENTI...]\n"
              << "Ukazi:";
        for (const Command &c : commands())
            err() << " " << c.name;
        err() << "\nVeč: vardel-admin --help\n";
    }
    err().flush();
    return 2;
}

bool isHelpOption(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program's own name, which is the first argument.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return wrongCommandLine(nullptr, QString());
    // The first argument decides the path: a help option, a version option, the help command, or a
    // command name.
    const QString first = args.takeFirst();
    if (isHelpOption(first)) {
        printHelp(out());
        out().flush();
        return 0;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        out() << "vardel-admin (Vardel) " << TVersionAgent().FileVersion << "\n";
        out().flush();
        return 0;
    }
    if (first == QLatin1String("help")) {
        if (args.isEmpty()) {
            printHelp(out());
        } else if (const Command *command = findCommand(args[0]); command && args.size() == 1) {
            printCommandHelp(out(), *command);
        } else {
            return wrongCommandLine(nullptr, args.size() == 1
                                                 ? QStringLiteral("neznan ukaz '%1'").arg(args[0])
                                                 : QString());
        }
        out().flush();
        return 0;
    }
    const Command *command = findCommand(first);
    if (!command)
        return wrongCommandLine(nullptr, first.startsWith(QLatin1Char('-'))
                                             ? QStringLiteral("neznana možnost '%1'").arg(first)
                                             : QStringLiteral("neznan ukaz '%1'").arg(first));
    // "COMMAND --help" shows help only when it is the sole argument; otherwise the handler
    // receives it with the rest.
    if (args.size() == 1 && isHelpOption(args[0])) {
        printCommandHelp(out(), *command);
        out().flush();
        return 0;
    }
    try {
        const int rc = command->run(args);
        out().flush();
        return rc;
    } catch (const UsageError &e) {
        // Standard output is flushed before anything goes to standard error, so a partial result
        // comes before the message.
        out().flush();
        return wrongCommandLine(command, e.reason);
    } catch (const Exception &e) {
        out().flush();
        // Exceptions that leave a handler, from init, sql and sign, are printed here with the
        // "Napaka: " prefix and give exit code 1.
        err() << "Napaka: " << e.message() << "\n";
        err().flush();
        return 1;
    }
}
