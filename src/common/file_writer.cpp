#include "common/file_writer.h"

#include "common/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vardel {

namespace {

Exception writeError(const QString &path, int errorNumber)
{
    return Exception(QStringLiteral("Datoteke '%1' ni mogoče zapisati: %2")
                         .arg(QDir::toNativeSeparators(path), fileErrorText(errorNumber)));
}

// Closes and removes the temporary file unless it was given its final name.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &target)
    {
        // Hidden, and with a name no listing of exports matches, so that a file left by a
        // process killed half-way is never taken for an export.
        const QFileInfo info(target);
        m_path =
            QFile::encodeName(info.dir().filePath(QLatin1Char('.') + info.fileName())) + ".XXXXXX";
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        if (m_fd < 0)
            m_error = errno;
    }
    ~TemporaryFile()
    {
        closeFile();
        if (!m_kept)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    int openError() const { return m_error; }
    const QByteArray &path() const { return m_path; }
    void keep() { m_kept = true; }
    int closeFile()
    {
        if (m_fd < 0)
            return 0;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_kept = false;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the file is in place either way
        ::close(fd);
    }
}

} // namespace

QString fileErrorText(int errorNumber)
{
    QString cause;
    switch (errorNumber) {
    case ENOSPC:
        cause = QStringLiteral("na disku ni več prostora");
        break;
#ifdef EDQUOT
    case EDQUOT:
        cause = QStringLiteral("prekoračena je dovoljena poraba diska");
        break;
#endif
    case EACCES:
    case EPERM:
        cause = QStringLiteral("ni dovoljenja za pisanje");
        break;
    case EROFS:
        cause = QStringLiteral("datotečni sistem je samo za branje");
        break;
    case ENOENT:
    case ENOTDIR:
        cause = QStringLiteral("mapa ne obstaja");
        break;
    case EIO:
        cause = QStringLiteral("napaka nosilca pri pisanju");
        break;
    case EFBIG:
        cause = QStringLiteral("datoteka je prevelika");
        break;
    case ENAMETOOLONG:
        cause = QStringLiteral("ime datoteke je predolgo");
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(errorNumber));
    return cause.isEmpty() ? system : cause + QStringLiteral(" (") + system + QLatin1Char(')');
}

bool writeFileAtomically(const QString &path, const QByteArray &data, ExistingFile existing)
{
    if (existing == ExistingFile::Keep && QFileInfo::exists(path))
        return false;
    TemporaryFile temp(path);
    if (temp.fd() < 0)
        throw writeError(path, temp.openError());
    // Exported files are read by every user who signs them: rw-r--r-- like a file saved by an
    // editor, not the owner-only mode mkstemp gives.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.fd(), 0666 & ~mask);
    if (!writeAll(temp.fd(), data) || ::fsync(temp.fd()) != 0)
        throw writeError(path, errno);
    if (temp.closeFile() != 0)
        throw writeError(path, errno);

    const QByteArray target = QFile::encodeName(path);
    if (existing == ExistingFile::Replace) {
        if (::rename(temp.path().constData(), target.constData()) != 0)
            throw writeError(path, errno);
    } else {
        // A hard link takes the name only while it is free, in one step: of two processes that
        // try the same name, exactly one succeeds, and the other is told and left unharmed.
        if (::link(temp.path().constData(), target.constData()) != 0) {
            const int error = errno;
            if (error == EEXIST)
                return false;
            if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
                throw writeError(path, error);
            // A file system without hard links (a FAT stick, some network shares): the name is
            // checked and taken in two steps, which is as close as such a folder allows.
            if (QFileInfo::exists(path))
                return false;
            if (::rename(temp.path().constData(), target.constData()) != 0)
                throw writeError(path, errno);
        }
        // The temporary name is removed by its guard; the link keeps the content.
    }
    temp.keep();
    if (existing == ExistingFile::Keep)
        ::unlink(temp.path().constData());
    syncFolder(path);
    return true;
}

} // namespace vardel
