#pragma once
// Binding classes of the annex document (root ReportRoot, schema PRILO01.xsd): one class per
// element type, with one accessor per attribute or child element, over the binding base that
// the numeric document's classes use too (xml_binding.h). This document keeps its own
// TXMLPrekliciType and TXMLPreklicPorocilaType, alike in names and members to the numeric
// ones but a separate set.
//
// A kind's repeated line items are direct children of the kind's element, after its header
// members (no wrapper element): the kind's list accessor gives a collection over the kind's own
// element for the item tag.
//
// Besides the typed accessors, the classes with text and number members list them in
// declaration order (MemberNames) and write one by its name (setMember): the annex export
// walks those lists, which are also the names of the annex catalogue's fields.

#include "xml/xml_binding.h"

#include <QString>
#include <QStringList>

namespace vardel::annex {

// The document element and the schema file the document names.
inline constexpr char kReportRootName[] = "ReportRoot";
inline constexpr char kAnnexSchemaFile[] = "PRILO01.xsd";

using xml::TXMLCollection;
using xml::TXMLNode;

// Throws when `name` is not among `members`.
void requireMember(const QStringList &members, const QString &name);

// A node whose text and number members can also be written by name. `Derived` lists them in
// MemberNames(); any other name is refused (vardel::Exception), so a misspelt name never
// writes an element the document does not have.
template <class Derived> class TXMLMemberNode : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    void setMember(const QString &name, const QString &value)
    {
        requireMember(Derived::MemberNames(), name);
        setTextMember(name, value);
    }
    void setMember(const QString &name, quint32 value)
    {
        requireMember(Derived::MemberNames(), name);
        setTextMember(name, QString::number(value));
    }
};

