// The annex field catalogue per kind (fields, defaults, the check and save walks), the check of
// one value, and the annex records written through the access layer on a seeded database: the
// statement texts, numbering, the MASTER row, and writes that leave nothing half-written.

#include "annex/annex_catalogue.h"
#include "annex/annex_records.h"
#include "common/errors.h"
#include "db/session.h"
#include "test_database.h"

#include <QTest>

using namespace vardel;
using namespace vardel::annex;
using vardel::test::TestDatabase;

namespace {

// Gives the field names in catalogue order, so comparing the result with a QStringList checks both
// which fields a kind has and the order they come in.
QStringList names(const std::vector<AnnexField> &fields)
{
    QStringList list;
    for (const AnnexField &f : fields)
        list << f.name;
    return list;
}

// A value every check of the catalogue accepts, by the field's check code.
QString goodValue(const AnnexField &field)
{
    // Each value here is one that a checkAnnexValue row shows passing for the same code: D takes
    // day.month.year, W a plain digit run, 1(d) a comma decimal, 1(a) one letter, 3(x)5(n) three
    // signs then five digits, 11(x) up to eleven signs.
    if (field.check == QLatin1String("D"))
        return QStringLiteral("31.12.2024");
    if (field.check == QLatin1String("W"))
        return QStringLiteral("12");
    if (field.check == QLatin1String("1(d)"))
        return QStringLiteral("1234,56");
    if (field.check == QLatin1String("1(a)"))
        return QStringLiteral("T");
    if (field.check == QLatin1String("3(x)5(n)"))
        return QStringLiteral("PR200001");
    if (field.check == QLatin1String("11(x)"))
        return QStringLiteral("BPDXSI2XXXX");
    // Any other code gives '?'. That includes the empty check of Flag1Del, a field not shown in
    // the dialog. The check walk still passes with it, and the save walk stores 'O' for such a
    // field, as walksPerKind expects.
    return QStringLiteral("?");
}

// The lambda holds `fields` by reference, so the returned function must not outlive that vector.
// Every name it is asked for must be in `fields`, because findField's result is dereferenced
// without a test.
std::function<QString(const QString &)> goodValues(const std::vector<AnnexField> &fields)
{
    return [&fields](const QString &name) { return goodValue(*findField(fields, name)); };
}

// One default-constructed set of workstation formats is passed to every value check in this file,
// so the expected messages below hold for those defaults.
const WorkstationFormats kFormats;

} // namespace

// Each slot is a QtTest case. A slot with a _data twin runs once per row the twin adds, and reads
// that row's columns with QFETCH.
class tst_AnnexCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kinds();
    void headerFieldsPerKind_data();
    void headerFieldsPerKind();
    void headerFieldDetails_data();
    void headerFieldDetails();
    void lineFieldsPerKind_data();
    void lineFieldsPerKind();
    void defaults();
    void checkAnnexValue_data();
    void checkAnnexValue();
    void checkStoredText_data();
    void checkStoredText();
    void walksPerKind_data();
    void walksPerKind();
    void statementTexts_data();
    void statementTexts();
    void numbering();
    void kindValuesAddAndChange();
    void lines();
    void lineWithoutMasterIsRefused();
    void failedWriteLeavesNothing();
    void deletes();
    void textsStoredExactly();
};

// Kinds are numbered 0 to 4 in the order of kindNames. Kind 4 has no reference prefix, so it also
// has no default reference.
void tst_AnnexCatalogue::kinds()
{
    QCOMPARE(kindNames(), (QStringList{"Posredniško poslovanje", "Poravnalno poslovanje",
                                       "Priloga k izkazu poslovnega izida",
                                       "Priloga k poslovnemu poročilu", "Preklic"}));
    QCOMPARE(referencePrefix(0), QStringLiteral("PR2"));
    QCOMPARE(referencePrefix(1), QStringLiteral("PR3"));
    QCOMPARE(referencePrefix(2), QStringLiteral("PR4"));
    QCOMPARE(referencePrefix(3), QStringLiteral("PR5"));
    QCOMPARE(referencePrefix(4), QString());
    // The number is padded to five digits after the prefix: 1 gives PR2 and 00001, and 123 gives
    // PR5 and 00123. 123456 already has six digits, so it is appended unpadded as PR3123456.
    QCOMPARE(defaultReference(0, 1), QStringLiteral("PR200001"));
    QCOMPARE(defaultReference(3, 123), QStringLiteral("PR500123"));
    QCOMPARE(defaultReference(1, 123456), QStringLiteral("PR3123456"));
    QCOMPARE(defaultReference(4, 1), QString());
    // A kind outside 0 to 4, whether above or below, gives an empty field list rather than an
    // error.
    QVERIFY(headerFields(5).empty());
    QVERIFY(lineFields(-1).empty());
}

