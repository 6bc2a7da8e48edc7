#pragma once
// The peak memory of a benchmark process, for the cases that run once in a process of their own.

#include <QByteArray>
#include <QFile>

namespace vardel::bench {

// The peak resident size of this process's memory in KiB (VmHWM), 0 when it cannot be read.
// Unlike ru_maxrss, which Linux carries over from the parent across fork and exec, it starts
// afresh in a new program.
inline long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace vardel::bench
