// vardel-admin: creates embedded databases and runs statements through the same access layer
// the program uses, so an operator can inspect and repair data.

#include "common/errors.h"
#include "db/schema.h"
#include "db/session.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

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
             "  vardel-admin sql DB STAVEK                izvede en stavek in izpiše vrstice\n";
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
    db::createEmbeddedDatabase(path, demo, force);
    out() << "Baza ustvarjena: " << path << (demo ? " (z demo podatki)" : "") << "\n";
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