void tst_AnnexCatalogue::headerFieldsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields");
    // Kinds 0 and 1 share one header. Kind 3 extends the income header of kind 2 with a flag and
    // three counts. Order matters, because names() keeps it.
    const QStringList brokerage{"ReferencnaStevilkaPorocila", "PodlagaZastavica", "OznakaZavezanca",
                                "DatumPorocila"};
    const QStringList income{"ReferencnaStevilkaPorocila", "PodlagaZastavica", "OznakaZavezanca",
                             "ZacetniDatum", "KoncniDatum"};
    QTest::newRow("0 Posredniško poslovanje") << 0 << brokerage;
    QTest::newRow("1 Poravnalno poslovanje") << 1 << brokerage;
    QTest::newRow("2 Priloga k izkazu poslovnega izida") << 2 << income;
    QTest::newRow("3 Priloga k poslovnemu poročilu")
        << 3
        << income + QStringList{"Flag1Del", "StStrankIzvrsevanje", "StStrankGospodarjenje",
                                "StStrankPosredovanje"};
    // The cancellation kind's header holds only the firm code.
    QTest::newRow("4 Preklic") << 4 << QStringList{"OznakaZavezanca"};
}

void tst_AnnexCatalogue::headerFieldsPerKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, fields);
    QCOMPARE(names(headerFields(kind)), fields);
}

void tst_AnnexCatalogue::headerFieldDetails_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("type");
    // The reference is the one row where check code and stored type differ: it is checked as
    // 3(x)5(n) but stored with type 3(a)5(n).
    QTest::newRow("reference") << 0 << "ReferencnaStevilkaPorocila"
                               << "Referenčna št. poročila"
                               << "S"
                               << "3(x)5(n)"
                               << "3(a)5(n)";
    QTest::newRow("basis") << 1 << "PodlagaZastavica"
                           << "Podlaga Zastavica"
                           << "S"
                           << "1(a)"
                           << "1(a)";
    QTest::newRow("firm") << 4 << "OznakaZavezanca"
                          << "Oznaka zavezanca"
                          << "S"
                          << "11(x)"
                          << "11(x)";
    QTest::newRow("report day") << 0 << "DatumPorocila"
                                << "Datum Porocila"
                                << "D"
                                << "D"
                                << "D";
    QTest::newRow("first day") << 2 << "ZacetniDatum"
                               << "Zacetni Datum"
                               << "D"
                               << "D"
                               << "D";
    QTest::newRow("last day") << 3 << "KoncniDatum"
                              << "Koncni Datum"
                              << "D"
                              << "D"
                              << "D";
    // Flag1Del has no dialog kind and no check code, so it stays out of the dialog. It is still
    // stored, with type S.
    QTest::newRow("first section flag") << 3 << "Flag1Del"
                                 << "Flag1Del"
                                 << ""
                                 << ""
                                 << "S";
    QTest::newRow("count") << 3 << "StStrankPosredovanje"
                           << "Št. Strank Posredovanje"
                           << "S"
                           << "W"
                           << "W";
}

void tst_AnnexCatalogue::headerFieldDetails()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, dialog);
    QFETCH(QString, check);
    QFETCH(QString, type);
    const AnnexField *f = findField(headerFields(kind), name);
    // findField gives a null pointer for a name not in the list, so the test stops here before
    // dereferencing it.
    QVERIFY(f);
    QCOMPARE(f->caption, caption);
    QCOMPARE(f->dialogKind, dialog);
    QCOMPARE(f->check, check);
    QCOMPARE(f->storedType, type);
    // inDialog() must depend on the dialog kind alone: true exactly when that column is not empty.
    QCOMPARE(f->inDialog(), !dialog.isEmpty());
}

void tst_AnnexCatalogue::lineFieldsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("lastCheck");
    // Each row gives the number of line fields, the second and the last field, and the last
    // field's check code, which must also be its stored type. Kind 4 has a single line field, so
    // its second column is empty and never read.
    QTest::newRow("0") << 0 << 30 << "TerjatveTransPovezaneStranke"
                       << "FIStrankePosredovanje"
                       << "1(d)";
    QTest::newRow("1") << 1 << 8 << "TerjatveTransBPD"
                       << "ObveznostiKDD"
                       << "1(d)";
    QTest::newRow("2") << 2 << 17 << "PrihodkiPosredovanje"
                       << "OdhodkiRezervacije"
                       << "1(d)";
    QTest::newRow("3") << 3 << 10 << "StStrankPogodbaIzvrsevanje"
                       << "VisinaKapitalaEUR"
                       << "1(d)";
    QTest::newRow("4") << 4 << 1 << ""
                       << "ReferencnaStevilkaPorocila"
                       << "3(x)5(n)";
}

