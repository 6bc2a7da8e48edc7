#pragma once
// The program folder: where "VARDEL_BPD.ini" lies, the exports are written and the signed files
// are found. Every program of the package (vardel, vardel-admin) decides it by the same rules,
// in this order:
// 1. the executable's own folder when it holds "VARDEL_BPD.ini" (a portable copy: everything
//    beside the program);
// 2. the folder named by the environment variable VARDEL_HOME (a relative name is taken from
//    the working directory);
// 3. "Vardel" in the user's data folder (~/.local/share/Vardel, or $XDG_DATA_HOME/Vardel).
// A folder of rule 2 or 3 is prepared at first use: created when missing, given a default
// "VARDEL_BPD.ini" when it has none, and the signature and archive folders that INI names are
// created in it. An INI that is there already is never touched.
//
// Schemas are looked up in the program folder first (a site can drop the supervisor's own files
// there), then in the share folder installed with the package, "../share/vardel/schemas" from
// the executable (/usr/share/vardel/schemas for /usr/bin).

#include <QString>
#include <QStringList>

namespace vardel {

struct ProgramFolder
{
    enum class Rule
    {
        Portable,    // the executable's folder holds the INI
        Environment, // VARDEL_HOME
        UserData     // ~/.local/share/Vardel
    };
    QString path; // absolute, without a final '/'
    Rule rule = Rule::Portable;
};

// What the rules look at; the running program's values come from `currentFolderInputs()`.
struct ProgramFolderInputs
{
    QString executableFolder;
    QString vardelHome;     // the value of VARDEL_HOME, empty when unset
    QString userDataFolder; // the user's data folder (~/.local/share)
};
ProgramFolderInputs currentFolderInputs();

// Applies the rules; looks at the file system, changes nothing.
ProgramFolder locateProgramFolder(const ProgramFolderInputs &inputs);

// Creates a folder of rule 2 or 3 with its default INI and folders, when missing. Throws
// vardel::Exception (Slovenian text naming the folder) when the folder or the INI cannot be
// made; a half-written INI is never left behind.
void prepareProgramFolder(const ProgramFolder &folder);

// The running program's folder, prepared: locateProgramFolder(currentFolderInputs()), then
// prepareProgramFolder. Throws as prepareProgramFolder does.
QString programFolder();

// The bytes of the default "VARDEL_BPD.ini" (Windows-1250): both sections with every key,
// signed files in "podpisane", archived ones in "arhiv".
QByteArray defaultSettingsFile();

// The share folder of the package as seen from `executableFolder`.
QString installedSchemaFolder(const QString &executableFolder);
// Where the schemas are looked up, in order: the program folder, then the installed share
// folder of the running executable.
QStringList schemaFolders(const QString &programFolder);

} // namespace vardel
