#pragma once
// Outgoing files. Exported documents wait in the program folder ("*.xml", then "*.pdf");
// SignAndSend signs and encrypts one of them for the supervisor into the signature folder
// (base name + ".sig") and then moves it into the archive folder. The tab "Podpis in
// pošiljanje" and the admin command "sign" both run it through Dispatcher.
//
// Folders come from the settings read at start. A folder value that is not absolute is taken
// below the program folder (never below the working directory, which depends on how the
// program was started); an empty signature folder is the program folder itself, an empty
// archive folder means the source file stays where it is. The GnuPG folder holds the program
// "gpg" (or "gpg.exe"); a value that begins with one backslash is below the program folder, and
// an empty value means the "gpg" found on PATH.
//
// A file counts as signed only when gpg ended with success and left a ".sig" that is not
// empty; only then is the source copied to the archive folder (the archived copy replaces an
// older one in one step) and removed. Every signing that ran gpg adds a line to the register
// "evidenca_podpisov.csv" in the signature folder: when, which file, the SHA-256 of the file and
// of its ".sig", the signing user, the recipient and the result.

#include <QString>
#include <QStringList>

namespace vardel {
struct Settings;
}

namespace vardel::dispatch {

class Signer;

// The names (without folder) in `folder` that match `mask` ("*.xml"; letter case ignored),
// hidden files included, in the order in which the file system gives them.
QStringList LoadFilesByMask(const QString &folder, const QString &mask);

// The register's file name in the signature folder.
QString registerFileName();

struct SendOutcome
{
    enum class Result
    {
        NoGnuPG,    // gpg was not found; nothing was started or deleted
        SignFailed, // no ".sig"; the source stays
        Signed,     // ".sig" written; no archive folder, so the source stays
        Archived,   // ".sig" written and the source moved to the archive folder
        CopyFailed, // ".sig" written, the copy to the archive failed; both files stay
    };
    Result result = Result::SignFailed;
    // For the user, in this order (the window shows each one, the admin command prints them).
    QStringList messages;
    QString signedFile;   // the ".sig" path
    QString archivedFile; // the archived copy when Archived

    bool isSigned() const
    {
        return result == Result::Signed || result == Result::Archived ||
               result == Result::CopyFailed;
    }
};

class Dispatcher
{
public:
    // `programFolder` is the folder of the program and of its configuration file.
    Dispatcher(const Settings &settings, const QString &programFolder, Signer &signer);

    QString programFolder() const { return m_programFolder; }
    // The GnuPG folder ending in '/', or empty for the gpg on PATH.
    QString gnupgFolder() const;
    // The gpg program to run; empty when there is none.
    QString gpgProgram() const;
    // Absolute, ending in '/'.
    QString signatureFolder() const;
    // Absolute, ending in '/'; empty when the source files stay.
    QString archiveFolder() const;

    // "*.xml" then "*.pdf" in the program folder.
    QStringList waitingFiles() const;
    // "*.sig" in the signature folder.
    QStringList signedFiles() const;

    // Signs and encrypts the waiting file `F` (a name in the program folder) with the key of
    // `user` for `recipient`, then moves it to the archive folder.
    SendOutcome SignAndSend(const QString &F, const QString &user, const QString &passPhrase,
                            const QString &recipient);
    // The same for the file `F` in `sourceFolder`.
    SendOutcome SignAndSend(const QString &sourceFolder, const QString &F, const QString &user,
                            const QString &passPhrase, const QString &recipient);

private:
    QString m_programFolder;
    QString m_gnupgPath;
    QString m_sigPath;
    QString m_xmlPath;
    Signer &m_signer;
};

} // namespace vardel::dispatch