void tst_AnnexCatalogue::lineFieldsPerKind()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QString, second);
    QFETCH(QString, last);
    QFETCH(QString, lastCheck);
    const auto &fields = lineFields(kind);
    // fields.back() relies on each kind having at least one line field; every row here has a count
    // of one or more.
    QCOMPARE(int(fields.size()), count);
    QCOMPARE(fields.back().name, last);
    QCOMPARE(fields.back().check, lastCheck);
    QCOMPARE(fields.back().storedType, lastCheck);
    QSet<QString> seen;
    for (const AnnexField &f : fields) {
        // Line fields are captioned with their own name, all appear in the dialog, and no name
        // occurs twice within one kind.
        QCOMPARE(f.caption, f.name); // labelled with the name
        QVERIFY2(!seen.contains(f.name), qPrintable(f.name));
        seen.insert(f.name);
        QVERIFY(f.inDialog());
    }
    // The cancellation kind returns here: its only line field is the reference, with no default,
    // and the checks below would index fields[1], which does not exist.
    if (kind == kPreklic) {
        QCOMPARE(fields[0].dialogKind, QStringLiteral("S"));
        QCOMPARE(defaultValue(fields[0], {}), QString());
        return;
    }
    // For kinds 0 to 3 the first line field is always the DatumskaZastavica flag, and it defaults
    // to T.
    QCOMPARE(fields[0].name, QStringLiteral("DatumskaZastavica"));
    QCOMPARE(fields[0].check, QStringLiteral("1(a)"));
    QCOMPARE(defaultValue(fields[0], {}), QStringLiteral("T"));
    QCOMPARE(fields[1].name, second);
    // Even with a reference and a firm code on offer, no line field after the flag takes either
    // default. Only header fields do, as defaults() shows.
    for (size_t i = 1; i < fields.size(); ++i)
        QCOMPARE(defaultValue(fields[i], {"PR200001", "SWIFT"}), QString());
    if (kind == kPoslovnoPorocilo) {
        // In the business-report kind, line fields 1 to 8 are counts of customers, with dialog
        // kind W.
        for (int i = 1; i <= 8; ++i) {
            QCOMPARE(fields[size_t(i)].dialogKind, QStringLiteral("W"));
            QVERIFY(fields[size_t(i)].isCount());
        }
    }
    // The income statement's one field spelled "Prihodko".
    if (kind == kIzkazPoslovnegaIzida)
        QVERIFY(findField(fields, QStringLiteral("PrihodkoProdajaBrezObvOdkupa")));
}

void tst_AnnexCatalogue::defaults()
{
    const AnnexDefaults d{QStringLiteral("PR500123"), QStringLiteral("BPDXSI2XXXX")};
    const auto &fields = headerFields(kPoslovnoPorocilo);
    // AnnexDefaults holds a reference, then a firm code. Header field 0 (the reference) takes the
    // first and field 2 (the firm code) the second; the flag at 1 and the date at 3 get nothing.
    QCOMPARE(defaultValue(fields[0], d), QStringLiteral("PR500123"));
    QCOMPARE(defaultValue(fields[1], d), QString()); // no basis letter is offered
    QCOMPARE(defaultValue(fields[2], d), QStringLiteral("BPDXSI2XXXX"));
    QCOMPARE(defaultValue(fields[3], d), QString());
    // The cancellation header's single field is the firm code, so it too takes the firm-code
    // default.
    QCOMPARE(defaultValue(headerFields(kPreklic)[0], d), QStringLiteral("BPDXSI2XXXX"));
}

void tst_AnnexCatalogue::checkAnnexValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("code");
    // The whole message is compared, label included, so these rows fix the wording of each refusal
    // as well as whether a value passes.
    QTest::addColumn<QString>("message"); // empty: passes
    const QString positive = QStringLiteral(": podatek mora biti pozitivno celo število.");
    // An empty value is refused with the 'obvezen podatek' message for every code, dates included,
    // and no format message is given.
    QTest::newRow("empty") << ""
                           << "Referenčna št. poročila"
                           << "3(x)5(n)"
                           << "Referenčna št. poročila je obvezen podatek.";
    QTest::newRow("empty date") << ""
                                << "Datum Porocila"
                                << "D"
                                << "Datum Porocila je obvezen podatek.";
    QTest::newRow("date") << "31.12.2024"
                          << "Datum Porocila"
                          << "D"
                          << "";
    // W counts accept zero. A run of up to seven digits passes with no sign, blank or letter in
    // it.
    QTest::newRow("count 0") << "0"
                             << "Št. Strank Izvrsevanje"
                             << "W"
                             << "";
    QTest::newRow("count") << "1234567"
                           << "StOBPZ"
                           << "W"
                           << "";
    QTest::newRow("negative count") << "-1"
                                    << "Št. Strank Izvrsevanje"
                                    << "W"
                                    << "Št. Strank Izvrsevanje" + positive;
    QTest::newRow("letters") << "abc"
                             << "StOBPZ"
                             << "W"
                             << "StOBPZ" + positive;
    QTest::newRow("count 12a") << "12a"
                               << "StOBPZ"
                               << "W"
                               << "StOBPZ" + positive;
    // A leading plus sign or blank is refused like letters, with the message that asks for a
    // positive whole number.
    QTest::newRow("count with a sign") << "+5"
                                       << "StOBPZ"
                                       << "W"
                                       << "StOBPZ" + positive;
    QTest::newRow("count with a blank") << " 5"
                                        << "StOBPZ"
                                        << "W"
                                        << "StOBPZ" + positive;
    // Eight digits are refused with the length message, which names the limit of 7, not with the
    // digits message.
    QTest::newRow("count of eight digits")
        << "12345678"
        << "StOBPZ"
        << "W"
        << "StOBPZ: podatek je predolg (dovoljena dolžina je 7).";
    QTest::newRow("amount with the comma") << "1234,56"
                                           << "OdhodkiPP"
                                           << "1(d)"
                                           << "";
    // Amounts use the comma as decimal separator and may be negative. A point gives the
    // floating-point message, the only English one here.
    QTest::newRow("negative amount") << "-5"
                                     << "OdhodkiPP"
                                     << "1(d)"
                                     << "";
    QTest::newRow("amount with a point")
        << "1234.56"
        << "OdhodkiPP"
        << "1(d)"
        << "OdhodkiPP: '1234.56' is not a valid floating point value";
    QTest::newRow("reference, letters and digits") << "PR200001"
                                                   << "Ref"
                                                   << "3(x)5(n)"
                                                   << "";
    // The reference check accepts a digit among its first three places, so P2X00001 passes, but a
    // letter among the last five is refused.
    QTest::newRow("reference, stored type 3(a)5(n)") << "P2X00001"
                                                     << "Ref"
                                                     << "3(x)5(n)"
                                                     << "";
    // Format refusals carry the field name followed by CR LF inside the quotes, exactly as
    // compared here.
    QTest::newRow("reference, letters in the number")
        << "PR2000A1"
        << "Ref"
        << "3(x)5(n)"
        << "Ref: Napaka: Za polje 'Ref\r\n' podatek 'PR2000A1' ni formata 3(x)5(n)!";
    QTest::newRow("flag") << "T"
                          << "DatumskaZastavica"
                          << "1(a)"
                          << "";
    // A 1(a) flag takes any single letter, non-ASCII ones such as č included, but not a digit. Two
    // letters give the length message.
    QTest::newRow("flag č") << "č"
                            << "DatumskaZastavica"
                            << "1(a)"
                            << "";
    QTest::newRow("flag digit")
        << "1"
        << "DatumskaZastavica"
        << "1(a)"
        << "DatumskaZastavica: Napaka: Za polje 'DatumskaZastavica\r\n' podatek '1' ni formata "
           "1(a)!";
    QTest::newRow("flag of two letters")
        << "TT"
        << "DatumskaZastavica"
        << "1(a)"
        << "DatumskaZastavica: podatek je predolg (dovoljena dolžina je 1).";
    QTest::newRow("firm code") << "BPDXSI2XXXX"
                               << "Oznaka zavezanca"
                               << "11(x)"
                               << "";
    // Eleven signs fit 11(x); a twelfth gives the length message.
    QTest::newRow("firm code too long")
        << "BPDXSI2XXXXX"
        << "Oznaka zavezanca"
        << "11(x)"
        << "Oznaka zavezanca: podatek je predolg (dovoljena dolžina je 11).";
}

