// The numeric report document built through its binding classes: one document per report
// branch, compared with the expected text and validated against the program's VARDEL2.xsd;
// the schema's own limits; and the list and member operations the export relies on.

#include "common/errors.h"
#include "nrs_xml/vardel_bpd.h"
#include "xml/xml_validator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <functional>

using namespace vardel;
using namespace vardel::nrs;

namespace {

using Builder = std::function<void(TXMLNRSRoot &)>;

// Loads an expected document from the directory given by VARDEL_TEST_DATA. A missing file makes
// qFatal end the whole test run instead of failing one row.
QByteArray readData(const QString &name)
{
    QFile f(QStringLiteral(VARDEL_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return f.readAll();
}

xml::ValidationResult validate(const QByteArray &text)
{
    // The schema is copied beside the program.
    return xml::SchemaValidator(QCoreApplication::applicationDirPath()).validate(text);
}

// The root as the export starts it: namespace, schema and the four attributes in order.
TXMLNRSRoot newRoot(xml::Document &doc)
{
    // GetNRSRoot gives the binding over the document's root. The setters below write its
    // attributes; members() shows that the registration number ends up as the
    // MaticnaStevilkaZavezanca attribute.
    TXMLNRSRoot root = GetNRSRoot(doc);
    root.element().setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(xml::kXsiNamespace));
    root.element().setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"),
                                QLatin1String(kNRSSchemaFile));
    root.setMaticnaStevilkaZavezanca(1234567);
    root.setCreationDate(QStringLiteral("2009-01-15"));
    root.setCreationTime(QStringLiteral("09:05:07"));
    root.setVersion(QStringLiteral("2.0"));
    return root;
}

// One cell; kind is the first letter of the column's value kind.
void cell(TXMLPostavkaInfo item, quint32 row, quint32 column, char kind, const QString &value)
{
    // Row and column are written first, then at most one value member. Any kind other than 'S',
    // 'D' or 'T' leaves VrednostPostavke unread and so never created, which is how schemaLimits
    // builds a cell with no value.
    item.setVrsticaPostavke(row);
    item.setStolpecPostavke(column);
    switch (kind) {
    case 'S':
        item.VrednostPostavke().setStevilcnaVrednost(value);
        break;
    case 'D':
        item.VrednostPostavke().setDatumVrednost(value);
        break;
    case 'T':
        item.VrednostPostavke().setTekstnaVrednost(value);
        break;
    }
}

// Fills the five header members of the CA branch in the order the expected files use and returns
// the branch. The schemaLimits cases start from it so that each varies a single member.
TXMLCAType caHeader(TXMLNRSRoot &root)
{
    TXMLCAType ca = root.CA();
    ca.setOznakaZavezanca(QStringLiteral("ILIRSI22XXX"));
    ca.setCAReferencnaStevilkaPorocila(QStringLiteral("CAP00042"));
    ca.setDatumPorocila(QStringLiteral("2008-12-31"));
    // A one-character, non-ASCII period; "period of 2" below shows the schema allows only one
    // character.
    ca.setObdobjePorocila(QStringLiteral("Č"));
    ca.setCAOblikaPorocila(QStringLiteral("POS"));
    return ca;
}

void buildCA(TXMLNRSRoot &root)
{
    TXMLCAType ca = caHeader(root);
    cell(ca.CAPostavke().Add(), 1, 1, 'S', QStringLiteral("1234.5"));
    cell(ca.CAPostavke().Add(), 1, 2, 'D', QStringLiteral("2008-12-31"));
    // The ampersand, angle brackets and quotes must come out escaped exactly as in ca.xml, so this
    // row also checks the serializer's escaping.
    cell(ca.CAPostavke().Add(), 20, 3, 'T', QStringLiteral("Dolg & <obresti> \"Žiro\""));

    // Each Add appends a new Porocilo at the end of CAPodrobnosti; this document gets two of them.
    TXMLPorociloType first = ca.CAPodrobnosti().Add();
    first.setTipPorocila(QStringLiteral("KREDITNOTVEGAN"));
    first.setReferencnaStevilkaPorocila(17);
    // The setters below are called in schema order because new members are appended in call order.
    // "parameters out of order" shows that swapping Valuta and IRBKategorijaIzpostavljenosti fails
    // validation.
    TXMLDodatniParametriType p = first.DodatniParametri();
    p.setIRBKategorijaIzpostavljenosti(3);
    p.setLastneOceneLGDCF(QStringLiteral("D"));
    p.setVrstaListinjenja(QStringLiteral("T"));
    p.setValuta(QStringLiteral("EUR"));
    p.setTrg(QStringLiteral("XETR"));
    p.setBlago(QStringLiteral("Žito"));
    p.setSAKategorijaIzpostavljenosti(12);
    p.setECAI(QStringLiteral("Moody's"));
    cell(first.PorociloPostavke().Add(), 5, 3, 'S', QStringLiteral("-2.5"));

    TXMLPorociloType second = ca.CAPodrobnosti().Add();
    second.setTipPorocila(QStringLiteral("TRZNO"));
    second.setReferencnaStevilkaPorocila(18);
    // The second sub-report carries only Valuta and ECAI, and the expected file with this shape
    // validates, so the other parameters can be omitted.
    second.DodatniParametri().setValuta(QStringLiteral("USD"));
    second.DodatniParametri().setECAI(QStringLiteral("S&P"));
    cell(second.PorociloPostavke().Add(), 1, 1, 'S', QStringLiteral("0.12346"));
    cell(second.PorociloPostavke().Add(), 1, 2, 'T', QStringLiteral("opomba"));
}

void buildIzp(TXMLNRSRoot &root)
{
    TXMLIzpType izp = root.Izpostavljenost();
    izp.setOznakaZavezanca(QStringLiteral("ILIRSI22XXX"));
    izp.setIzpReferencnaStevilkaPorocila(QStringLiteral("IZP00007"));
    izp.setDatumPorocila(QStringLiteral("2008-12-31"));
    izp.setObdobjePorocila(QStringLiteral("L"));
    izp.setIzpOblikaPorocila(QStringLiteral("POSAMI"));
    cell(izp.IzpPostavke().Add(), 1, 4, 'S', QStringLiteral("3"));

    // Exposure sub-report kinds are written as stored, digits and underscores included.
    TXMLIzpPorociloType first = izp.IzpPodrobnosti().Add();
    first.setTipPorocila(QStringLiteral("VELIKE_IZP_2009"));
    first.setReferencnaStevilkaPorocila(8);
    cell(first.PorociloPostavke().Add(), 2, 1, 'T', QStringLiteral("Banka d.d."));
    cell(first.PorociloPostavke().Add(), 2, 2, 'S', QStringLiteral("150000"));

    // A sub-report with kind and reference only: no PorociloPostavke is read, so none is written.
    TXMLIzpPorociloType second = izp.IzpPodrobnosti().Add();
    second.setTipPorocila(QStringLiteral("SKUPINE"));
    second.setReferencnaStevilkaPorocila(9);
}

void buildLikv(TXMLNRSRoot &root)
{
    // A liquidity report without cells: no LikvPostavke.
    TXMLLikvType likv = root.Likvidnost();
    likv.setOznakaZavezanca(QStringLiteral("ILIRSI22XXX"));
    likv.setLikvReferencnaStevilkaPorocila(QStringLiteral("LIK00003"));
    likv.setDatumPorocila(QStringLiteral("2008-12-31"));
    likv.setObdobjePorocila(QStringLiteral("M"));
}

void buildNAL(TXMLNRSRoot &root)
{
    TXMLNALType nal = root.Nalozbe();
    nal.setOznakaZavezanca(QStringLiteral("ILIRSI22XXX"));
    nal.setNALReferencnaStevilkaPorocila(QStringLiteral("NAL00011"));
    nal.setDatumPorocila(QStringLiteral("2008-12-31"));
    nal.setObdobjePorocila(QStringLiteral("Q"));
    cell(nal.NALPostavke().Add(), 1, 1, 'S', QStringLiteral("7"));
    cell(nal.NALPostavke().Add(), 1, 2, 'D', QStringLiteral("2009-01-02"));
}

void buildPreklici(TXMLNRSRoot &root)
{
    // Exactly one cancellation; "two cancellations" in schemaLimits fails validation.
    TXMLPreklicPorocilaType p = root.Preklici().Add();
    p.setOznakaZavezanca(QStringLiteral("ILIRSI22XXX"));
    p.setReferencnaStevilkaPorocila(QStringLiteral("CAP00041"));
    p.setCancelledFlag(QStringLiteral("C"));
}

} // namespace

