/*
 * Reads VARDEL_BPD.ini into a Settings value and writes the signing user back to it. loadSettings
 * takes the [GnuPG] values as they stand and decodes the pass phrase. It trims the [Splošno]
 * values and passes each folder value through normaliseFolder; prepareFolder then checks the
 * folder that results and creates it when it is missing. Each problem goes to the information or
 * the error sink, and the settings read before it are kept. rememberSigner loads the same file,
 * replaces User and PassPhrase, and saves it again.
 */
#include "shell/settings.h"

#include "common/errors.h"
#include "shell/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace vardel {

namespace {

const QString kSectionGnuPG = QStringLiteral("GnuPG");
const QString kSectionGeneral = QStringLiteral("Splošno");

// Appends '/' unless the text already ends in one, so the result can be joined to a name, e.g.
// "/opt/v" gives "/opt/v/". Empty stays empty, so "" + "VARDEL_BPD.ini" names a file in the
// working directory.
QString withSeparator(const QString &folder)
{
    if (folder.isEmpty())
        return folder; // the working directory
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Tests the folder and creates it when missing: one level only, as the parent must exist.
void prepareFolder(const QString &folder, const MessageSink &information)
{
    // An empty path or a folder that already exists needs nothing; QDir().mkdir creates only the
    // last level of the path.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    // A failure is only reported, and only when a sink is set; the setting keeps its normalised
    // value either way.
    if (!QDir().mkdir(folder) && information)
        information(QStringLiteral("Ni možno kreirati direktorij") + QLatin1Char(' ') +
                    QLatin1Char('"') + folder + QLatin1Char('"'));
}

} // namespace

QString settingsFilePath(const QString &executableFolder)
{
    return withSeparator(executableFolder) + QStringLiteral("VARDEL_BPD.ini");
}

QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Strips every character with a code up to 0x20 from both ends, so "\t sig \r" gives "sig"; an
    // all-blank text gives an empty string because begin reaches end.
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

FolderSetting normaliseFolder(const QString &trimmedValue, const QString &executableFolder)
{
    QString value = trimmedValue;
    QString base;
    // The absolute forms are tested on the raw value, before backslashes are converted, so
    // "\\srv\s" counts as a network path while "\sig" stays relative.
    if (value.startsWith(QLatin1Char('/')) || value.startsWith(QStringLiteral("\\\\")) ||
        (value.size() >= 2 && value[1] == QLatin1Char(':'))) {
        // Absolute: a Linux path, or a Windows network or drive path.
    } else {
        base = withSeparator(executableFolder);
        // Example: "\sig\" drops its first backslash, becomes "sig/", is chopped to "sig", and
        // gives the value "sig/" and the folder "<exe>/sig".
        if (value.startsWith(QLatin1Char('\\')))
            value.remove(0, 1);
    }
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // Tested after the conversion, so "\\srv\s" counts as absolute here as "//srv/s"; "C:/x" does
    // not, but its base is already empty.
    const bool absolute = value.startsWith(QLatin1Char('/'));
    QString folder = value;
    // Only trailing slashes are removed, so "/" alone becomes empty and is restored below as the
    // root: its value and its folder are both "/".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty() && absolute)
        folder = QStringLiteral("/"); // the root itself

    FolderSetting result;
    // An empty value leaves result.value empty, and result.folder is then the base alone, i.e. the
    // executable's folder with its separator.
    result.value = folder.isEmpty() ? QString() : withSeparator(folder);
    result.folder = base + folder;
    return result;
}

Settings loadSettings(const QString &executableFolder, const MessageSink &information,
                      const MessageSink &error)
{
    Settings settings;
    const QString path = settingsFilePath(executableFolder);
    // Without a file, the default-constructed Settings is returned and every field stays empty.
    if (!QFileInfo::exists(path)) {
        if (information)
            information(QStringLiteral("Manjka .ini datoteka!"));
        return settings;
    }

    IniFile ini;
    try {
        // Any Exception from loading returns empty settings, so the settings are either all read
        // or none are.
        ini = IniFile::load(path);
    } catch (const Exception &e) {
        if (error)
            error(e.message());
        return settings;
    }

    settings.gnupgPath = ini.readString(kSectionGnuPG, QStringLiteral("Path"));
    settings.user = ini.readString(kSectionGnuPG, QStringLiteral("User"));
    const QString encoded = ini.readString(kSectionGnuPG, QStringLiteral("PassPhrase"));
    if (!encoded.isEmpty()) {
        // A damaged pass phrase is reported, but it must not cost the user the other settings
        // (the signature folder and the supervisor's key would be lost with it).
        try {
            settings.passPhrase = Odkodiraj(encoded);
        } catch (const Exception &e) {
            if (error)
                error(e.message());
        }
    }

    settings.atvpUser =
        trimControls(ini.readString(kSectionGeneral, QStringLiteral("ATVP_Uporabnik")));
    // Captures ini and the sinks by reference; the lambda is used only inside this function, while
    // they exist.
    const auto readFolder = [&](const QString &key) {
        const FolderSetting folder =
            normaliseFolder(trimControls(ini.readString(kSectionGeneral, key)), executableFolder);
        prepareFolder(folder.folder, information);
        return folder.value;
    };
    // SIGPath is read before XMLPath, so a message about creating its folder comes first.
    settings.sigPath = readFolder(QStringLiteral("SIGPath"));
    settings.xmlPath = readFolder(QStringLiteral("XMLPath"));
    return settings;
}

void rememberSigner(const QString &executableFolder, const QString &user, const QString &passPhrase)
{
    const QString path = settingsFilePath(executableFolder);
    // Loading and saving throw to the caller; a failure at either point leaves the file as it was.
    IniFile ini = IniFile::load(path);
    ini.setValue(kSectionGnuPG, QStringLiteral("PassPhrase"), Kodiraj(passPhrase));
    ini.setValue(kSectionGnuPG, QStringLiteral("User"), user);
    // A remembered pass phrase is for its owner's eyes only.
    ini.save(path, !passPhrase.isEmpty());
}

} // namespace vardel
