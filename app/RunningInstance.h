#pragma once

class MainWindow;
class SingleInstance;

// The running instance of the window program and its main window, tied together for the run.
// While the main window is open, a later start's command line reaches it and brings it to the
// front. Once it has closed down (Exit, its close button, the end of a command-line
// conversion), this process stops being the instance at once, so that a later start becomes
// the instance itself instead of handing over to a process without a main window, and the
// event loop ends, whatever other windows are still open. GUI thread.
namespace RunningInstance
{

/// instance: this process is the running instance (no running one took its hand-over).
/// Neither is owned; both outlive the event loop.
void serve(SingleInstance &instance, MainWindow &window);

} // namespace RunningInstance
