/*
 * Typed handles over the numeric report document: each getter and setter reaches its member by the
 * element or attribute name written here, through the base's helpers, so these literals must match
 * the schema's names exactly. Navigation starts at the root handle from GetNRSRoot and runs
 * through one branch (CA, Izpostavljenost, Likvidnost, Nalozbe) or Preklici down to collections of
 * cell items, each holding a row, a column and one value. Shared members sit in bases:
 * TXMLPostavkaInfo for every cell, TXMLPorociloBase for both sub-report kinds and TXMLBranchBase
 * for the four branch headers. As a result, one piece of cell-writing code serves every list. The
 * collection classes differ only in the item element name they give TXMLCollection.
 */
#pragma once
// Binding classes of the numeric report document (root NRSRoot): one class per element type,
// with one accessor per attribute or child element, over the binding base of xml_binding.h
// (handles on the elements of an xml::Document).

#include "xml/xml_binding.h"

#include <QString>

namespace vardel::nrs {

// The document element and the schema file the document names.
inline constexpr char kNRSRootName[] = "NRSRoot";
inline constexpr char kNRSSchemaFile[] = "VARDEL2.xsd";

using xml::TXMLCollection;
using xml::TXMLNode;
using xml::TXMLNodeCollection;

// VrednostPostavke: the value of one cell, exactly one of its members is written.
class TXMLVrednostPostavkeType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // All three value members take strings, so numbers and dates are formatted by the caller
    // before they reach these setters.
    QString StevilcnaVrednost() const { return textMember("StevilcnaVrednost"); }
    void setStevilcnaVrednost(const QString &v) { setTextMember("StevilcnaVrednost", v); }
    QString TekstnaVrednost() const { return textMember("TekstnaVrednost"); }
    void setTekstnaVrednost(const QString &v) { setTextMember("TekstnaVrednost", v); }
    QString DatumVrednost() const { return textMember("DatumVrednost"); }
    void setDatumVrednost(const QString &v) { setTextMember("DatumVrednost", v); }
};

// The members of one cell, shared by the cell items of every list.
class TXMLPostavkaInfo : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // Row and column are unsigned 32-bit numbers, so a wider or signed count must be range-checked
    // before it is narrowed to quint32.
    quint32 VrsticaPostavke() const { return uintMember("VrsticaPostavke"); }
    void setVrsticaPostavke(quint32 v) { setUIntMember("VrsticaPostavke", v); }
    quint32 StolpecPostavke() const { return uintMember("StolpecPostavke"); }
    void setStolpecPostavke(quint32 v) { setUIntMember("StolpecPostavke", v); }
    // The value is written through this child handle, not through the cell itself.
    TXMLVrednostPostavkeType VrednostPostavke() const
    {
        return elementMember<TXMLVrednostPostavkeType>("VrednostPostavke");
    }
};

// CAPostavkaInfo.
class TXMLCAPostavkaInfoType : public TXMLPostavkaInfo
{
public:
    using TXMLPostavkaInfo::TXMLPostavkaInfo;
};

// PodrobnostiPostavkaInfo, IzpPostavkaInfo, LikvPostavkaInfo, NALPostavkaInfo.
class TXMLPodrobnostiPostavkaInfoType : public TXMLPostavkaInfo
{
public:
    using TXMLPostavkaInfo::TXMLPostavkaInfo;
};

// CAPostavke: items CAPostavkaInfo.
class TXMLCAPostavkeType : public TXMLCollection<TXMLCAPostavkaInfoType>
{
public:
    // The second argument names the item elements of this list; the item class alone does not fix
    // the element name.
    explicit TXMLCAPostavkeType(xml::Element e) : TXMLCollection(e, "CAPostavkaInfo") {}
};

// PorociloPostavke (in both kinds of Porocilo): items PodrobnostiPostavkaInfo.
class TXMLPorociloPostavkeType : public TXMLCollection<TXMLPodrobnostiPostavkaInfoType>
{
public:
    // Both kinds of sub-report reach this list through TXMLPorociloBase::PorociloPostavke, so
    // sub-report cells are always named PodrobnostiPostavkaInfo, whichever branch holds them.
    explicit TXMLPorociloPostavkeType(xml::Element e) : TXMLCollection(e, "PodrobnostiPostavkaInfo")
    {
    }
};

