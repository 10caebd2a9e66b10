/*
 * Moves whole files through C stdio, so that the bytes of a path reach the system unchanged; the
 * QString forms only encode the name and forward.
 */
#include "support/FileBytes.h"

#include <QFile>

#include <cstdio>

namespace FileBytes
{

QByteArray readAll(const QByteArray &path)
{
    QFile f;
    FILE *file = std::fopen(path.constData(), "rb");
    const QByteArray bytes = file && f.open(file, QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    // QFile does not own a FILE handed to open(), so closing f leaves it open.
    if (file)
        std::fclose(file);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    return readAll(QFile::encodeName(path));
}

bool put(const QByteArray &path, const QByteArray &bytes)
{
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    // Closing comes first, even after a short write: buffered bytes may fail only here.
    return std::fclose(file) == 0 && written;
}

bool put(const QString &path, const QByteArray &bytes)
{
    return put(QFile::encodeName(path), bytes);
}

} // namespace FileBytes
