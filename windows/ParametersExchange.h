#pragma once

class QStringList;
class Parameters;
class Sorfile;

// The exchange between a trace and its parameters window: fills a new window from the trace
// and takes an accepted window back into the trace through its public setters. The trace
// knows nothing of the window. GUI thread only.
namespace ParametersExchange
{

/// Fills a new parameters window; measuring: a measurement of this trace's window runs.
void fillWindow(Parameters *window, const Sorfile &trace, bool measuring);

/// Takes back a window closed with OK: texts, thresholds, choices, and the settings' template,
/// operators, history and analysis defaults. True when the group index changed. A threshold
/// that is the file's "not set" marker (0xFFFF) does not become a default. changedDefaults, when
/// given, gets one line for each analysis default that changed ("Loss threshold: 0.200 dB
/// (was 0.050 dB)"), translated.
bool readWindow(const Parameters *window, Sorfile &trace, QStringList *changedDefaults = nullptr);

} // namespace ParametersExchange
