/*
 * Signs a report file with gpg, archives it and records the attempt in a register file. The
 * Dispatcher copies its folder settings once and resolves them against the program folder.
 * SignAndSend builds a SignRequest from these folders, clears a leftover signature and log, and
 * hashes the source on a second thread while the Signer runs gpg. It then picks the outcome from
 * the signer's result and the ".sig" actually on disk. Most attempts end with a line appended to a
 * semicolon-separated register in the signature folder. Every problem is collected in the
 * outcome's messages; a failed register write only adds a message.
 */
#include "dispatch/dispatch.h"

#include "dispatch/signer.h"
#include "shell/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <future>

namespace vardel::dispatch {

namespace {

QString withSlash(const QString &folder)
{
    // Adds the slash only when it is missing, so joining folder and name never doubles it:
    // "C:/arh" becomes "C:/arh/" and "C:/arh/" stays.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isAbsolute(const QString &path)
{
    // A drive path ("C:/...") is kept as the settings keep it.
    return QDir::isAbsolutePath(path) || (path.size() >= 2 && path[1] == QLatin1Char(':'));
}

// A folder setting as a path to use: absolute stays, anything else is below the program folder.
QString resolveFolder(const QString &value, const QString &programFolder)
{
    // An empty setting means the program folder itself.
    if (value.isEmpty())
        return withSlash(programFolder);
    // With program folder "/opt/v/", "sig" gives "/opt/v/sig/", while "D:/sig" stays absolute and
    // only gains the slash.
    return withSlash(isAbsolute(value) ? value : withSlash(programFolder) + value);
}

QString sha256(const QString &path)
{
    // Gives the lowercase hex digest of the contents, streamed from the file, or an empty text
    // when the file cannot be opened or read; the register then gets an empty field.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Copies `source` over `target` in one step: a reader of `target` sees the old file or the
// whole new one, and a failed copy leaves the old one.
bool copyReplacing(const QString &source, const QString &target, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and renames it onto `target` only in commit(), which is
    // what keeps the old file until the copy is whole.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    out.setPermissions(in.permissions());
    // The file is copied in 64 KiB pieces.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            error = in.errorString();
            // Without cancelWriting a later commit could still replace the target with a partial
            // copy.
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        // A short write counts as a failure.
        if (out.write(buffer.constData(), read) != read) {
            error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

QString csvField(const QString &value)
{
    // Only a field holding the separator, a quote or a line break is quoted, with its quotes
    // doubled: a"b;c becomes "a""b;c".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Appends one line to the register. The line goes to the file in one write at its end, so a
// register that others append to at the same time keeps whole lines.
bool appendToRegister(const QString &path, const QStringList &fields, QString &error)
{
    QByteArray line;
    // QFileInfo gives size 0 for a missing file too, so a missing or empty register gets the mark
    // and heading.
    const qint64 size = QFileInfo(path).size();
    if (size == 0) {
        // A new register: a byte order mark (spreadsheets then read the letters right) and a
        // heading.
        line = "\xEF\xBB\xBF";
        line += QStringLiteral("Čas;Datoteka;SHA-256 datoteke;SHA-256 podpisa;Uporabnik;"
                               "Prejemnik;Izid\n")
                    .toUtf8();
    } else {
        QFile existing(path);
        // Only the last byte is checked; if the file cannot be opened or read, no line break is
        // put in front.
        if (existing.open(QIODevice::ReadOnly) && existing.seek(size - 1) &&
            existing.read(1) != "\n")
            line = "\n"; // an earlier line that was cut short stays a line of its own
    }
    QStringList cells;
    for (const QString &field : fields)
        cells << csvField(field);
    line += cells.join(QLatin1Char(';')).toUtf8() + '\n';

    QFile file(path);
    // Append mode writes at the end; flush hands the line to the system before success is
    // reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QString registerResult(const SendOutcome &outcome, const SignResult &signing)
{
    // Signed and archived outcomes map to their own words; both failure outcomes fall through to
    // the signer's end, where Cancelled and any other end get different words.
    switch (outcome.result) {
    case SendOutcome::Result::Signed:
        return QStringLiteral("podpisano");
    case SendOutcome::Result::Archived:
        return QStringLiteral("podpisano, arhivirano");
    case SendOutcome::Result::CopyFailed:
        return QStringLiteral("podpisano, kopiranje v arhiv ni uspelo");
    case SendOutcome::Result::NoGnuPG:
    case SendOutcome::Result::SignFailed:
        break;
    }
    return signing.end == SignResult::End::Cancelled ? QStringLiteral("prekinjeno")
                                                     : QStringLiteral("napaka");
}

} // namespace

QStringList LoadFilesByMask(const QString &folder, const QString &mask)
{
    // An empty folder lists the current directory.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    dir.setNameFilters({mask});
    // Hidden and system files are included, and the order is whatever the file system gives.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Unsorted);
    return dir.entryList();
}

QString registerFileName()
{
    return QStringLiteral("evidenca_podpisov.csv");
}

// The program folder is kept absolute with a trailing slash; the settings are copied, so later
// changes to them are not seen here.
Dispatcher::Dispatcher(const Settings &settings, const QString &programFolder, Signer &signer)
    : m_programFolder(withSlash(QDir(programFolder).absolutePath())),
      m_gnupgPath(settings.gnupgPath), m_sigPath(settings.sigPath), m_xmlPath(settings.xmlPath),
      m_signer(signer)
{
}

QString Dispatcher::gnupgFolder() const
{
    if (m_gnupgPath.isEmpty())
        return QString();
    // "\gnupg" gives the program folder plus "gnupg/"; "\\server\gpg" becomes "//server/gpg" and
    // goes through resolveFolder like any other setting.
    QString folder = m_gnupgPath;
    // One backslash in front: below the program folder (two begin a network path).
    const bool belowProgram =
        folder.startsWith(QLatin1Char('\\')) && !folder.startsWith(QStringLiteral("\\\\"));
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (belowProgram)
        return withSlash(m_programFolder + folder.mid(1));
    return resolveFolder(folder, m_programFolder);
}

QString Dispatcher::gpgProgram() const
{
    // Without a GnuPG folder, gpg is looked up on the search path; with one, "gpg" or else
    // "gpg.exe" must exist in it, and an empty result leads SignAndSend to report NoGnuPG.
    const QString folder = gnupgFolder();
    if (folder.isEmpty())
        return QStandardPaths::findExecutable(QStringLiteral("gpg"));
    for (const QString &name : {QStringLiteral("gpg"), QStringLiteral("gpg.exe")}) {
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    }
    return QString();
}

QString Dispatcher::signatureFolder() const
{
    return resolveFolder(m_sigPath, m_programFolder);
}

QString Dispatcher::archiveFolder() const
{
    // An empty archive setting turns archiving off, whereas an empty signature setting falls back
    // to the program folder.
    return m_xmlPath.isEmpty() ? QString() : resolveFolder(m_xmlPath, m_programFolder);
}

QStringList Dispatcher::waitingFiles() const
{
    // Only the top level of the program folder is searched, the ".xml" files listed before the
    // ".pdf" ones.
    return LoadFilesByMask(m_programFolder, QStringLiteral("*.xml")) +
           LoadFilesByMask(m_programFolder, QStringLiteral("*.pdf"));
}

QStringList Dispatcher::signedFiles() const
{
    return LoadFilesByMask(signatureFolder(), QStringLiteral("*.sig"));
}

SendOutcome Dispatcher::SignAndSend(const QString &F, const QString &user,
                                    const QString &passPhrase, const QString &recipient)
{
    // Files waiting in the program folder are signed from there.
    return SignAndSend(m_programFolder, F, user, passPhrase, recipient);
}

SendOutcome Dispatcher::SignAndSend(const QString &sourceFolder, const QString &F,
                                    const QString &user, const QString &passPhrase,
                                    const QString &recipient)
{
    SendOutcome outcome;
    SignRequest request;
    request.program = gpgProgram();
    if (request.program.isEmpty()) {
        outcome.result = SendOutcome::Result::NoGnuPG;
        outcome.messages << QStringLiteral("Nastavitve za GnuPG niso Ok, preverite VARDEL.ini!!");
        return outcome;
    }
    // completeBaseName drops only the last suffix, so "a.b.xml" is signed into "a.b.sig".
    const QString baseName = QFileInfo(F).completeBaseName();
    request.output = signatureFolder() + baseName + QStringLiteral(".sig");
    request.input = withSlash(sourceFolder) + F;
    request.user = user;
    request.passPhrase = passPhrase;
    request.recipient = recipient;
    outcome.signedFile = request.output;
    // Records the failure together with the gpg command line as describedCommandLine gives it,
    // plus any details.
    const auto signingFailed = [&](const QString &details) {
        outcome.result = SendOutcome::Result::SignFailed;
        QString message = QStringLiteral("Napaka pri podpisovanju poročila!") +
                          QStringLiteral("\n\r") + describedCommandLine(request);
        if (!details.isEmpty())
            message += QLatin1Char('\n') + details;
        outcome.messages << message;
    };

    // A ".sig" of an earlier attempt must not pass for the result of this one.
    QFile stale(request.output);
    if (stale.exists() && !stale.remove()) {
        signingFailed(QStringLiteral("Obstoječe datoteke %1 ni mogoče izbrisati: %2")
                          .arg(request.output, stale.errorString()));
        return outcome;
    }
    const QString folder = gnupgFolder();
    // A gnupg.log in the GnuPG folder is removed before signing; a failed removal is ignored.
    if (!folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("gnupg.log")))
        QFile::remove(folder + QStringLiteral("gnupg.log"));

    // The source's hash is taken while gpg runs: a large file costs the window no time.
    std::future<QString> sourceHash = std::async(std::launch::async, sha256, request.input);
    // Runs gpg and waits for it to end.
    const SignResult signing = m_signer.sign(request);
    const QString sourceDigest = sourceHash.get(); // before the source may move
    const QFileInfo signedInfo(request.output);
    // The signer's success alone is not enough: the ".sig" must exist and be non-empty.
    const bool signedOk = signing.succeeded() && signedInfo.isFile() && signedInfo.size() > 0;
    QString signatureHash;
    if (signedOk) {
        signatureHash = sha256(request.output);
        const QString archive = archiveFolder();
        if (archive.isEmpty()) {
            outcome.result = SendOutcome::Result::Signed;
        } else {
            const QString target = archive + F;
            QString error;
            // Copying and then removing the source moves it into the archive; if the removal fails
            // the outcome stays Archived and only a message is added.
            if (copyReplacing(request.input, target, error)) {
                outcome.result = SendOutcome::Result::Archived;
                outcome.archivedFile = target;
                QFile source(request.input);
                if (!source.remove())
                    outcome.messages << QStringLiteral("Datoteka %1 je v arhivu, iz mape %2 pa "
                                                       "je ni bilo mogoče odstraniti: %3")
                                            .arg(F, withSlash(sourceFolder), source.errorString());
            } else {
                // The source stays where it is, so it is still listed among the waiting files.
                outcome.result = SendOutcome::Result::CopyFailed;
                outcome.messages << QStringLiteral("Napaka pri kopiranju ") + F +
                                        QStringLiteral(" file-a na ") + target +
                                        QStringLiteral(" !") + QLatin1Char('\r') + error;
            }
        }
    } else {
        // Nothing that gpg may have left (cut short, or empty) passes for a signed file.
        if (signedInfo.exists())
            QFile::remove(request.output);
        QStringList details;
        const QString reason = failureReason(signing.status);
        if (!reason.isEmpty())
            details << reason;
        if (!signing.details.isEmpty())
            details << signing.details;
        // This covers gpg reporting success while leaving no usable signature.
        if (signing.succeeded())
            details << QStringLiteral("GnuPG je končal brez napake, podpisane datoteke pa ni.");
        signingFailed(details.join(QLatin1Char('\n')));
    }

    // The time is written with the local offset in ISO form, so the text ends in something like
    // "+01:00".
    const QDateTime now = QDateTime::currentDateTime();
    QString error;
    const QString registerPath = signatureFolder() + registerFileName();
    // The register lies in the signature folder; the first signature made there creates it.
    if (!appendToRegister(registerPath,
                          {now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate), F,
                           sourceDigest, signatureHash, user, recipient,
                           registerResult(outcome, signing)},
                          error))
        outcome.messages << QStringLiteral("Podpisovanja ni bilo mogoče vpisati v evidenco %1: %2")
                                .arg(registerPath, error);
    return outcome;
}

} // namespace vardel::dispatch