// Registers the std::function type with the meta-type system so QTest data columns can hold
// builders.
Q_DECLARE_METATYPE(Builder)

class TstVardelBpd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documents_data();
    void documents();
    void schemaLimits_data();
    void schemaLimits();
    void collections();
    void members();
};

// The "empty root" row has a builder that does nothing, so prazen.xml holds only what newRoot
// writes.
void TstVardelBpd::documents_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("CA") << Builder(buildCA) << QStringLiteral("ca.xml");
    QTest::newRow("Izpostavljenost") << Builder(buildIzp) << QStringLiteral("izpostavljenost.xml");
    QTest::newRow("Likvidnost") << Builder(buildLikv) << QStringLiteral("likvidnost.xml");
    QTest::newRow("Nalozbe") << Builder(buildNAL) << QStringLiteral("nalozbe.xml");
    QTest::newRow("Preklici") << Builder(buildPreklici) << QStringLiteral("preklici.xml");
    QTest::newRow("empty root") << Builder([](TXMLNRSRoot &) {}) << QStringLiteral("prazen.xml");
}

// Each row builds one branch on a root from newRoot and must match its expected file byte for
// byte. The QString comparison reports a decoded text difference on failure, and the QByteArray
// comparison then also catches byte differences that UTF-8 decoding would hide. Validating the
// expected file therefore also validates the generated document, since the two are equal.
void TstVardelBpd::documents()
{
    QFETCH(Builder, build);
    QFETCH(QString, expectedFile);

    xml::Document doc;
    TXMLNRSRoot root = newRoot(doc);
    build(root);
    const QByteArray expected = readData(expectedFile);
    QCOMPARE(QString::fromUtf8(doc.toXml()), QString::fromUtf8(expected));
    QCOMPARE(doc.toXml(), expected);

    const xml::ValidationResult result = validate(expected);
    QVERIFY2(result.ok, qPrintable(result.errors.join(QLatin1Char('\n'))));
}