void tst_AnnexCatalogue::checkAnnexValue()
{
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // An AnnexCheck converts to true exactly when its message is empty, which the second
    // comparison checks on every row.
    const AnnexCheck check = CheckAnnexValue(value, label, code, kFormats);
    QCOMPARE(check.message, message);
    QCOMPARE(bool(check), message.isEmpty());
}

void tst_AnnexCatalogue::checkStoredText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("message");
    // Free texts allow quotes, non-ASCII letters, line breaks, carriage returns and tabs. Any
    // other control character, such as 0x01 or the escape that opens \x1b[0m, is refused.
    QTest::newRow("quotes and letters") << "O'Neil \"čšž\" ČŠŽ đ" << 200 << "";
    QTest::newRow("line break and tab") << "prva\nvrstica\r\n\tdruga" << 200 << "";
    QTest::newRow("control character")
        << QStringLiteral("a\x01") << 200 << "Opomba: podatek vsebuje nedovoljen kontrolni znak.";
    QTest::newRow("escape") << QStringLiteral("\x1b[0m") << 200
                            << "Opomba: podatek vsebuje nedovoljen kontrolni znak.";
    // Width counts characters, not bytes: 100 copies of č fit a width of 100, although each takes
    // two bytes in UTF-8.
    QTest::newRow("exactly the width") << QString(100, u'č') << 100 << "";
    QTest::newRow("longer") << QString(101, u'a') << 100
                            << "Opomba: podatek je predolg (dovoljena dolžina je 100).";
    // A character outside the basic plane counts once.
    QTest::newRow("wide characters") << QString::fromUcs4(U"\U0001F600").repeated(100) << 100 << "";
}

void tst_AnnexCatalogue::checkStoredText()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(QString, message);
    // The label passed in, Opomba, opens each expected message.
    QCOMPARE(annex::checkStoredText(value, QStringLiteral("Opomba"), width).message, message);
}

void tst_AnnexCatalogue::walksPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("header");
    // One row for each kind and each side, header and line, so every field list in the catalogue
    // is walked.
    for (int kind = 0; kind < kAnnexKindCount; ++kind) {
        QTest::addRow("header %d", kind) << kind << true;
        QTest::addRow("line %d", kind) << kind << false;
    }
}