// IzpPostavke: items IzpPostavkaInfo.
class TXMLIzpPostavkeType : public TXMLCollection<TXMLPodrobnostiPostavkaInfoType>
{
public:
    // Same item class as the sub-report cells; only the element name IzpPostavkaInfo sets this
    // list apart.
    explicit TXMLIzpPostavkeType(xml::Element e) : TXMLCollection(e, "IzpPostavkaInfo") {}
};

// LikvPostavke: items LikvPostavkaInfo.
class TXMLLikvPostavkeType : public TXMLCollection<TXMLPodrobnostiPostavkaInfoType>
{
public:
    // Items are named LikvPostavkaInfo but share the cell members of every other list.
    explicit TXMLLikvPostavkeType(xml::Element e) : TXMLCollection(e, "LikvPostavkaInfo") {}
};

// NALPostavke: items NALPostavkaInfo.
class TXMLNALPostavkeType : public TXMLCollection<TXMLPodrobnostiPostavkaInfoType>
{
public:
    // Items are named NALPostavkaInfo, with the same row, column and value members.
    explicit TXMLNALPostavkeType(xml::Element e) : TXMLCollection(e, "NALPostavkaInfo") {}
};

// DodatniParametri: optional parameters of a capital adequacy sub-report.
class TXMLDodatniParametriType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // The two exposure categories (IRB here, SA below) are unsigned numbers; every other parameter
    // is text.
    quint32 IRBKategorijaIzpostavljenosti() const
    {
        return uintMember("IRBKategorijaIzpostavljenosti");
    }
    void setIRBKategorijaIzpostavljenosti(quint32 v)
    {
        setUIntMember("IRBKategorijaIzpostavljenosti", v);
    }
    QString LastneOceneLGDCF() const { return textMember("LastneOceneLGDCF"); }
    void setLastneOceneLGDCF(const QString &v) { setTextMember("LastneOceneLGDCF", v); }
    QString VrstaListinjenja() const { return textMember("VrstaListinjenja"); }
    void setVrstaListinjenja(const QString &v) { setTextMember("VrstaListinjenja", v); }
    // Text, like Trg and Blago, so the caller decides the form of the code.
    QString Valuta() const { return textMember("Valuta"); }
    void setValuta(const QString &v) { setTextMember("Valuta", v); }
    QString Trg() const { return textMember("Trg"); }
    void setTrg(const QString &v) { setTextMember("Trg", v); }
    QString Blago() const { return textMember("Blago"); }
    void setBlago(const QString &v) { setTextMember("Blago", v); }
    quint32 SAKategorijaIzpostavljenosti() const
    {
        return uintMember("SAKategorijaIzpostavljenosti");
    }
    void setSAKategorijaIzpostavljenosti(quint32 v)
    {
        setUIntMember("SAKategorijaIzpostavljenosti", v);
    }
    // The last parameter; like the other text parameters, it is written as a string the caller
    // prepares.
    QString ECAI() const { return textMember("ECAI"); }
    void setECAI(const QString &v) { setTextMember("ECAI", v); }
};

// The members both kinds of Porocilo (sub-report) have.
class TXMLPorociloBase : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString TipPorocila() const { return textMember("TipPorocila"); }
    void setTipPorocila(const QString &v) { setTextMember("TipPorocila", v); }
    // Inside a sub-report the reference number is an unsigned number, whereas the branch headers
    // and PreklicPorocila keep theirs as text. A value such as "CAP00042" therefore fits only
    // those text members.
    quint32 ReferencnaStevilkaPorocila() const { return uintMember("ReferencnaStevilkaPorocila"); }
    void setReferencnaStevilkaPorocila(quint32 v)
    {
        setUIntMember("ReferencnaStevilkaPorocila", v);
    }
    // Both sub-report kinds share this accessor, so code that fills sub-report cells can take a
    // TXMLPorociloBase whatever the branch.
    TXMLPorociloPostavkeType PorociloPostavke() const
    {
        return elementMember<TXMLPorociloPostavkeType>("PorociloPostavke");
    }
};

// Porocilo inside CAPodrobnosti.
class TXMLPorociloType : public TXMLPorociloBase
{
public:
    using TXMLPorociloBase::TXMLPorociloBase;
    // Only the capital adequacy sub-report has this child; the exposure sub-report class derives
    // from the same base without it.
    TXMLDodatniParametriType DodatniParametri() const
    {
        return elementMember<TXMLDodatniParametriType>("DodatniParametri");
    }
};