void TstVardelBpd::schemaLimits_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<bool>("valid");

    // Wraps a change to the CA branch in a Builder that first writes the standard header through
    // caHeader.
    const auto ca = [](std::function<void(TXMLCAType &)> change) {
        return Builder([change](TXMLNRSRoot &root) {
            TXMLCAType c = caHeader(root);
            change(c);
        });
    };
    // Adds a minimal sub-report (kind "A", reference 1) and hands its DodatniParametri to the
    // change. Reading that member creates the element before the change runs.
    const auto param = [ca](std::function<void(TXMLDodatniParametriType)> change) {
        return ca([change](TXMLCAType &c) {
            TXMLPorociloType p = c.CAPodrobnosti().Add();
            p.setTipPorocila(QStringLiteral("A"));
            p.setReferencnaStevilkaPorocila(1);
            change(p.DodatniParametri());
        });
    };
    const QString x = QStringLiteral("x");

    // What the export's checks let through must pass.
    QTest::newRow("identifier of 11")
        << ca([](TXMLCAType &c) { c.setOznakaZavezanca(QStringLiteral("ŠŠŠŠŠŠŠŠŠŠŠ")); }) << true;
    // Empty strings for identifier and period still validate.
    QTest::newRow("empty identifier and period") << ca([](TXMLCAType &c) {
        c.setOznakaZavezanca(QString());
        c.setObdobjePorocila(QString());
    }) << true;
    // A 12-character reference validates, unlike the 12-character identifier below.
    QTest::newRow("reference longer than 8") << ca([](TXMLCAType &c) {
        c.setCAReferencnaStevilkaPorocila(QStringLiteral("CAP000421234"));
    }) << true;
    // Passes with a 40-character Blago, a 128-character ECAI and a three-letter non-ASCII
    // currency; the four-letter currency below fails.
    QTest::newRow("longest parameters") << param([x](TXMLDodatniParametriType p) {
        p.setIRBKategorijaIzpostavljenosti(9);
        p.setValuta(QStringLiteral("ČŠŽ"));
        p.setTrg(QStringLiteral("XETR"));
        p.setBlago(x.repeated(40));
        p.setSAKategorijaIzpostavljenosti(99);
        p.setECAI(x.repeated(128));
    }) << true;
    QTest::newRow("sub-report with nothing but its numbers")
        << param([](TXMLDodatniParametriType p) { p.element().remove(); }) << true;
    // Edge numbers: row and column 0, a negative value with five decimals, row 4294967295 (the
    // quint32 maximum) and a 20-digit value.
    QTest::newRow("numbers as the check writes them") << ca([](TXMLCAType &c) {
        cell(c.CAPostavke().Add(), 0, 0, 'S', QStringLiteral("-0.00001"));
        cell(c.CAPostavke().Add(), 4294967295u, 1, 'S', QStringLiteral("12345678901234567890"));
    }) << true;

    // What the supervisor's format excludes must fail.
    QTest::newRow("identifier of 12")
        << ca([](TXMLCAType &c) { c.setOznakaZavezanca(QStringLiteral("ILIRSI22XXXX")); }) << false;
    QTest::newRow("period of 2") << ca([](TXMLCAType &c) {
        c.setObdobjePorocila(QStringLiteral("LM"));
    }) << false;
    QTest::newRow("form of 4") << ca([](TXMLCAType &c) {
        c.setCAOblikaPorocila(QStringLiteral("POSA"));
    }) << false;
    QTest::newRow("date in short form")
        << ca([](TXMLCAType &c) { c.setDatumPorocila(QStringLiteral("31.12.2008")); }) << false;
    QTest::newRow("decimal comma") << ca([](TXMLCAType &c) {
        cell(c.CAPostavke().Add(), 1, 1, 'S', QStringLiteral("1234,5"));
    }) << false;
    // cell writes StevilcnaVrednost, then a TekstnaVrednost is added to the same VrednostPostavke,
    // giving two values in one cell.
    QTest::newRow("two values in a cell") << ca([](TXMLCAType &c) {
        TXMLCAPostavkaInfoType i = c.CAPostavke().Add();
        cell(i, 1, 1, 'S', QStringLiteral("1"));
        i.VrednostPostavke().setTekstnaVrednost(QStringLiteral("1"));
    }) << false;
    QTest::newRow("cell without value")
        << ca([](TXMLCAType &c) { cell(c.CAPostavke().Add(), 1, 1, '?', QString()); }) << false;
    // Only reading CAPostavke creates the list element, so it exists with no items and fails
    // validation.
    QTest::newRow("empty cell list") << ca([](TXMLCAType &c) { c.CAPostavke(); }) << false;
    // A 15-character sub-report kind fails validation.
    QTest::newRow("CA sub-report kind of 15") << ca([x](TXMLCAType &c) {
        TXMLPorociloType p = c.CAPodrobnosti().Add();
        p.setTipPorocila(x.repeated(15));
        p.setReferencnaStevilkaPorocila(1);
    }) << false;
    QTest::newRow("parameters out of order") << param([](TXMLDodatniParametriType p) {
        p.setValuta(QStringLiteral("EUR"));
        p.setIRBKategorijaIzpostavljenosti(1);
    }) << false;
    QTest::newRow("currency of 4")
        << param([](TXMLDodatniParametriType p) { p.setValuta(QStringLiteral("EURO")); }) << false;
    // Likvidnost and Nalozbe on one root fail validation, so a document carries a single report
    // branch.
    QTest::newRow("two branches") << Builder([](TXMLNRSRoot &root) {
        buildLikv(root);
        buildNAL(root);
    }) << false;
    QTest::newRow("cancel flag other than C") << Builder([](TXMLNRSRoot &root) {
        buildPreklici(root);
        // Items(0) is the cancellation that buildPreklici just added; its flag is overwritten.
        root.Preklici().Items(0).setCancelledFlag(QStringLiteral("X"));
    }) << false;
    QTest::newRow("two cancellations") << Builder([](TXMLNRSRoot &root) {
        buildPreklici(root);
        buildPreklici(root);
    }) << false;
}