void tst_AnnexCatalogue::walksPerKind()
{
    QFETCH(int, kind);
    QFETCH(bool, header);
    const auto &fields = header ? headerFields(kind) : lineFields(kind);

    // Every field filled: the check walk passes and the save walk stores each in order.
    QVERIFY(checkFields(fields, goodValues(fields), kFormats));
    // The save walk keeps catalogue order and each field's stored type. A dialog field stores its
    // value, and a field outside the dialog stores O whatever the value source gives.
    const auto values = valuesToSave(fields, goodValues(fields));
    QCOMPARE(values.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        QCOMPARE(values[i].name, fields[i].name);
        QCOMPARE(values[i].type, fields[i].storedType);
        QCOMPARE(values[i].value,
                 fields[i].inDialog() ? goodValue(fields[i]) : QStringLiteral("O"));
    }

    // Each dialog field left empty in turn: the walk stops at that field, by its label.
    for (const AnnexField &empty : fields) {
        // Only dialog fields are required, so fields outside the dialog are never emptied here.
        if (!empty.inDialog())
            continue;
        const AnnexCheck check = checkFields(
            fields,
            [&](const QString &name) {
                return name == empty.name ? QString() : goodValue(*findField(fields, name));
            },
            kFormats);
        QVERIFY(!check);
        // The message starts with the caption, not the name, so the refusal names the field as the
        // dialog labels it.
        QCOMPARE(check.message, empty.caption + QStringLiteral(" je obvezen podatek."));
    }

    // The first refusal ends the walk: two bad values report the earlier one.
    QStringList bad;
    for (const AnnexField &f : fields) {
        // Date fields are left out, so every chosen field has a non-date code. Each of those codes
        // refuses a run of 201 '!' signs, by length or by format.
        if (f.inDialog() && f.check != QLatin1String("D"))
            bad << f.name;
    }
    // Kinds with fewer than two such fields, such as the cancellation kind, skip this part.
    if (bad.size() >= 2) {
        const AnnexCheck check = checkFields(
            fields,
            [&](const QString &name) {
                return bad.mid(0, 2).contains(name) ? QString(201, u'!')
                                                    : goodValue(*findField(fields, name));
            },
            kFormats);
        // The message names the first bad field in catalogue order, showing that checkFields stops
        // at its first refusal.
        QVERIFY(check.message.startsWith(findField(fields, bad[0])->caption));
    }
}

