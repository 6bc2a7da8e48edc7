#pragma once
// The admin command "vardel-admin" beside the test, run as an operator runs it.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vardel::test {

struct AdminResult
{
    int exitCode = -1; // -1: it did not start, crashed or did not end within a minute
    QString out;
    QString err;
};

inline AdminResult runAdmin(const QStringList &args)
{
    QProcess process;
    process.setProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vardel-admin")));
    process.setArguments(args);
    process.start();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vardel::test
