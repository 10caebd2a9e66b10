/*
 * Gives the simulator programs their common error exit, argument parsing and timed watch loop,
 * which a signal ends through a flag.
 */
#include "sim/SimProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{
// The handler only sets this flag, as little else is allowed in a signal handler; the timer does
// the real work. It is not reset.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    interrupted = 1;
}
} // namespace

namespace SimProgram
{

int fail(const char *program, const QString &problem)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(problem));
    return 2;
}

bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, const char *program,
                    int &exitCode)
{
    if (!parser.parse(arguments)) {
        exitCode = fail(program, parser.errorText());
        return false;
    }
    // QCommandLineParser::parse, unlike process, does not act on the help options itself.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        exitCode = 0;
        return false;
    }
    return true;
}

int watchUntilInterrupted(QCoreApplication &app, const std::function<void()> &look,
                          const std::function<void()> &atEnd)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        // Runs before the flag is tested, so `look` gets a last turn ahead of `atEnd`.
        look();
        if (interrupted) {
            if (atEnd)
                atEnd();
            app.quit();
        }
    });
    timer.start(50);
    return app.exec();
}

} // namespace SimProgram