void tst_AnnexCatalogue::statementTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The MASTER subquery finds the detail row that anchors one annex's lines of one kind
    // (REPORT_NR). Several of the texts below embed it verbatim.
    const QString master = masterSubquery(7, 2);
    // These rows fix each SQL text exactly, spacing and case included. A quote inside a value is
    // doubled, so O'Neil is written 'O''Neil'.
    QTest::newRow("MASTER subquery")
        << master
        << "(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 and report_nr=2 and "
           "DATA_NAME='MASTER' and DATA_VALUE='MASTER')";
    QTest::newRow("MASTER row") << masterRowQuery(7, 2)
                                << "SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 "
                                   "AND REPORT_NR=2 AND DATA_NAME='MASTER'";
    QTest::newRow("line numbers")
        << lineNumbersQuery(7, 2)
        << "select DISTINCT DETAIL_NR from NRS_DOG_NN_DETAILS1 where IDDOGNNDET=(SELECT "
           "IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 AND REPORT_NR=2 AND "
           "DATA_NAME='MASTER' AND DATA_VALUE='MASTER') ORDER BY DETAIL_NR";
    // The ordinal is one more than the number of annexes that already have a MASTER row of the
    // given kind.
    QTest::newRow("ordinal") << annexOrdinalQuery(3)
                             << "SELECT (NVL(COUNT(*),0)+1) AS ZAPSTPOR FROM NRS_DOG_NN D JOIN "
                                "NRS_DOG_NN_DETAILS DD ON D.ID_DOG_NN=DD.ID_DOG_NN AND "
                                "DD.DATA_NAME='MASTER' AND DD.REPORT_NR=3";
    // The next line number is the largest DETAIL_NR under that MASTER row plus one, or 1 when it
    // has no lines yet.
    QTest::newRow("next line") << nextLineNumberQuery(master)
                               << "SELECT (NVL(MAX(DETAIL_NR),0)+1) AS DETAIL_NR FROM "
                                  "NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=" +
                                      master;
    QTest::newRow("value update")
        << annexValueUpdate(7, 2, "OznakaZavezanca", "O'Neil")
        << "UPDATE NRS_DOG_NN_DETAILS SET DATA_VALUE='O''Neil' WHERE ID_DOG_NN=7 and "
           "REPORT_NR=2 and DATA_NAME='OznakaZavezanca'";
    // New row ids are computed in the insert itself, as the table's largest id plus one, or 1 when
    // the table is empty.
    QTest::newRow("value insert")
        << annexValueInsert(7, 2, "OznakaZavezanca", "a'b", "11(x)")
        << "INSERT INTO NRS_DOG_NN_DETAILS (IDDOGNNDET, ID_DOG_NN, REPORT_NR, DATA_TYPE, "
           "DATA_NAME, DATA_VALUE) VALUES ((SELECT Nvl(MAX(IDDOGNNDET),0)+1 from "
           "NRS_DOG_NN_DETAILS), 7, 2, '11(x)', 'OznakaZavezanca', 'a''b')";
    // An empty type is stored as S.
    QTest::newRow("value insert without a type")
        << annexValueInsert(7, 2, "X", "v", "")
        << "INSERT INTO NRS_DOG_NN_DETAILS (IDDOGNNDET, ID_DOG_NN, REPORT_NR, DATA_TYPE, "
           "DATA_NAME, DATA_VALUE) VALUES ((SELECT Nvl(MAX(IDDOGNNDET),0)+1 from "
           "NRS_DOG_NN_DETAILS), 7, 2, 'S', 'X', 'v')";
    QTest::newRow("value query") << annexValueQuery(7, 2, "X")
                                 << "SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 "
                                    "and REPORT_NR=2 and DATA_NAME='X'";
    QTest::newRow("line value query")
        << lineValueQuery(master, 3, "StOBPZ")
        << "SELECT IDDOGNNDET1 FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=" + master +
               " and DETAIL_NR=3 AND DATA_NAME='StOBPZ'";
    QTest::newRow("line value update")
        << lineValueUpdate(master, 3, "StOBPZ", "5")
        << "UPDATE NRS_DOG_NN_DETAILS1 SET DATA_VALUE='5' WHERE IDDOGNNDET=" + master +
               " and DETAIL_NR=3 AND DATA_NAME='StOBPZ'";
    QTest::newRow("line value insert")
        << lineValueInsert(master, 3, "StOBPZ", "5", "W")
        << "INSERT INTO NRS_DOG_NN_DETAILS1 (IDDOGNNDET1, IDDOGNNDET, DETAIL_NR, DATA_TYPE, "
           "DATA_NAME, DATA_VALUE) VALUES ((SELECT Nvl(MAX(IDDOGNNDET1),0)+1 from "
           "NRS_DOG_NN_DETAILS1), " +
               master + ", 3, 'W', 'StOBPZ', '5')";
    // Dates go through TO_DATE in month/day/year order, and the creation moment adds a 24-hour
    // time. The registration number is written unquoted, and the quotes in the remark are doubled.
    QTest::newRow("annex insert")
        << annexInsert(QDate(2024, 12, 31), QDateTime(QDate(2025, 1, 2), QTime(8, 5, 9)), "1234567",
                       "Prva 'opomba'")
        << "INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, MATICNA_STE_ZAV, OPOMBA) "
           "VALUES ((SELECT NVL(MAX(ID_DOG_NN),0)+1 FROM NRS_DOG_NN), "
           "TO_DATE('12/31/2024','mm/dd/yyyy'), TO_DATE('01/02/2025 08:05:09','mm/dd/yyyy "
           "hh24:mi:ss'), 1234567, 'Prva ''opomba''')";
    // An empty remark becomes NULL. The update sets no CREATE_TIME, so the creation moment stays
    // as it was.
    QTest::newRow("annex update, no remark")
        << annexUpdate(3, QDate(2024, 12, 31), "1234567", "")
        << "UPDATE NRS_DOG_NN SET CREATE_DATE=TO_DATE('12/31/2024','mm/dd/yyyy'), "
           "MATICNA_STE_ZAV=1234567, OPOMBA=NULL WHERE ID_DOG_NN=3";
    QTest::newRow("stored value") << storedValueUpdate(12, "x'")
                                  << "UPDATE NRS_DOG_NN_DETAILS SET DATA_VALUE='x''' WHERE "
                                     "IDDOGNNDET=12";
    // An empty line value is written as '' rather than NULL, unlike the remark.
    QTest::newRow("stored line value") << storedLineValueUpdate(12, "")
                                       << "UPDATE NRS_DOG_NN_DETAILS1 SET DATA_VALUE='' WHERE "
                                          "IDDOGNNDET1=12";
    QTest::newRow("kind lines delete")
        << kindLinesDelete(7, 2)
        << "DELETE FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=(SELECT IDDOGNNDET FROM "
           "NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 AND REPORT_NR=2 AND DATA_NAME='MASTER' AND "
           "DATA_VALUE='MASTER')";
    QTest::newRow("kind values delete") << kindValuesDelete(7, 2)
                                        << "DELETE FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 AND "
                                           "REPORT_NR=2";
    QTest::newRow("line delete")
        << lineDelete(7, 2, 3)
        << "DELETE FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=(SELECT IDDOGNNDET FROM "
           "NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=7 AND REPORT_NR=2 AND DATA_NAME='MASTER' AND "
           "DATA_VALUE='MASTER')AND DETAIL_NR=3";
    // The list statements come as separate lines, joined here with '|'. :ID, :REPORT and :DETAIL
    // are named bind parameters, not text built from values.
    QTest::newRow("annex list") << annexListLines().join(u'|')
                                << "select * from NRS_DOG_NN|order by create_date desc, "
                                   "create_time desc";
    QTest::newRow("kind values") << kindValuesLines().join(u'|')
                                 << "select * from NRS_DOG_NN_DETAILS|where ID_DOG_NN=:ID|AND "
                                    "DATA_NAME<>'MASTER'|AND REPORT_NR=:REPORT";
    QTest::newRow("line values")
        << lineValuesLines().join(u'|')
        << "select * from NRS_DOG_NN_DETAILS1|where IDDOGNNDET=(SELECT IDDOGNNDET FROM "
           "NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=:ID AND REPORT_NR=:REPORT AND DATA_NAME='MASTER' "
           "AND DATA_VALUE='MASTER')|AND DETAIL_NR=:DETAIL";
}