// Unlike documents, this validates the generated text directly. On a mismatch the message carries
// the document followed by the validator's errors.
void TstVardelBpd::schemaLimits()
{
    QFETCH(Builder, build);
    QFETCH(bool, valid);

    xml::Document doc;
    TXMLNRSRoot root = newRoot(doc);
    build(root);
    const xml::ValidationResult result = validate(doc.toXml());
    QVERIFY2(result.ok == valid,
             qPrintable(QString::fromUtf8(doc.toXml()) + result.errors.join(QLatin1Char('\n'))));
}

// Trace: Add 1 and Add 3 give [1,3]; Insert(1) gives [1,2,3]; Insert(0) gives [0,1,2,3];
// Insert(Count) appends 4; the Tuj child is skipped; Add gives 5. That is six items, rows 0
// through 5.
void TstVardelBpd::collections()
{
    xml::Document doc;
    TXMLCAPostavkeType list = newRoot(doc).CA().CAPostavke();
    QCOMPARE(list.Count(), 0);
    list.Add().setVrsticaPostavke(1);
    list.Add().setVrsticaPostavke(3);
    list.Insert(1).setVrsticaPostavke(2);
    list.Insert(0).setVrsticaPostavke(0);
    list.Insert(list.Count()).setVrsticaPostavke(4);
    // A child with another tag is not an item.
    list.element().appendChild(QStringLiteral("Tuj"));
    list.Add().setVrsticaPostavke(5);

    const auto rows = [&list] {
        QList<quint32> r;
        for (int i = 0; i < list.Count(); ++i)
            r << list[i].VrsticaPostavke();
        return r;
    };
    QCOMPARE(rows(), (QList<quint32>{0, 1, 2, 3, 4, 5}));

    // Delete(0) leaves [1,2,3,4,5]. Items(1) is then row 2, and Remove returns the index it had,
    // 1, leaving [1,3,4,5].
    list.Delete(0);
    QCOMPARE(list.Remove(list.Items(1)), 1); // the row 2
    QCOMPARE(rows(), (QList<quint32>{1, 3, 4, 5}));
    // An item of another list is not removed.
    TXMLPorociloPostavkeType other = newRoot(doc).CA().CAPodrobnosti().Add().PorociloPostavke();
    const TXMLPodrobnostiPostavkaInfoType foreign = other.Add();
    QCOMPARE(list.Remove(foreign), -1);
    QCOMPARE(other.Count(), 1);

    // With four items left, indexes -1 and 4 throw EListError for Items and Delete. Insert accepts
    // 0 through Count, so only 5 and -1 throw for it.
    for (int bad : {-1, 4}) {
        QVERIFY_THROWS_EXCEPTION(EListError, list.Items(bad));
        QVERIFY_THROWS_EXCEPTION(EListError, list.Delete(bad));
    }
    QVERIFY_THROWS_EXCEPTION(EListError, list.Insert(5));
    QVERIFY_THROWS_EXCEPTION(EListError, list.Insert(-1));

    // Clear removes only the items; the Tuj child survives.
    list.Clear();
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.element().findChild(QStringLiteral("Tuj")).isNull());
}

