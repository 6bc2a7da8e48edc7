#pragma once
// The settings the program reads once at start from "VARDEL_BPD.ini" beside the executable,
// and the one write-back: the signing user and pass phrase the signature dialog remembers.
//
// Folder values ([Splošno] SIGPath and XMLPath) were written for Windows. On Linux they map so:
// - '/' separates folders; every backslash in the value is read as a separator and becomes '/'.
// - A value beginning with '/' is an absolute path. A network path "\\server\share\..." and a
//   drive path "C:\..." are taken as absolute too (no executable folder in front), with their
//   backslashes turned into '/': "//server/share/...", "C:/...".
// - Any other value is relative to the executable's folder; one leading backslash is removed
//   first ("\sig" is "sig").
// - The setting keeps the normalised value (without the executable's folder) ending in exactly
//   one '/'; an empty value stays empty.
// - The executable's folder + the value without its final '/' is tested; a missing folder is
//   created, one level only (its parent must exist). An empty value tests the executable's
//   folder itself.

#include <QString>
#include <functional>

namespace vardel {

struct Settings
{
    QString gnupgPath;  // [GnuPG] Path, as it stands
    QString user;       // [GnuPG] User, as it stands
    QString passPhrase; // [GnuPG] PassPhrase, decoded from its hexadecimal form
    QString atvpUser;   // [Splošno] ATVP_Uporabnik, trimmed
    QString sigPath;    // [Splošno] SIGPath, trimmed, normalised folder ("" or ending in '/')
    QString xmlPath;    // [Splošno] XMLPath, trimmed, normalised folder ("" or ending in '/')
};

// Receives one message text for the user (the window shows it in the matching box).
using MessageSink = std::function<void(const QString &)>;

// "VARDEL_BPD.ini" in `executableFolder`.
QString settingsFilePath(const QString &executableFolder);

// A folder value after normalisation: what the setting keeps and which folder is tested and,
// when missing, created.
struct FolderSetting
{
    QString value;
    QString folder;
};
FolderSetting normaliseFolder(const QString &trimmedValue, const QString &executableFolder);

// Trims blanks and control characters (every character up to U+0020) at both ends.
QString trimControls(const QString &text);

// Reads the configuration as the main window does when it is created:
// - no file: `information` gets "Manjka .ini datoteka!" and every setting is empty;
// - a pass phrase that is not hexadecimal: `error` gets the conversion error, the pass phrase
//   stays empty and the remaining settings are still read;
// - a folder that cannot be created: `information` gets "Ni možno kreirati direktorij "<folder>""
//   and the setting keeps its value;
// - a file that cannot be read at all: `error` gets the reason and every setting is empty.
// `executableFolder` is the folder of the running program (with or without a final '/').
Settings loadSettings(const QString &executableFolder, const MessageSink &information,
                      const MessageSink &error);

// The signature dialog's write-back to [GnuPG]: PassPhrase := Kodiraj(passPhrase) and
// User := user (empty strings when the user chose not to remember them), in one atomic
// replacement of the file; a file that holds a pass phrase is readable by its owner alone. Throws
// vardel::Exception when the pass phrase holds a character without a Windows-1250 code or the file
// cannot be written; the file is then unchanged.
void rememberSigner(const QString &executableFolder, const QString &user,
                    const QString &passPhrase);

} // namespace vardel