void tst_AnnexCatalogue::statementTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void tst_AnnexCatalogue::numbering()
{
    // Each test that writes opens its own TestDatabase from the seed, with no annexes, so ids,
    // ordinals and line numbers start at 1.
    TestDatabase db;
    AnnexStore store(db.session());
    QCOMPARE(store.NextAnnexOrdinal(0), 1);
    QCOMPARE(store.FirmCode(), QStringLiteral("BPDXSI2XXXX"));
    // Id 0 asks saveAnnex for a new annex, so these two get ids 1 and 2 in that order. An empty
    // remark reads back as an empty column.
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    store.saveAnnex(0, QDate(2025, 1, 31), QStringLiteral("1234567"), QStringLiteral("Druga"));
    QCOMPARE(db.rows("select ID_DOG_NN, CREATE_DATE, MATICNA_STE_ZAV, OPOMBA from NRS_DOG_NN "
                     "order by ID_DOG_NN"),
             (QStringList{"1|31.12.2024|1234567|", "2|31.01.2025|1234567|Druga"}));
    // Saving kind values with an empty list still adds the MASTER row. Annexes 1 and 2 get one for
    // kind 0 and annex 2 one for kind 3, so the next ordinal is 3 for kind 0, 2 for kind 3 and 1
    // for kind 4.
    store.saveKindValues(1, 0, false, {});
    store.saveKindValues(2, 0, false, {});
    store.saveKindValues(2, 3, false, {});
    QCOMPARE(store.NextAnnexOrdinal(0), 3);
    QCOMPARE(store.NextAnnexOrdinal(3), 2);
    QCOMPARE(store.NextAnnexOrdinal(4), 1);
    QVERIFY(store.MasterRowExists(2, 3));
    QVERIFY(!store.MasterRowExists(1, 3));

    // A change keeps the creation moment.
    const QString created = db.scalar("select CREATE_TIME from NRS_DOG_NN where ID_DOG_NN=2");
    // A nonzero id updates that annex: its date, number and remark change, and CREATE_TIME keeps
    // the value read just before.
    store.saveAnnex(2, QDate(2025, 2, 1), QStringLiteral("7654321"), QString());
    QCOMPARE(db.rows("select CREATE_DATE, MATICNA_STE_ZAV, OPOMBA, CREATE_TIME from NRS_DOG_NN "
                     "where ID_DOG_NN=2"),
             QStringList{"01.02.2025|7654321||" + created});

    // With OSB emptied, the firm code is an empty string rather than an error.
    db.exec("DELETE FROM OSB");
    QCOMPARE(store.FirmCode(), QString());
}

void tst_AnnexCatalogue::kindValuesAddAndChange()
{
    TestDatabase db;
    AnnexStore store(db.session());
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    const auto &fields = headerFields(kPoslovnoPorocilo);
    // A first save writes the MASTER row before the values, so ids run from 1 for MASTER to 10, in
    // catalogue order. Every row has REPORT_NR 3, the number of this kind.
    store.saveKindValues(1, kPoslovnoPorocilo, false, valuesToSave(fields, goodValues(fields)));
    const QString all = QStringLiteral("select IDDOGNNDET, REPORT_NR, DATA_TYPE, DATA_NAME, "
                                       "DATA_VALUE from NRS_DOG_NN_DETAILS order by IDDOGNNDET");
    QCOMPARE(db.rows(all),
             (QStringList{"1|3|S|MASTER|MASTER",
                          "2|3|3(a)5(n)|"
                          "ReferencnaStevilkaPorocila|PR200001",
                          "3|3|1(a)|PodlagaZastavica|T", "4|3|11(x)|OznakaZavezanca|BPDXSI2XXXX",
                          "5|3|D|ZacetniDatum|31.12.2024", "6|3|D|KoncniDatum|31.12.2024",
                          "7|3|S|Flag1Del|O", "8|3|W|StStrankIzvrsevanje|12",
                          "9|3|W|StStrankGospodarjenje|12", "10|3|W|StStrankPosredovanje|12"}));

    // A change updates in place; a value the kind lacks is added, not dropped.
    db.exec("DELETE FROM NRS_DOG_NN_DETAILS WHERE DATA_NAME='StStrankPosredovanje'");
    // With the change flag set, a name already stored is updated in place and a missing one is
    // inserted with its type. The MASTER row is not written a second time.
    store.saveKindValues(1, kPoslovnoPorocilo, true,
                         {{"PodlagaZastavica", "R", "1(a)"}, {"StStrankPosredovanje", "7", "W"}});
    QCOMPARE(db.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where "
                       "DATA_NAME='PodlagaZastavica'"),
             QStringLiteral("R"));
    QCOMPARE(db.rows("select DATA_TYPE, DATA_VALUE from NRS_DOG_NN_DETAILS where "
                     "DATA_NAME='StStrankPosredovanje'"),
             QStringList{"W|7"});
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS where DATA_NAME='MASTER'"),
             QStringLiteral("1"));

    // A change of a kind without values adds its MASTER row.
    store.saveKindValues(1, kPreklic, true, {{"OznakaZavezanca", "X", "11(x)"}});
    // A change on a kind with no MASTER row still adds one.
    QVERIFY(store.MasterRowExists(1, kPreklic));
}

void tst_AnnexCatalogue::lines()
{
    TestDatabase db;
    AnnexStore store(db.session());
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    store.saveKindValues(1, kPreklic, false, {{"OznakaZavezanca", "X", "11(x)"}});
    const std::vector<AnnexValue> line{{"ReferencnaStevilkaPorocila", "CAP00001", "3(x)5(n)"}};
    QCOMPARE(store.saveLine(1, kPreklic, 0, line), 1);
    QCOMPARE(store.saveLine(1, kPreklic, 0, line), 2);
    QCOMPARE(store.saveLine(1, kPreklic, 0, line), 3);
    QCOMPARE(store.LineNumbers(1, kPreklic), (std::vector<qint64>{1, 2, 3}));
    store.deleteLine(1, kPreklic, 2);
    QCOMPARE(store.LineNumbers(1, kPreklic), (std::vector<qint64>{1, 3}));
    QCOMPARE(store.saveLine(1, kPreklic, 0, line), 4);

    // A change of a line updates it and adds a field it lacked.
    QCOMPARE(store.saveLine(
                 1, kPreklic, 3,
                 {{"ReferencnaStevilkaPorocila", "LIK00002", "3(x)5(n)"}, {"Dodatno", "d", "S"}}),
             3);
    QCOMPARE(db.rows("select DETAIL_NR, DATA_NAME, DATA_VALUE from NRS_DOG_NN_DETAILS1 where "
                     "DETAIL_NR=3 order by IDDOGNNDET1"),
             (QStringList{"3|ReferencnaStevilkaPorocila|LIK00002", "3|Dodatno|d"}));
    // Lines hang on the MASTER row of their annex and kind.
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS1 where IDDOGNNDET<>(select "
                       "IDDOGNNDET from NRS_DOG_NN_DETAILS where DATA_NAME='MASTER')"),
             QStringLiteral("0"));
}