// The root here is left bare. A missing text member reads as empty, while a missing numeric member
// throws EConvertError.
void TstVardelBpd::members()
{
    xml::Document doc;
    TXMLNRSRoot root = GetNRSRoot(doc);
    QCOMPARE(root.Version(), QString()); // never set: empty
    QVERIFY_THROWS_EXCEPTION(EConvertError, root.MaticnaStevilkaZavezanca());
    // The quint32 maximum round-trips and is written as plain decimal digits.
    root.setMaticnaStevilkaZavezanca(4294967295u);
    QCOMPARE(root.MaticnaStevilkaZavezanca(), 4294967295u);
    QCOMPARE(root.element().attribute(QStringLiteral("MaticnaStevilkaZavezanca")),
             QStringLiteral("4294967295"));

    TXMLIzpType izp = root.Izpostavljenost();
    // Reading a text member creates nothing; reading an element member creates it.
    QCOMPARE(izp.OznakaZavezanca(), QString());
    QCOMPARE(izp.element().childElements().size(), 0);
    izp.IzpPostavke();
    QCOMPARE(izp.element().childElements().size(), 1);

    // Writing a member twice keeps one element, in its first place, with the second text.
    izp.setOznakaZavezanca(QStringLiteral("A"));
    // IzpPostavke was created first, then OznakaZavezanca and IzpOblikaPorocila. The second write
    // to OznakaZavezanca replaces its text in place, giving the order checked below.
    izp.setIzpOblikaPorocila(QStringLiteral("B"));
    izp.setOznakaZavezanca(QStringLiteral("C"));
    QStringList names;
    for (const xml::Element &e : izp.element().childElements())
        names << e.name();
    QCOMPARE(names, (QStringList{"IzpPostavke", "OznakaZavezanca", "IzpOblikaPorocila"}));
    QCOMPARE(izp.OznakaZavezanca(), QStringLiteral("C"));

    TXMLIzpPorociloType p = izp.IzpPodrobnosti().Add();
    // Zero round-trips as a valid unsigned value.
    p.setReferencnaStevilkaPorocila(0);
    QCOMPARE(p.ReferencnaStevilkaPorocila(), 0u);
    // The child's text is set directly to bypass the setter. Reading "-1" as an unsigned number
    // then throws EConvertError with this exact message.
    p.element().child(QStringLiteral("ReferencnaStevilkaPorocila")).setText(QStringLiteral("-1"));
    try {
        p.ReferencnaStevilkaPorocila();
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), QStringLiteral("'-1' is not a valid integer value"));
    }
    // A registration number read with leading zeros is written without them.
    root.setMaticnaStevilkaZavezanca(QStringLiteral("0012345").toUInt());
    QCOMPARE(root.element().attribute(QStringLiteral("MaticnaStevilkaZavezanca")),
             QStringLiteral("12345"));
}

QTEST_GUILESS_MAIN(TstVardelBpd)
#include "tst_vardel_bpd.moc"
