#include "shell/program_folder.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "shell/ini_file.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vardel {

namespace {

const QString kSectionGnuPG = QStringLiteral("GnuPG");
const QString kSectionGeneral = QStringLiteral("Splošno");

QString absoluteFolder(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

ProgramFolderInputs currentFolderInputs()
{
    ProgramFolderInputs inputs;
    inputs.executableFolder = QCoreApplication::applicationDirPath();
    inputs.vardelHome = qEnvironmentVariable("VARDEL_HOME");
    inputs.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return inputs;
}

ProgramFolder locateProgramFolder(const ProgramFolderInputs &inputs)
{
    if (!inputs.executableFolder.isEmpty() &&
        QFileInfo::exists(settingsFilePath(inputs.executableFolder)))
        return {absoluteFolder(inputs.executableFolder), ProgramFolder::Rule::Portable};
    if (!inputs.vardelHome.trimmed().isEmpty())
        return {absoluteFolder(inputs.vardelHome), ProgramFolder::Rule::Environment};
    return {absoluteFolder(QDir(inputs.userDataFolder).filePath(QStringLiteral("Vardel"))),
            ProgramFolder::Rule::UserData};
}

QByteArray defaultSettingsFile()
{
    IniFile ini;
    ini.setValue(kSectionGnuPG, QStringLiteral("Path"), QString());
    ini.setValue(kSectionGnuPG, QStringLiteral("User"), QString());
    ini.setValue(kSectionGnuPG, QStringLiteral("PassPhrase"), QString());
    ini.setValue(kSectionGeneral, QStringLiteral("ATVP_Uporabnik"), QString());
    ini.setValue(kSectionGeneral, QStringLiteral("SIGPath"), QStringLiteral("podpisane"));
    ini.setValue(kSectionGeneral, QStringLiteral("XMLPath"), QStringLiteral("arhiv"));
    return ini.toBytes();
}

void prepareProgramFolder(const ProgramFolder &folder)
{
    if (folder.rule == ProgramFolder::Rule::Portable)
        return; // a portable copy is set up by hand, as it always was
    if (!QDir().mkpath(folder.path) || !QFileInfo(folder.path).isDir())
        throw Exception(QStringLiteral("Mape programa \"%1\" ni mogoče ustvariti.")
                            .arg(QDir::toNativeSeparators(folder.path)));
    const QString ini = settingsFilePath(folder.path);
    if (QFileInfo::exists(ini))
        return;
    // Another program of the package starting at the same moment may write it first; its file
    // is then kept.
    writeFileAtomically(ini, defaultSettingsFile(), ExistingFile::Keep);
    // The folders the default INI names; the program creates them at start too, but the admin
    // command's first use must find them as well.
    loadSettings(folder.path, {}, {});
}

QString programFolder()
{
    const ProgramFolder folder = locateProgramFolder(currentFolderInputs());
    prepareProgramFolder(folder);
    return folder.path;
}

QString installedSchemaFolder(const QString &executableFolder)
{
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/vardel/schemas"));
}

QStringList schemaFolders(const QString &programFolder)
{
    QStringList folders{programFolder};
    const QString installed = installedSchemaFolder(QCoreApplication::applicationDirPath());
    if (absoluteFolder(installed) != absoluteFolder(programFolder))
        folders << installed;
    return folders;
}

} // namespace vardel
