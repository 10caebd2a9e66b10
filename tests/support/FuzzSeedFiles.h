#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The fuzzers start from small files of our own writers, kept in the sources. A test makes them
// afresh and compares them with the kept ones, so that a change of the writer shows; with
// OVIX_WRITE_SEEDS=<folder> it writes them there instead.
namespace FuzzSeedFiles
{

using Seeds = QList<QPair<QString, QByteArray>>; ///< file name, bytes

/// Fails the current test when a seed is not readable, or (unless OVIX_WRITE_SEEDS names a folder to
/// write to) when keptFolder is missing or its file differs from the seed.
void compareOrWrite(const QString &keptFolder, const Seeds &seeds,
                    const std::function<bool(const QByteArray &)> &readable);

} // namespace FuzzSeedFiles
