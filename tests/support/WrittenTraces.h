#pragma once

#include <QByteArray>
#include <QString>

// Complete .sor files made by the program's own writer from a document built in code, for
// tests and benchmarks that need trace files on disk.
namespace WrittenTraces
{

/// A trace of points samples (a falling line with noise, a reflection every 4000 points and
/// two events); different seeds give different samples.
QByteArray file(int points, unsigned seed);

/// The CSV text the program makes of a .sor file's bytes: Sorfile::loadSor, then toCsv.
QByteArray csvOf(const QByteArray &sorBytes, bool withHeader);

/// Writes bytes to path; false on failure.
bool write(const QString &path, const QByteArray &bytes);

} // namespace WrittenTraces
