// Files written whole or not at all: an existing file is replaced in one step or, when asked,
// never replaced; a failure names its cause from the system's own error and leaves nothing.

#include "common/errors.h"
#include "common/file_writer.h"
#include "messages.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace vardel;
using vardel::test::messageOf;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads like an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists plain and hidden files by name, so a temporary file left beside the target would show up
// in the comparison.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TstFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceAndKeep();
    void causeOfAFailure_data();
    void causeOfAFailure();
    void messages_data();
    void messages();
};

// Checks both existing-file modes and that a finished write leaves only the target file, readable
// by others.
void TstFileWriter::replaceAndKeep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KALIN01_1_0001_26.xml"));
    // Without a mode the file is created; Replace then swaps in the new content.
    QVERIFY(writeFileAtomically(path, "prvi"));
    QCOMPARE(readAll(path), QByteArray("prvi"));
    QVERIFY(writeFileAtomically(path, "drugi", ExistingFile::Replace));
    QCOMPARE(readAll(path), QByteArray("drugi"));
    // Kept: nothing is written and the caller is told.
    QVERIFY(!writeFileAtomically(path, "tretji", ExistingFile::Keep));
    QCOMPARE(readAll(path), QByteArray("drugi"));
    const QString other = dir.filePath(QStringLiteral("KALIN01_1_0002_26.xml"));
    // Keep writes normally when no file is there yet.
    QVERIFY(writeFileAtomically(other, "nov", ExistingFile::Keep));
    QCOMPARE(readAll(other), QByteArray("nov"));
    // No temporary file is left beside them, and the files are readable by others.
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("KALIN01_1_0001_26.xml"),
                                               QStringLiteral("KALIN01_1_0002_26.xml")}));
    QVERIFY(QFile::permissions(other) & QFileDevice::ReadOther);
}

// Real causes from a small file system of our own: full, and mounted read-only. Needs the
// right to mount (root); skipped elsewhere.
void TstFileWriter::causeOfAFailure_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << false << QStringLiteral("na disku ni več prostora");
    QTest::newRow("read-only file system")
        << true << QStringLiteral("datotečni sistem je samo za branje");
}

void TstFileWriter::causeOfAFailure()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toUtf8();
    // Skipped unless running as root and the 64k tmpfs can be mounted over the temporary folder.
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a small file system cannot be mounted here (not root)");
    // Declared after dir, so the lazy unmount runs before QTemporaryDir removes the folder, also
    // when a check fails.
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString path = dir.filePath(QStringLiteral("KALIN01_1_0001_26.xml"));
    QVERIFY(writeFileAtomically(path, "obstoječa"));
    if (readOnly)
        QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
    // 256 KiB cannot fit into a 64k file system, so the writable case fails for lack of space.
    const QByteArray large(256 * 1024, 'x');
    const QString message = messageOf([&] { writeFileAtomically(path, large); });
    QVERIFY2(message.startsWith(QStringLiteral("Datoteke '%1' ni mogoče zapisati: ")
                                    .arg(QDir::toNativeSeparators(path))),
             qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    // The failed write keeps the old content and leaves no temporary file.
    QCOMPARE(readAll(path), QByteArray("obstoječa"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("KALIN01_1_0001_26.xml")});
}

void TstFileWriter::messages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no space") << ENOSPC << "na disku ni več prostora (No space left on device)";
    QTest::newRow("permission") << EACCES << "ni dovoljenja za pisanje (Permission denied)";
    QTest::newRow("read-only") << EROFS
                               << "datotečni sistem je samo za branje (Read-only file system)";
    QTest::newRow("quota") << EDQUOT << "prekoračena je dovoljena poraba diska";
    QTest::newRow("other: the system's text") << EXDEV << "Invalid cross-device link";
}

// Only the start is compared: a mapped cause is followed by the system's text in parentheses, and
// an unmapped code gives the system's text alone.
void TstFileWriter::messages()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QVERIFY2(fileErrorText(error).startsWith(text), qPrintable(fileErrorText(error)));
}

QTEST_GUILESS_MAIN(TstFileWriter)
#include "tst_file_writer.moc"