// The accessors of one member: Text (string) or UInt (unsigned integer).
#define VARDEL_PRILO01_Text(Name)                                                                  \
    QString Name() const                                                                           \
    {                                                                                              \
        return textMember(#Name);                                                                  \
    }                                                                                              \
    void set##Name(const QString &v)                                                               \
    {                                                                                              \
        setTextMember(#Name, v);                                                                   \
    }
#define VARDEL_PRILO01_UInt(Name)                                                                  \
    quint32 Name() const                                                                           \
    {                                                                                              \
        return uintMember(#Name);                                                                  \
    }                                                                                              \
    void set##Name(quint32 v)                                                                      \
    {                                                                                              \
        setUIntMember(#Name, v);                                                                   \
    }
#define VARDEL_PRILO01_ACCESSORS(Name, Kind) VARDEL_PRILO01_##Kind(Name)

// The members of each class, in declaration order (the order of the children in the
// document). The source file spells MemberNames() from the same lists.
#define VARDEL_PRILO01_REPORT_HEADER(M)                                                            \
    M(ReferencnaStevilkaPorocila, Text)                                                            \
    M(DatumPorocila, Text) M(PodlagaZastavica, Text) M(OznakaZavezanca, Text)
#define VARDEL_PRILO01_PERIOD_HEADER(M)                                                            \
    M(ReferencnaStevilkaPorocila, Text)                                                            \
    M(ZacetniDatum, Text) M(KoncniDatum, Text) M(PodlagaZastavica, Text) M(OznakaZavezanca, Text)
#define VARDEL_PRILO01_POSREDNISKO_LINE(M)                                                         \
    M(DatumskaZastavica, Text)                                                                     \
    M(TerjatveTransPovezaneStranke, Text)                                                          \
    M(TerjatveTransDrugeStranke, Text)                                                             \
    M(TerjatveTransObracunBPD, Text)                                                               \
    M(TerjatveTransKupciFISI, Text)                                                                \
    M(TerjatveTransKupciFIEU, Text)                                                                \
    M(TerjatveTransKupciFITujina, Text)                                                            \
    M(TerjatveTransRacuniDevize, Text)                                                             \
    M(TerjatveRacuniDevizePovezaneStranke, Text)                                                   \
    M(TerjatveRacuniDevizeDrugeStranke, Text)                                                      \
    M(TerjatveRacuniDevizeKupciFI, Text)                                                           \
    M(TerjatveRacuniDevizeTransStranke, Text)                                                      \
    M(DenarnaSredstvaTransEUR, Text)                                                               \
    M(DenarnaSredstvaDevize, Text)                                                                 \
    M(ObveznostiTransPovezaneStranke, Text)                                                        \
    M(ObveznostiTransDrugeStranke, Text)                                                           \
    M(ObveznostiTransObracunBPD, Text)                                                             \
    M(ObveznostiTransDobaviteljiFISI, Text)                                                        \
    M(ObveznostiTransDobaviteljiFIEU, Text)                                                        \
    M(ObveznostiTransDobaviteljiFITujina, Text)                                                    \
    M(ObveznostiTransRacunBPD, Text)                                                               \
    M(ObveznostiTransRacuniDevize, Text)                                                           \
    M(ObveznostiRacuniDevizePovezaneStranke, Text)                                                 \
    M(ObveznostiRacuniDevizeDrugeStranke, Text)                                                    \
    M(ObveznostiRacuniDevizeDobaviteljiFIEU, Text)                                                 \
    M(ObveznostiRacuniDevizeDobaviteljiFITujina, Text)                                             \
    M(ObveznostiRacuniDevizeTransStranke, Text)                                                    \
    M(FIStrankeIzvrsevanje, Text)                                                                  \
    M(FIStrankeGospodarjenje, Text)                                                                \
    M(FIStrankePosredovanje, Text)
#define VARDEL_PRILO01_PORAVNALNO_LINE(M)                                                          \
    M(DatumskaZastavica, Text)                                                                     \
    M(TerjatveTransBPD, Text)                                                                      \
    M(TerjatveTransStranke, Text)                                                                  \
    M(TerjatveKDD, Text)                                                                           \
    M(DenarnaSredstvaBPD, Text)                                                                    \
    M(ObveznostiTransBPD, Text)                                                                    \
    M(ObveznostiTransStranke, Text)                                                                \
    M(ObveznostiKDD, Text)
#define VARDEL_PRILO01_IZKAZPI_LINE(M)                                                             \
    M(DatumskaZastavica, Text)                                                                     \
    M(PrihodkiPosredovanje, Text)                                                                  \
    M(PrihodkiIzvrsevanje, Text)                                                                   \
    M(PrihodkiLastniRacun, Text)                                                                   \
    M(PrihodkiGospodarjenje, Text)                                                                 \
    M(PrihodkiSvetovanje, Text)                                                                    \
    M(PrihodkiProdajaObvOdkupa, Text)                                                              \
    M(PrihodkoProdajaBrezObvOdkupa, Text)                                                          \
    M(PrihodkiUpravljanjeMTF, Text)                                                                \
    M(PrihodkiPomozneStoritve, Text)                                                               \
    M(PrihodkiVzajemneStoritve, Text)                                                              \
    M(PrihodkiDodatneStoritve, Text)                                                               \
    M(PrihodkiRezervacije, Text)                                                                   \
    M(OdhodkiKDD, Text)                                                                            \
    M(OdhodkiBorza, Text)                                                                          \
    M(OdhodkiPP, Text)                                                                             \
    M(OdhodkiRezervacije, Text)
#define VARDEL_PRILO01_POSLOVNO_PART1(M)                                                           \
    M(Flag1Del, Text)                                                                              \
    M(StStrankIzvrsevanje, UInt) M(StStrankGospodarjenje, UInt) M(StStrankPosredovanje, UInt)
#define VARDEL_PRILO01_POSLOVNO_LINE(M)                                                            \
    M(DatumskaZastavica, Text)                                                                     \
    M(StStrankPogodbaIzvrsevanje, UInt)                                                            \
    M(StStrankPogodbaGospodarjenje, UInt)                                                          \
    M(StStrankPogodbaPosredovanje, UInt)                                                           \
    M(StStrankPogodbaEnotnaVse, UInt)                                                              \
    M(StPodruznicBPD, UInt)                                                                        \
    M(StOBPZ, UInt)                                                                                \
    M(StZaposlenihNedolocenCas, UInt)                                                              \
    M(StZaposlenihDolocenCas, UInt)                                                                \
    M(VisinaKapitalaEUR, Text)
#define VARDEL_PRILO01_PREKLIC(M)                                                                  \
    M(OznakaZavezanca, Text) M(ReferencnaStevilkaPorocila, Text) M(CancelledFlag, Text)

// A line item or a fixed-children element whose members are all text or numbers.
#define VARDEL_PRILO01_MEMBER_CLASS(Class, MEMBERS)                                                \
    class Class : public TXMLMemberNode<Class>                                                     \
    {                                                                                              \
    public:                                                                                        \
        using TXMLMemberNode::TXMLMemberNode;                                                      \
        MEMBERS(VARDEL_PRILO01_ACCESSORS)                                                          \
        static const QStringList &MemberNames();                                                   \
    };

// A collection over a kind's own element: its items are the children with `tag`.
#define VARDEL_PRILO01_LIST_CLASS(Class, Item, tag)                                                \
    class Class : public TXMLCollection<Item>                                                      \
    {                                                                                              \
    public:                                                                                        \
        explicit Class(xml::Element kindElement) : TXMLCollection(kindElement, tag) {}             \
    };

// PostavkePorocila inside PosredniskoPoslovanje, PoravnalnoPoslovanje and IzkazPI.
VARDEL_PRILO01_MEMBER_CLASS(TXMLPostavkePosredniskoPosType, VARDEL_PRILO01_POSREDNISKO_LINE)
VARDEL_PRILO01_MEMBER_CLASS(TXMLPostavkePoravnalnoPosType, VARDEL_PRILO01_PORAVNALNO_LINE)
VARDEL_PRILO01_MEMBER_CLASS(TXMLPostavkeIzkazPIType, VARDEL_PRILO01_IZKAZPI_LINE)
// Postavke1DelPorocila and Postavke2DelPorocila inside PoslovnoPorocilo.
VARDEL_PRILO01_MEMBER_CLASS(TXMLPostavke1DelPoslovnoPorType, VARDEL_PRILO01_POSLOVNO_PART1)
VARDEL_PRILO01_MEMBER_CLASS(TXMLPostavke2DelPoslovnoPorType, VARDEL_PRILO01_POSLOVNO_LINE)
// PreklicPorocila: one cancelled report.
VARDEL_PRILO01_MEMBER_CLASS(TXMLPreklicPorocilaType, VARDEL_PRILO01_PREKLIC)

VARDEL_PRILO01_LIST_CLASS(TXMLPostavkePosredniskoPosTypeList, TXMLPostavkePosredniskoPosType,
                          "PostavkePorocila")
VARDEL_PRILO01_LIST_CLASS(TXMLPostavkePoravnalnoPosTypeList, TXMLPostavkePoravnalnoPosType,
                          "PostavkePorocila")
VARDEL_PRILO01_LIST_CLASS(TXMLPostavkeIzkazPITypeList, TXMLPostavkeIzkazPIType, "PostavkePorocila")
VARDEL_PRILO01_LIST_CLASS(TXMLPostavke2DelPoslovnoPorTypeList, TXMLPostavke2DelPoslovnoPorType,
                          "Postavke2DelPorocila")

// PosredniskoPoslovanje: brokerage, kind "Posredniško poslovanje".
class TXMLPosredniskoPoslovanjeType : public TXMLMemberNode<TXMLPosredniskoPoslovanjeType>
{
public:
    using TXMLMemberNode::TXMLMemberNode;
    VARDEL_PRILO01_REPORT_HEADER(VARDEL_PRILO01_ACCESSORS)
    TXMLPostavkePosredniskoPosTypeList PostavkePorocila() const
    {
        return TXMLPostavkePosredniskoPosTypeList(element());
    }
    static const QStringList &MemberNames();
};

// PoravnalnoPoslovanje: settlement, kind "Poravnalno poslovanje".
class TXMLPoravnalnoPoslovanjeType : public TXMLMemberNode<TXMLPoravnalnoPoslovanjeType>
{
public:
    using TXMLMemberNode::TXMLMemberNode;
    VARDEL_PRILO01_REPORT_HEADER(VARDEL_PRILO01_ACCESSORS)
    TXMLPostavkePoravnalnoPosTypeList PostavkePorocila() const
    {
        return TXMLPostavkePoravnalnoPosTypeList(element());
    }
    static const QStringList &MemberNames();
};

// IzkazPI: kind "Priloga k izkazu poslovnega izida".
class TXMLIzkazPIType : public TXMLMemberNode<TXMLIzkazPIType>
{
public:
    using TXMLMemberNode::TXMLMemberNode;
    VARDEL_PRILO01_PERIOD_HEADER(VARDEL_PRILO01_ACCESSORS)
    TXMLPostavkeIzkazPITypeList PostavkePorocila() const
    {
        return TXMLPostavkeIzkazPITypeList(element());
    }
    static const QStringList &MemberNames();
};

// PoslovnoPorocilo: kind "Priloga k poslovnemu poročilu".
class TXMLPoslovnoPorociloType : public TXMLMemberNode<TXMLPoslovnoPorociloType>
{
public:
    using TXMLMemberNode::TXMLMemberNode;
    VARDEL_PRILO01_PERIOD_HEADER(VARDEL_PRILO01_ACCESSORS)
    TXMLPostavke1DelPoslovnoPorType Postavke1DelPorocila() const
    {
        return elementMember<TXMLPostavke1DelPoslovnoPorType>("Postavke1DelPorocila");
    }
    TXMLPostavke2DelPoslovnoPorTypeList Postavke2DelPorocila() const
    {
        return TXMLPostavke2DelPoslovnoPorTypeList(element());
    }
    static const QStringList &MemberNames();
};

// Porocila: the reports of the kinds 0 to 3, each present when the annex has it.
class TXMLPorocilaType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    TXMLPosredniskoPoslovanjeType PosredniskoPoslovanje() const
    {
        return elementMember<TXMLPosredniskoPoslovanjeType>("PosredniskoPoslovanje");
    }
    TXMLPoravnalnoPoslovanjeType PoravnalnoPoslovanje() const
    {
        return elementMember<TXMLPoravnalnoPoslovanjeType>("PoravnalnoPoslovanje");
    }
    TXMLIzkazPIType IzkazPI() const { return elementMember<TXMLIzkazPIType>("IzkazPI"); }
    TXMLPoslovnoPorociloType PoslovnoPorocilo() const
    {
        return elementMember<TXMLPoslovnoPorociloType>("PoslovnoPorocilo");
    }
};

// Preklici: items PreklicPorocila (the cancellations, kind "Preklic").
class TXMLPrekliciType : public TXMLCollection<TXMLPreklicPorocilaType>
{
public:
    explicit TXMLPrekliciType(xml::Element e) : TXMLCollection(e, "PreklicPorocila") {}
};

// ReportRoot: the document element.
class TXMLReportRoot : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString Version() const { return attributeMember("Version"); }
    void setVersion(const QString &v) { setAttributeMember("Version", v); }
    QString CreationDate() const { return attributeMember("CreationDate"); }
    void setCreationDate(const QString &v) { setAttributeMember("CreationDate", v); }
    QString CreationTime() const { return attributeMember("CreationTime"); }
    void setCreationTime(const QString &v) { setAttributeMember("CreationTime", v); }
    quint32 MaticnaStevilkaZavezanca() const { return uintAttribute("MaticnaStevilkaZavezanca"); }
    void setMaticnaStevilkaZavezanca(quint32 v) { setUIntAttribute("MaticnaStevilkaZavezanca", v); }
    TXMLPorocilaType Porocila() const { return elementMember<TXMLPorocilaType>("Porocila"); }
    TXMLPrekliciType Preklici() const { return elementMember<TXMLPrekliciType>("Preklici"); }
};

#undef VARDEL_PRILO01_MEMBER_CLASS
#undef VARDEL_PRILO01_LIST_CLASS
#undef VARDEL_PRILO01_ACCESSORS
#undef VARDEL_PRILO01_Text
#undef VARDEL_PRILO01_UInt

// Binds the document element ReportRoot (created when the document has no root yet).
TXMLReportRoot GetReportRoot(xml::Document &document);

} // namespace vardel::annex
