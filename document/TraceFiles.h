#pragma once

#include "platform/ByteFiles.h"

#include <QByteArray>
#include <QString>

// File names and whole-file writes of saved traces: .sor files, CSV text and numbered
// autosaves. No widgets, no dialogs: failures come back as text for the caller to show.
namespace TraceFiles
{

/// Writes bytes whole or not at all (ByteFiles::saveWhole): the old file stays whole until the
/// new one is complete, keeps its permissions, and a read-only one is not replaced, even by
/// root. On failure error (when given) receives the reason in the system's words.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);
/// The same over a file the document was read from or saved to: path must still stand for the
/// file identity names (when known); identity then receives the file written.
bool writeWhole(const QString &path, const QByteArray &bytes, ByteFiles::Identity &identity,
                QString *error = nullptr);

/// base, the number in decimal with at least three digits, ".sor": "OTDR1310NM007.sor".
QString numberedName(const QString &base, int number);

/// Reserves the first free numbered name of base in folder by creating the file exclusively,
/// so that two savers never take the same number; the empty file is to be written over (or
/// removed when that fails). Returns its full path, or an empty text with error set.
QString reserveNumberedFile(const QString &folder, const QString &base, QString *error = nullptr);

/// The CSV name of a trace file name: every ".sor" (any letter case) removed, ".csv" appended.
QString csvName(const QString &fileName);

/// name with extension (".sor") appended unless it already ends with it, in any letter case.
QString withExtension(const QString &name, const QString &extension);

/// A save-as answer is CSV text when its filter is exactly "*.csv" or the name ends with ".csv".
bool isCsvChoice(const QString &name, const QString &selectedFilter);

} // namespace TraceFiles