void tst_AnnexCatalogue::lineWithoutMasterIsRefused()
{
    TestDatabase db;
    AnnexStore store(db.session());
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    try {
        // saveLine needs the kind's MASTER row. Without it, saveLine throws an Exception carrying
        // noMasterMessage, and no line row is written.
        store.saveLine(1, 0, 0, {{"DatumskaZastavica", "T", "1(a)"}});
        QFAIL("a line without its kind's values was saved");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), AnnexStore::noMasterMessage());
    }
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("0"));
}

void tst_AnnexCatalogue::failedWriteLeavesNothing()
{
    TestDatabase db;
    AnnexStore store(db.session());
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    // The third value does not fit DATA_VALUE: the MASTER row and the first values go too.
    QVERIFY_THROWS_EXCEPTION(
        EOracleError,
        store.saveKindValues(1, 0, false,
                             {{"A", "1", "S"}, {"B", "2", "S"}, {"C", QString(201, u'x'), "S"}}));
    // The whole saveKindValues call is undone, the MASTER row and the two values that did fit
    // included, so the table is empty again.
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS"), QStringLiteral("0"));

    store.saveKindValues(1, 0, false, {{"A", "1", "S"}});
    // saveLine is undone the same way: its first value goes when the second does not fit, and no
    // transaction is left open afterwards.
    QVERIFY_THROWS_EXCEPTION(
        EOracleError, store.saveLine(1, 0, 0, {{"A", "1", "S"}, {"B", QString(201, u'x'), "S"}}));
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("0"));
    QVERIFY(!db.session().backend().inTransaction());
}

void tst_AnnexCatalogue::deletes()
{
    TestDatabase db;
    AnnexStore store(db.session());
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), QString());
    for (int kind : {0, 1}) {
        // Kinds 0 and 1 each get a MASTER row, one value and two lines, so deleting kind 0 can be
        // checked against kind 1 left whole.
        store.saveKindValues(1, kind, false, {{"A", "1", "S"}});
        store.saveLine(1, kind, 0, {{"B", "2", "S"}});
        store.saveLine(1, kind, 0, {{"B", "3", "S"}});
    }
    // deleteKind removes the kind's lines and values, MASTER row included, and leaves the other
    // kind and the annex row. Kind 1 keeps both its lines, numbered 1 and 2.
    store.deleteKind(1, 0);
    QVERIFY(!store.MasterRowExists(1, 0));
    QCOMPARE(db.rows("select REPORT_NR, DATA_NAME from NRS_DOG_NN_DETAILS order by IDDOGNNDET"),
             (QStringList{"1|MASTER", "1|A"}));
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("2"));
    QCOMPARE(store.LineNumbers(1, 1), (std::vector<qint64>{1, 2}));
    QCOMPARE(db.scalar("select count(*) from NRS_DOG_NN"), QStringLiteral("1"));
}

void tst_AnnexCatalogue::textsStoredExactly()
{
    TestDatabase db;
    AnnexStore store(db.session());
    // The remark holds quotes, non-ASCII letters and SQL-like fragments, and it must read back
    // unchanged. Kind values and line values are then checked the same way, with doubled quotes, a
    // newline and a tab.
    const QString remark = QStringLiteral("Opomba 'x' \"y\" čšž ČŠŽ -- ; DROP TABLE NRS_DOG_NN");
    store.saveAnnex(0, QDate(2024, 12, 31), QStringLiteral("1234567"), remark);
    QCOMPARE(db.scalar("select OPOMBA from NRS_DOG_NN"), remark);
    const QString value = QStringLiteral("a'b''c\nnova vrstica\tž");
    store.saveKindValues(1, 0, false, {{"Ime's", value, "S"}});
    // The lookup doubles the quote itself, Ime''s, to match the stored name Ime's.
    QCOMPARE(db.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where DATA_NAME='Ime''s'"),
             value);
    store.saveKindValues(1, 0, true, {{"Ime's", value + "'", "S"}});
    QCOMPARE(db.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where DATA_NAME='Ime''s'"),
             value + "'");
    store.saveLine(1, 0, 0, {{"L", value, "S"}});
    QCOMPARE(db.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS1"), value);
}

// QTEST_MAIN builds the program's main function. The moc include supplies the meta-object code
// that the Q_OBJECT class needs, because the class is declared in this .cpp file.
QTEST_MAIN(tst_AnnexCatalogue)
#include "tst_annex_catalogue.moc"
