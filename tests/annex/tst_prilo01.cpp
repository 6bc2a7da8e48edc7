// The annex document's binding classes: their members are the annex catalogue's fields under
// the same names and in the same order; line items sit directly in their kind's element after
// its header members; members are written in the order they are first written and refused by
// name when the class does not have them.

#include "annex/annex_catalogue.h"
#include "annex/prilo01.h"
#include "common/errors.h"
#include "nrs_xml/vardel_bpd.h"

#include <QTest>

#include <type_traits>

using namespace vardel;
using namespace vardel::annex;

namespace {

QStringList names(const std::vector<AnnexField> &fields)
{
    QStringList result;
    for (const AnnexField &f : fields)
        result << f.name;
    return result;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The two documents keep their own cancellation classes.
static_assert(!std::is_same_v<TXMLPrekliciType, nrs::TXMLPrekliciType>);
static_assert(!std::is_same_v<TXMLPreklicPorocilaType, nrs::TXMLPreklicPorocilaType>);

class TstPrilo01 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void membersAreTheCatalogueFields_data();
    void membersAreTheCatalogueFields();
    void documentShape();
    void collectionsCountOnlyTheirItems();
    void unknownMemberIsRefused();
};

void TstPrilo01::membersAreTheCatalogueFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("header"); // the kind's header members, document order
    QTest::addColumn<QStringList>("line");   // a line item's members, declaration order

    QTest::newRow("Posredniško poslovanje") << 0 << TXMLPosredniskoPoslovanjeType::MemberNames()
                                            << TXMLPostavkePosredniskoPosType::MemberNames();
    QTest::newRow("Poravnalno poslovanje") << 1 << TXMLPoravnalnoPoslovanjeType::MemberNames()
                                           << TXMLPostavkePoravnalnoPosType::MemberNames();
    QTest::newRow("Priloga k izkazu poslovnega izida")
        << 2 << TXMLIzkazPIType::MemberNames() << TXMLPostavkeIzkazPIType::MemberNames();
    QTest::newRow("Priloga k poslovnemu poročilu")
        << 3
        << TXMLPoslovnoPorociloType::MemberNames() + TXMLPostavke1DelPoslovnoPorType::MemberNames()
        << TXMLPostavke2DelPoslovnoPorType::MemberNames();
}

// Line members in catalogue order; header members are the catalogue's header fields, in the
// document's own order (the dialog's order differs).
void TstPrilo01::membersAreTheCatalogueFields()
{
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(QStringList, line);
    QCOMPARE(line, names(lineFields(kind)));
    QCOMPARE(sorted(header), sorted(names(headerFields(kind))));
    QCOMPARE(header.mid(0, 2).last(),
             kind < 2 ? QStringLiteral("DatumPorocila") : QStringLiteral("ZacetniDatum"));
    QCOMPARE(TXMLPreklicPorocilaType::MemberNames(),
             (QStringList{"OznakaZavezanca", "ReferencnaStevilkaPorocila", "CancelledFlag"}));
    QCOMPARE(names(lineFields(kPreklic)), QStringList{"ReferencnaStevilkaPorocila"});
}

