#pragma once
// The program's version information. A Linux executable carries no version block, so the
// texts and numbers are the ones fixed when the program was built (the project version).

#include <QString>
#include <QtGlobal>

namespace vardel {

class TVersionAgent
{
public:
    // Fills every field; nothing can fail.
    TVersionAgent();

    QString CompanyName;
    QString FileDescription;
    QString FileVersion; // "major.minor.release.build", e.g. "1.0.0.0": the window caption's
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;

    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;
};

} // namespace vardel
