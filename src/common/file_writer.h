#pragma once
// Files the program hands on (exports, the configuration file) are written whole or not at
// all: the bytes go into a temporary file beside the target, reach the disk, and only then take
// the target's name. A failure names its cause in words a clerk can act on.

#include <QByteArray>
#include <QString>

namespace vardel {

enum class ExistingFile
{
    Replace, // an existing file of that name is replaced in one step
    Keep     // an existing file of that name is left as it is and nothing is written
};

// Writes `data` to `path` atomically and durably (the file and its folder entry are synced).
// With ExistingFile::Keep, returns false, writing nothing, when `path` already exists, also
// when another process creates it at the same moment. Throws vardel::Exception
// "Datoteke '<path>' ni mogoče zapisati: <cause>" on any failure; no temporary file is left.
bool writeFileAtomically(const QString &path, const QByteArray &data,
                         ExistingFile existing = ExistingFile::Replace);

// The cause of a failed file operation in Slovenian, followed by the system's own text in
// brackets, e.g. "na disku ni več prostora (No space left on device)".
QString fileErrorText(int errorNumber);

} // namespace vardel