// Root attributes in the order written, numbers without leading zeros, a kind's items right
// after its header members, Postavke1DelPorocila before the part-two items, Preklici last.
void TstPrilo01::documentShape()
{
    xml::Document document;
    TXMLReportRoot root = GetReportRoot(document);
    root.setMaticnaStevilkaZavezanca(123456);
    root.setCreationDate(QStringLiteral("2009-01-15"));
    root.setCreationTime(QStringLiteral("09:05:07"));
    root.setVersion(QStringLiteral("1.0"));
    TXMLPoravnalnoPoslovanjeType settlement = root.Porocila().PoravnalnoPoslovanje();
    settlement.setDatumPorocila(QStringLiteral("2008-12-31"));
    settlement.setMember(QStringLiteral("OznakaZavezanca"), QStringLiteral("BPDXSI2XXXX"));
    TXMLPostavkePoravnalnoPosType item = settlement.PostavkePorocila().Add();
    item.setDatumskaZastavica(QStringLiteral("T"));
    item.setMember(QStringLiteral("ObveznostiKDD"), QStringLiteral("1.5"));
    // Written twice: one element, the second text, where it was first created.
    item.setDatumskaZastavica(QStringLiteral("P"));
    TXMLPoslovnoPorociloType business = root.Porocila().PoslovnoPorocilo();
    business.setReferencnaStevilkaPorocila(QStringLiteral("PR500001"));
    TXMLPostavke1DelPoslovnoPorType part1 = business.Postavke1DelPorocila();
    part1.setFlag1Del(QStringLiteral("O"));
    part1.setStStrankIzvrsevanje(12);
    TXMLPostavke2DelPoslovnoPorType part2 = business.Postavke2DelPorocila().Add();
    part2.setMember(QStringLiteral("StOBPZ"), quint32(7));
    TXMLPreklicPorocilaType preklic = root.Preklici().Add();
    preklic.setCancelledFlag(QStringLiteral("C"));

    QCOMPARE(QString::fromUtf8(document.toXml()),
             QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<ReportRoot MaticnaStevilkaZavezanca=\"123456\" CreationDate=\"2009-01-15\" "
                 "CreationTime=\"09:05:07\" Version=\"1.0\">\n"
                 "  <Porocila>\n"
                 "    <PoravnalnoPoslovanje>\n"
                 "      <DatumPorocila>2008-12-31</DatumPorocila>\n"
                 "      <OznakaZavezanca>BPDXSI2XXXX</OznakaZavezanca>\n"
                 "      <PostavkePorocila>\n"
                 "        <DatumskaZastavica>P</DatumskaZastavica>\n"
                 "        <ObveznostiKDD>1.5</ObveznostiKDD>\n"
                 "      </PostavkePorocila>\n"
                 "    </PoravnalnoPoslovanje>\n"
                 "    <PoslovnoPorocilo>\n"
                 "      <ReferencnaStevilkaPorocila>PR500001</ReferencnaStevilkaPorocila>\n"
                 "      <Postavke1DelPorocila>\n"
                 "        <Flag1Del>O</Flag1Del>\n"
                 "        <StStrankIzvrsevanje>12</StStrankIzvrsevanje>\n"
                 "      </Postavke1DelPorocila>\n"
                 "      <Postavke2DelPorocila>\n"
                 "        <StOBPZ>7</StOBPZ>\n"
                 "      </Postavke2DelPorocila>\n"
                 "    </PoslovnoPorocilo>\n"
                 "  </Porocila>\n"
                 "  <Preklici>\n"
                 "    <PreklicPorocila>\n"
                 "      <CancelledFlag>C</CancelledFlag>\n"
                 "    </PreklicPorocila>\n"
                 "  </Preklici>\n"
                 "</ReportRoot>\n"));
    QCOMPARE(root.MaticnaStevilkaZavezanca(), 123456u);
    QCOMPARE(part1.StStrankIzvrsevanje(), 12u);
    QCOMPARE(item.DatumskaZastavica(), QStringLiteral("P"));
}

// A kind's list is a collection over the kind's own element: its header members are no items,
// an inserted item goes before the items only, and clearing leaves the header members.
void TstPrilo01::collectionsCountOnlyTheirItems()
{
    xml::Document document;
    TXMLPosredniskoPoslovanjeType brokerage =
        GetReportRoot(document).Porocila().PosredniskoPoslovanje();
    brokerage.setReferencnaStevilkaPorocila(QStringLiteral("PR200001"));
    brokerage.setOznakaZavezanca(QStringLiteral("BPDXSI2XXXX"));
    TXMLPostavkePosredniskoPosTypeList items = brokerage.PostavkePorocila();
    QCOMPARE(items.Count(), 0);
    items.Add().setDatumskaZastavica(QStringLiteral("T"));
    items.Add().setDatumskaZastavica(QStringLiteral("P"));
    items.Insert(0).setDatumskaZastavica(QStringLiteral("X"));
    QCOMPARE(items.Count(), 3);
    QCOMPARE(items[0].DatumskaZastavica(), QStringLiteral("X"));
    QCOMPARE(items[2].DatumskaZastavica(), QStringLiteral("P"));
    QStringList children;
    for (const xml::Element &e : brokerage.element().childElements())
        children << e.name();
    QCOMPARE(children, (QStringList{"ReferencnaStevilkaPorocila", "OznakaZavezanca",
                                    "PostavkePorocila", "PostavkePorocila", "PostavkePorocila"}));
    items.Delete(0);
    QCOMPARE(items[0].DatumskaZastavica(), QStringLiteral("T"));
    QVERIFY_THROWS_EXCEPTION(EListError, items[2]);
    items.Clear();
    QCOMPARE(items.Count(), 0);
    QCOMPARE(brokerage.OznakaZavezanca(), QStringLiteral("BPDXSI2XXXX"));
}

void TstPrilo01::unknownMemberIsRefused()
{
    xml::Document document;
    TXMLPostavkePoravnalnoPosType item =
        GetReportRoot(document).Porocila().PoravnalnoPoslovanje().PostavkePorocila().Add();
    // A member of another kind's line.
    QVERIFY_THROWS_EXCEPTION(
        Exception, item.setMember(QStringLiteral("TerjatveTransKupciFISI"), QStringLiteral("1")));
    QVERIFY(item.element().childElements().isEmpty());
}

QTEST_GUILESS_MAIN(TstPrilo01)
#include "tst_prilo01.moc"
