#pragma once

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
/// operators, history and analysis defaults. True when the group index changed.
bool readWindow(const Parameters *window, Sorfile &trace);

} // namespace ParametersExchange