// Porocilo inside IzpPodrobnosti (no DodatniParametri).
class TXMLIzpPorociloType : public TXMLPorociloBase
{
public:
    using TXMLPorociloBase::TXMLPorociloBase;
};

// CAPodrobnosti: items Porocilo.
class TXMLCAPodrobnostiType : public TXMLCollection<TXMLPorociloType>
{
public:
    // The items are named Porocilo, as in IzpPodrobnosti, but bind to TXMLPorociloType, which
    // gives access to DodatniParametri.
    explicit TXMLCAPodrobnostiType(xml::Element e) : TXMLCollection(e, "Porocilo") {}
};

// IzpPodrobnosti: items Porocilo.
class TXMLIzpPodrobnostiType : public TXMLCollection<TXMLIzpPorociloType>
{
public:
    // The element name matches CAPodrobnosti; the item class TXMLIzpPorociloType leaves out
    // DodatniParametri.
    explicit TXMLIzpPodrobnostiType(xml::Element e) : TXMLCollection(e, "Porocilo") {}
};

// The header members every report branch (CA, Izpostavljenost, Likvidnost, Nalozbe) has.
class TXMLBranchBase : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString OznakaZavezanca() const { return textMember("OznakaZavezanca"); }
    void setOznakaZavezanca(const QString &v) { setTextMember("OznakaZavezanca", v); }
    // The date is a text member, so its format is chosen by whoever calls the setter.
    QString DatumPorocila() const { return textMember("DatumPorocila"); }
    void setDatumPorocila(const QString &v) { setTextMember("DatumPorocila", v); }
    QString ObdobjePorocila() const { return textMember("ObdobjePorocila"); }
    void setObdobjePorocila(const QString &v) { setTextMember("ObdobjePorocila", v); }
};

// CA: capital adequacy.
class TXMLCAType : public TXMLBranchBase
{
public:
    using TXMLBranchBase::TXMLBranchBase;
    // Each branch has its own prefixed reference and form member names, so these setters cannot be
    // shared through TXMLBranchBase.
    QString CAReferencnaStevilkaPorocila() const
    {
        return textMember("CAReferencnaStevilkaPorocila");
    }
    void setCAReferencnaStevilkaPorocila(const QString &v)
    {
        setTextMember("CAReferencnaStevilkaPorocila", v);
    }
    // Only CA and Izpostavljenost have a form member.
    QString CAOblikaPorocila() const { return textMember("CAOblikaPorocila"); }
    void setCAOblikaPorocila(const QString &v) { setTextMember("CAOblikaPorocila", v); }
    // CA holds both the header report's cells and, below, the sub-reports with their own cells.
    TXMLCAPostavkeType CAPostavke() const
    {
        return elementMember<TXMLCAPostavkeType>("CAPostavke");
    }
    TXMLCAPodrobnostiType CAPodrobnosti() const
    {
        return elementMember<TXMLCAPodrobnostiType>("CAPodrobnosti");
    }
};

// Izpostavljenost: exposures.
class TXMLIzpType : public TXMLBranchBase
{
public:
    using TXMLBranchBase::TXMLBranchBase;
    // The exposure branch mirrors CA: an Izp-prefixed reference and form, a cell list and a
    // sub-report list.
    QString IzpReferencnaStevilkaPorocila() const
    {
        return textMember("IzpReferencnaStevilkaPorocila");
    }
    void setIzpReferencnaStevilkaPorocila(const QString &v)
    {
        setTextMember("IzpReferencnaStevilkaPorocila", v);
    }
    QString IzpOblikaPorocila() const { return textMember("IzpOblikaPorocila"); }
    void setIzpOblikaPorocila(const QString &v) { setTextMember("IzpOblikaPorocila", v); }
    TXMLIzpPostavkeType IzpPostavke() const
    {
        return elementMember<TXMLIzpPostavkeType>("IzpPostavke");
    }
    // The sub-reports here bind as TXMLIzpPorociloType, which has no additional parameters.
    TXMLIzpPodrobnostiType IzpPodrobnosti() const
    {
        return elementMember<TXMLIzpPodrobnostiType>("IzpPodrobnosti");
    }
};

