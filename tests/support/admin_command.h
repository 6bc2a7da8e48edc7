#pragma once
// The admin command run as a process of its own, as an operator or a scheduled job runs it.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vardel::test {

// vardel-admin beside the test programs.
inline QString adminPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vardel-admin"));
}

struct AdminResult
{
    int exitCode = -1; // -1 when the command did not end normally within a minute
    QString out;
    QString err;
};

inline AdminResult runAdmin(const QStringList &args)
{
    QProcess process;
    process.setProgram(adminPath());
    process.setArguments(args);
    process.start();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vardel::test
