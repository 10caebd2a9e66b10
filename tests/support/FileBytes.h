#pragma once

#include <QByteArray>
#include <QString>

// Whole files read and written by the tests, by a path given as text or by the bytes of the path
// (for names that are not valid text, which a QString would lose).
namespace FileBytes
{

/// The whole file; empty when it cannot be read.
QByteArray readAll(const QByteArray &path);
QByteArray readAll(const QString &path);

/// Creates or truncates the file and writes bytes; false when any step fails.
bool put(const QByteArray &path, const QByteArray &bytes);
bool put(const QString &path, const QByteArray &bytes);

} // namespace FileBytes
