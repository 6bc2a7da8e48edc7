#pragma once
// Whole-file reads and writes for tests that check bytes on disk.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>

namespace vardel::test {

// Bytes of a literal, embedded NULs included.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace vardel::test
