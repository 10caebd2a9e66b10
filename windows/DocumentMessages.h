#pragma once

#include "document/ProgramSettings.h"

class Autoanalysis;
class QWidget;

// Tells the user what the documents only report: a settings file that could not be written,
// a trace file that was rejected, an event search that could not run. The documents return
// their reasons and show nothing; the windows call these. Through UserDialogs, GUI thread.
namespace DocumentMessages
{

/// Shows a failed write; does nothing for a successful one.
void reportWriteFailure(const ProgramSettings::WriteResult &result, QWidget *parent = nullptr);
/// Shows why a trace file was rejected (TraceLoadResult::failure); nothing for an empty text.
void reportBrokenFile(const QString &failure, QWidget *parent = nullptr);
/// Shows why the last event search failed; nothing after a successful one.
void reportAnalysisError(const Autoanalysis &analysis, QWidget *parent);

} // namespace DocumentMessages
