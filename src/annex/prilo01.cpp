/*
 * Spells out the member-name lists that setMember checks against and binds the annex document's
 * root element. Each MemberNames() is built from the same per-class member lists the header uses
 * for its accessors, so a name is accepted exactly when that class has a text or number member of
 * that name, in the same order.
 */
#include "annex/prilo01.h"

#include "common/errors.h"

namespace vardel::annex {

// The match is case-sensitive (QStringList::contains defaults to Qt::CaseSensitive), so
// "datumporocila" is refused even though "DatumPorocila" is a member.
void requireMember(const QStringList &members, const QString &name)
{
    if (!members.contains(name))
        throw Exception(
            QStringLiteral("Napaka! Element '%1' ni podatek tega dela dokumenta XML.").arg(name));
}

// Turns each M(Name, Kind) entry into the name as a string followed by a comma and drops the kind;
// the trailing comma is allowed inside the braced list.
#define VARDEL_PRILO01_NAME(Name, Kind) QStringLiteral(#Name),
// The list is a function-local static, built once on first call and returned by reference for the
// rest of the program.
#define VARDEL_PRILO01_MEMBER_NAMES(Class, MEMBERS)                                                \
    const QStringList &Class::MemberNames()                                                        \
    {                                                                                              \
        static const QStringList names = {MEMBERS(VARDEL_PRILO01_NAME)};                           \
        return names;                                                                              \
    }

// Two pairs of classes share a header list, so their MemberNames() hold the same names.
VARDEL_PRILO01_MEMBER_NAMES(TXMLPostavkePosredniskoPosType, VARDEL_PRILO01_POSREDNISKO_LINE)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPostavkePoravnalnoPosType, VARDEL_PRILO01_PORAVNALNO_LINE)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPostavkeIzkazPIType, VARDEL_PRILO01_IZKAZPI_LINE)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPostavke1DelPoslovnoPorType, VARDEL_PRILO01_POSLOVNO_PART1)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPostavke2DelPoslovnoPorType, VARDEL_PRILO01_POSLOVNO_LINE)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPreklicPorocilaType, VARDEL_PRILO01_PREKLIC)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPosredniskoPoslovanjeType, VARDEL_PRILO01_REPORT_HEADER)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPoravnalnoPoslovanjeType, VARDEL_PRILO01_REPORT_HEADER)
VARDEL_PRILO01_MEMBER_NAMES(TXMLIzkazPIType, VARDEL_PRILO01_PERIOD_HEADER)
VARDEL_PRILO01_MEMBER_NAMES(TXMLPoslovnoPorociloType, VARDEL_PRILO01_PERIOD_HEADER)

#undef VARDEL_PRILO01_MEMBER_NAMES
#undef VARDEL_PRILO01_NAME

TXMLReportRoot GetReportRoot(xml::Document &document)
{
    return TXMLReportRoot(document.bindRoot(QLatin1String(kReportRootName)));
}

} // namespace vardel::annex
