// vardel-admin: creates embedded databases and runs statements through the same access layer
// the program uses, so an operator can inspect and repair data.

#include "common/errors.h"
#include "db/pg_backend.h"
#include "db/schema.h"
#include "db/session.h"
#include "dispatch/dispatch.h"
#include "dispatch/signer.h"
#include "nrs_xml/numeric_export.h"
#include "reports/cell_import.h"
#include "shell/settings.h"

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

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << "Uporaba:\n"
             "  vardel-admin init DB [--demo] [--force]   ustvari vgrajeno bazo (z demo podatki)\n"
             "  vardel-admin sql DB STAVEK                izvede en stavek in izpiše vrstice\n"
             "  vardel-admin export-numeric DB REFERENCA [DATUM] [--out MAPA]\n"
             "                                            izvozi številčno poročilo v XML\n"
             "                                            (DATUM dd.mm.llll, kadar je poročilo\n"
             "                                            shranjeno na več dneh; MAPA privzeto\n"
             "                                            mapa programa; izhodna koda 3:\n"
             "                                            dokument ne ustreza shemi)\n"
             "  vardel-admin sign DATOTEKA... [--user UPORABNIK] [--program-folder MAPA]\n"
             "                                            podpiše in kriptira datoteke z GnuPG;\n"
             "                                            geslo prebere s standardnega vhoda,\n"
             "                                            mape in prejemnika iz VARDEL_BPD.ini\n"
             "                                            v mapi programa (izhodna koda 1:\n"
             "                                            vsaj ena datoteka ni podpisana)\n"
             "  vardel-admin import-cells DB REFERENCA [DATUM] DATOTEKA.csv [--sub REF]\n"
             "               [--skip-bad]                 uvozi celice poročila (ali podporočila\n"
             "                                            REF) iz CSV in izpiše število celic;\n"
             "                                            ob prvi zavrnjeni vrednosti ne zapiše\n"
             "                                            ničesar (izhodna koda 3), razen z\n"
             "                                            --skip-bad (zavrnjene izpusti)\n";
    err().flush();
    return 2;
}

// Tabs and line breaks inside a value would break the tab-separated lines.
QString printable(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

int runInit(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const QString path = args[0];
    const bool demo = args.contains(QStringLiteral("--demo"));
    const bool force = args.contains(QStringLiteral("--force"));
    if (db::isServerDatabaseName(path))
        db::createServerDatabase(path, {}, {}, demo, force); // user and password from the URI
    else
        db::createEmbeddedDatabase(path, demo, force);
    out() << "Baza ustvarjena: " << QUrl(path).toDisplayString(QUrl::RemovePassword)
          << (demo ? " (z demo podatki)" : "") << "\n";
    return 0;
}

int runSql(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    db::TOracleSession session;
    session.LogonDatabase = args[0];
    session.LogOn();
    db::TOracleQuery query(session);
    query.SQL() = args[1].split(QLatin1Char('\n'));
    query.Execute();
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
        out() << "Obdelanih vrstic: " << query.RowsProcessed() << "\n";
    }
    session.Commit();
    return 0;
}

// Exit code of an export whose document the schema rejects (the ".bad" file stays).
constexpr int kInvalidDocument = 3;

// One stored header report with the given reference.
struct StoredHeader
{
    QString dayText; // the short date form; empty for a header without a day
    QDate day;
    qint64 porocilo = 0;
    qint64 idPorocila = 0;
    QString swift;
    QString period;
    QString form;
};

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
    const QString allDays = dayList(headers);
    if (day) {
        std::erase_if(headers, [&day](const StoredHeader &h) { return h.day != *day; });
        if (headers.empty())
            throw Exception(QStringLiteral("Poročila '%1' na dan %2 ni; shranjeno je na dan: %3.")
                                .arg(reference, session.formats().formatDate(*day), allDays));
    } else if (dayList(headers).contains(QLatin1Char(','))) {
        throw Exception(QStringLiteral("Poročilo '%1' je shranjeno na več dneh (%2); navedite "
                                       "DATUM.")
                            .arg(reference, allDays));
    }
    if (headers.size() > 1)
        throw Exception(QStringLiteral("Referenčna številka '%1' na dan %2 pripada več "
                                       "poročilom; izvoz ni mogoč.")
                            .arg(reference, headers.front().dayText));
    return headers.front();
}

