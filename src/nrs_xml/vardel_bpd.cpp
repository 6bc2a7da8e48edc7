/*
 * Gives callers the typed NRSRoot handle through the document's root binding.
 */
#include "nrs_xml/vardel_bpd.h"

namespace vardel::nrs {

TXMLNRSRoot GetNRSRoot(xml::Document &document)
{
    return TXMLNRSRoot(document.bindRoot(QLatin1String(kNRSRootName)));
}

} // namespace vardel::nrs
