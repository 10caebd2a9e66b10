#pragma once

#include <QString>

#include <functional>

class QCommandLineParser;
class QCoreApplication;

// What the simulator programs share: problems told on standard error in one line under the
// program's name, the usual handling of --help, and a watch that runs until the program is
// interrupted (SIGINT or SIGTERM).
namespace SimProgram
{

/// Tells the problem on standard error; the program's exit code for it.
int fail(const char *program, const QString &problem);

/// Parses the arguments. False when the program ends here: after the help was printed
/// (`exitCode` 0) or a problem with the arguments was told (`exitCode` 2).
bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, const char *program,
                    int &exitCode);

/// Runs the event loop, calling `look` every 50 ms; once interrupted, `atEnd` runs and the loop ends.
int watchUntilInterrupted(QCoreApplication &app, const std::function<void()> &look,
                          const std::function<void()> &atEnd = {});

} // namespace SimProgram