int runExportNumeric(const QStringList &args)
{
    QStringList positional;
    QString outputFolder = QCoreApplication::applicationDirPath();
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out")) {
            if (i + 1 >= args.size())
                return usage();
            outputFolder = args[++i];
        } else if (args[i].startsWith(QLatin1String("--out="))) {
            outputFolder = args[i].mid(6);
        } else {
            positional << args[i];
        }
    }
    if (positional.size() < 2 || positional.size() > 3)
        return usage();
    try {
        db::TOracleSession session;
        session.LogonDatabase = positional[0];
        session.LogOn();
        const QString reference = positional[1];
        std::optional<QDate> day;
        if (positional.size() == 3) {
            day = session.formats().parseDate(positional[2]);
            if (!day)
                throw Exception(
                    QStringLiteral("Datum '%1' ni v obliki dd.mm.llll.").arg(positional[2]));
        }
        const StoredHeader header = chooseHeader(session, reference, day);

        db::TOracleQuery group(session);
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

        nrs::NumericExport exporter(session, outputFolder, QCoreApplication::applicationDirPath());
        const nrs::ExportOutcome outcome = exporter.run(input, *cells);
        if (!outcome.valid) {
            err() << "XML ni v redu!\n";
            for (const QString &error : outcome.errors)
                err() << error << "\n";
            err() << "Dokument je shranjen kot " << QDir::toNativeSeparators(outcome.path) << "\n";
            err().flush();
            return kInvalidDocument;
        }
        out() << QDir::toNativeSeparators(outcome.path) << "\n";
        return 0;
    } catch (const Exception &e) {
        // The check messages carry their own "Napaka" already.
        err() << e.message() << "\n";
        err().flush();
        return 1;
    }
}

// The pass phrase: the first line of standard input. A terminal does not echo it.
QString readPassPhrase()
{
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
        err() << "\n";
        err().flush();
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString passPhrase = QString::fromUtf8(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return passPhrase;
}

// A message on one line: its line breaks become " | ".
QString oneLine(const QString &text)
{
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
    cells::CellReport report{query.FieldInteger(QStringLiteral("POROCILO")),
                             query.FieldInteger(QStringLiteral("ID_POROCILA")), header.day, true,
                             header.idPorocila};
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
        const cells::DecodedText decoded = cells::decodeText(file.readAll());
        const cells::SourceCells source = cells::readSourceCells(
            cells::splitRows(decoded.text, cells::detectSeparator(decoded.text)));
        const cells::ImportPreview preview = cells::previewCells(session, report, source);
        const cells::CellDecision *refused = preview.firstRefused();
        if (refused && !skipBad) {
            err() << refused->address() << ": " << oneLine(refused->reason) << "\n"
                  << "Datoteka je zavrnjena; zapisano ni nič. " << preview.countsText() << "\n";
            err().flush();
            return kRefusedCells;
        }
        for (const cells::CellDecision &d : preview.decisions) {
            if (d.decision == cells::Decision::Refuse)
                err() << "Izpuščeno " << d.address() << ": " << oneLine(d.reason) << "\n";
        }
        err().flush();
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
    QString programFolder = QCoreApplication::applicationDirPath();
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
            programFolder = arg.mid(17);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage();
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
    const Settings settings = loadSettings(programFolder, toErr, toErr);
    const QString signingUser = user.value_or(settings.user);
    const QString passPhrase = readPassPhrase();
    if (signingUser.isEmpty())
        toErr(QStringLiteral("Manjka Uporabnik!"));
    if (passPhrase.isEmpty())
        toErr(QStringLiteral("Manjka Geslo!"));
    if (signingUser.isEmpty() || passPhrase.isEmpty())
        return 1;

    dispatch::GpgSigner signer;
    dispatch::Dispatcher dispatcher(settings, programFolder, signer);
    int failed = 0;
    for (const QString &file : files) {
        const QFileInfo info(file);
        const dispatch::SendOutcome outcome = dispatcher.SignAndSend(
            info.absolutePath(), info.fileName(), signingUser, passPhrase, settings.atvpUser);
        QString line;
        if (outcome.result == dispatch::SendOutcome::Result::Signed ||
            outcome.result == dispatch::SendOutcome::Result::Archived) {
            line = QStringLiteral("Podpisano: %1 -> %2").arg(file, outcome.signedFile);
            if (!outcome.archivedFile.isEmpty())
                line += QStringLiteral(" (arhiv: %1)").arg(outcome.archivedFile);
        } else {
            ++failed;
            line = QStringLiteral("Napaka: %1").arg(file);
        }
        for (const QString &message : outcome.messages)
            line += QStringLiteral(": ") + oneLine(message);
        out() << line << "\n";
        out().flush();
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        int rc;
        if (command == QLatin1String("init"))
            rc = runInit(args);
        else if (command == QLatin1String("sql"))
            rc = runSql(args);
        else if (command == QLatin1String("export-numeric"))
            rc = runExportNumeric(args);
        else if (command == QLatin1String("sign"))
            rc = runSign(args);
        else if (command == QLatin1String("import-cells"))
            rc = runImportCells(args);
        else
            rc = usage();
        out().flush();
        return rc;
    } catch (const Exception &e) {
        out().flush();
        err() << "Napaka: " << e.message() << "\n";
        err().flush();
        return 1;
    }
}