// Likvidnost: liquidity.
class TXMLLikvType : public TXMLBranchBase
{
public:
    using TXMLBranchBase::TXMLBranchBase;
    // The liquidity branch has no form member and no sub-reports: just its reference and one cell
    // list.
    QString LikvReferencnaStevilkaPorocila() const
    {
        return textMember("LikvReferencnaStevilkaPorocila");
    }
    void setLikvReferencnaStevilkaPorocila(const QString &v)
    {
        setTextMember("LikvReferencnaStevilkaPorocila", v);
    }
    TXMLLikvPostavkeType LikvPostavke() const
    {
        return elementMember<TXMLLikvPostavkeType>("LikvPostavke");
    }
};

// Nalozbe: investments.
class TXMLNALType : public TXMLBranchBase
{
public:
    using TXMLBranchBase::TXMLBranchBase;
    // Like Likvidnost, the investments branch carries only a reference and one cell list.
    QString NALReferencnaStevilkaPorocila() const
    {
        return textMember("NALReferencnaStevilkaPorocila");
    }
    void setNALReferencnaStevilkaPorocila(const QString &v)
    {
        setTextMember("NALReferencnaStevilkaPorocila", v);
    }
    TXMLNALPostavkeType NALPostavke() const
    {
        return elementMember<TXMLNALPostavkeType>("NALPostavke");
    }
};

// PreklicPorocila: one cancelled report (its reference number is text here).
class TXMLPreklicPorocilaType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // The entity mark appears here as well, but this class does not derive from TXMLBranchBase, so
    // a cancellation has no report date or period.
    QString OznakaZavezanca() const { return textMember("OznakaZavezanca"); }
    void setOznakaZavezanca(const QString &v) { setTextMember("OznakaZavezanca", v); }
    QString ReferencnaStevilkaPorocila() const { return textMember("ReferencnaStevilkaPorocila"); }
    void setReferencnaStevilkaPorocila(const QString &v)
    {
        setTextMember("ReferencnaStevilkaPorocila", v);
    }
    // The flag is text; its allowed values come from the schema, not from this class.
    QString CancelledFlag() const { return textMember("CancelledFlag"); }
    void setCancelledFlag(const QString &v) { setTextMember("CancelledFlag", v); }
};

// Preklici: items PreklicPorocila.
class TXMLPrekliciType : public TXMLCollection<TXMLPreklicPorocilaType>
{
public:
    // Each item describes one cancelled report; several cancellations share one Preklici list.
    explicit TXMLPrekliciType(xml::Element e) : TXMLCollection(e, "PreklicPorocila") {}
};

// NRSRoot: the document element.
class TXMLNRSRoot : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // Version, CreationDate and CreationTime are attributes of the root, not child elements, and
    // go through the attribute helpers.
    QString Version() const { return attributeMember("Version"); }
    void setVersion(const QString &v) { setAttributeMember("Version", v); }
    QString CreationDate() const { return attributeMember("CreationDate"); }
    void setCreationDate(const QString &v) { setAttributeMember("CreationDate", v); }
    QString CreationTime() const { return attributeMember("CreationTime"); }
    void setCreationTime(const QString &v) { setAttributeMember("CreationTime", v); }
    // The registration number is an unsigned 32-bit attribute, so a value outside quint32 cannot
    // be stored here.
    quint32 MaticnaStevilkaZavezanca() const { return uintAttribute("MaticnaStevilkaZavezanca"); }
    void setMaticnaStevilkaZavezanca(quint32 v) { setUIntAttribute("MaticnaStevilkaZavezanca", v); }
    // Each branch accessor returns a handle typed for that branch, which exposes only that
    // branch's members.
    TXMLCAType CA() const { return elementMember<TXMLCAType>("CA"); }
    TXMLIzpType Izpostavljenost() const { return elementMember<TXMLIzpType>("Izpostavljenost"); }
    TXMLLikvType Likvidnost() const { return elementMember<TXMLLikvType>("Likvidnost"); }
    TXMLNALType Nalozbe() const { return elementMember<TXMLNALType>("Nalozbe"); }
    TXMLPrekliciType Preklici() const { return elementMember<TXMLPrekliciType>("Preklici"); }
};

// Binds the document element NRSRoot (created when the document has no root yet).
TXMLNRSRoot GetNRSRoot(xml::Document &document);

} // namespace vardel::nrs
