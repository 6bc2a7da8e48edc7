#include "widgets/version_agent.h"

namespace vardel {

TVersionAgent::TVersionAgent()
    // "+ 0": a version component the project leaves out is defined empty and counts as 0.
    : Major(quint16(VARDEL_VERSION_MAJOR + 0)), Minor(quint16(VARDEL_VERSION_MINOR + 0)),
      Release(quint16(VARDEL_VERSION_PATCH + 0)), Build(quint16(VARDEL_VERSION_TWEAK + 0))
{
    CompanyName = QStringLiteral("Vardel");
    FileDescription = QStringLiteral("Vardel – regulatorna poročila BPD");
    FileVersion = QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
    InternalName = QStringLiteral("vardel");
    LegalCopyright = QStringLiteral("© Vardel");
    OriginalFilename = QStringLiteral("vardel");
    ProductName = QStringLiteral("Vardel");
    ProductVersion = QStringLiteral(VARDEL_VERSION_STRING);
}

} // namespace vardel
