// Opening traces from the command line, as a user does with `OvixViewer a.sor b.sor ...`: ten
// traces of 262144 points, written by the program's own writer into a temporary folder, handed
// to a shown main window (offscreen) as its command line once its start-up timer has run. The
// start-up timer's second tick runs the same command line in the same way (MainWindow::
// processArguments); what is timed is the work after it: from the hand-over until the event
// loop has nothing left to do (every window made, laid out and the plot on top painted).
// Reported beside it: how many times the plots were rendered and how many plot paints reached
// the screen. Run: make bench (or build/bin/bench_opentraces with -DOVIX_BENCH=ON).
#include "BenchFigures.h"
#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "platform/ProgramOutput.h"
#include "support/TempSettingsHome.h"
#include "support/WrittenTraces.h"
#include "windows/ChildWindow.h"
#include "windows/GraphicPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int fileCount = 10;
constexpr int pointsPerFile = 256 * 1024;
constexpr int rounds = 9;
constexpr int startupWaitMs = 800; ///< the start-up timer ticks twice at 200 ms
constexpr int settleLimitMs = 10000;
constexpr double targetMs = 200.0;

/// Counts the paints of the plot panels and notices whether the event loop still has layout
/// or painting to do.
class EventCounter : public QObject
{
public:
    int plotPaints = 0;
    int busyEvents = 0; ///< events that mean work of the opening is still going on

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (qobject_cast<GraphicPanel *>(watched) && watched->objectName() == QLatin1String("graphP"))
                ++plotPaints;
            ++busyEvents;
            break;
        case QEvent::UpdateRequest:
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
        case QEvent::Expose:
            ++busyEvents;
            break;
        default:
            break;
        }
        return false;
    }
};

struct Opening {
    double ms = -1;   ///< wall time beyond the start-up timer
    double cpuMs = 0; ///< processor time of the process over the same span, all threads
    int renders = 0;  ///< plot renders of all trace windows
    int plotPaints = 0;
    int windows = 0;
};

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

/// Runs the event loop until two passes in a row deliver no layout or painting.
void settle(EventCounter &counter)
{
    QElapsedTimer timer;
    timer.start();
    int quietPasses = 0;
    while (quietPasses < 2 && timer.elapsed() < settleLimitMs) {
        const int before = counter.busyEvents;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quietPasses = counter.busyEvents == before ? quietPasses + 1 : 0;
    }
}

int rendersOf(const MainWindow &window)
{
    int renders = 0;
    for (const ChildWindow *child : window.traceWindows())
        renders += child->plotView().renderCount();
    return renders;
}

/// One program start with the files on its command line; the window is closed afterwards.
Opening openOnce(const QStringList &paths)
{
    EventCounter counter;
    qApp->installEventFilter(&counter);
    Opening result;
    {
        MainWindow window;
        window.showMaximized();
        window.HandleArguments({}); // the program's own (empty) command line starts the timer
        processEventsFor(startupWaitMs);
        settle(counter);
        counter.plotPaints = 0;

        const double cpuBefore = cpuMs();
        QElapsedTimer timer;
        timer.start();
        window.HandleArguments(paths);
        const bool handledAtOnce = window.traceWindows().size() == fileCount;
        settle(counter);
        result.ms = handledAtOnce ? double(timer.nsecsElapsed()) / 1e6 : -1;
        result.cpuMs = cpuMs() - cpuBefore;
        result.renders = rendersOf(window);
        result.plotPaints = counter.plotPaints;
        result.windows = window.traceWindows().size();
        window.close();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->removeEventFilter(&counter);
    return result;
}

QStringList writeTraces(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < fileCount; ++i) {
        paths << QDir(folder).filePath(QStringLiteral("trace%1.sor").arg(i, 2, 10, QLatin1Char('0')));
        WrittenTraces::write(paths.last(), WrittenTraces::file(pointsPerFile, unsigned(i + 1)));
    }
    return paths;
}

const QStringList *tracePaths = nullptr;

/// The summary of several starts; false when the files did not open.
bool report(const QStringList &paths)
{
    std::vector<double> wall, cpu;
    Opening last;
    for (int round = 0; round < rounds; ++round) {
        last = openOnce(paths);
        if (last.ms < 0 || last.windows != fileCount) {
            std::fprintf(stderr, "the traces did not open at once (%d windows)\n", last.windows);
            return false;
        }
        wall.push_back(last.ms);
        cpu.push_back(last.cpuMs);
    }
    const double opened = BenchFigures::median(wall);
    std::printf("opening %d traces of %d points from the command line, beyond the start-up timer,"
                " median of %d (%d cores, load average %s):\n"
                "  %.1f ms (fastest %.1f ms), processor time %.1f ms over all threads\n"
                "  plot renders %d, plot paints on the screen %d\n"
                "  target %.0f ms: %s\n",
                fileCount, pointsPerFile, rounds, QThread::idealThreadCount(),
                BenchFigures::loadAverage().constData(), opened, *std::min_element(wall.begin(), wall.end()),
                BenchFigures::median(cpu), last.renders, last.plotPaints, targetMs,
                opened <= targetMs ? "met" : "NOT MET");
    std::fflush(stdout);
    return true;
}

void openTenTraces(benchmark::State &state)
{
    for (auto _ : state) {
        const Opening opening = openOnce(*tracePaths);
        if (opening.ms < 0) {
            state.SkipWithError("the traces did not open at once");
            break;
        }
        state.SetIterationTime(opening.ms / 1e3);
        state.counters["renders"] = opening.renders;
        state.counters["paints"] = opening.plotPaints;
    }
}

} // namespace

BENCHMARK(openTenTraces)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No instrument is looked for on the network or on serial ports outside this run.
    qputenv("OVIX_UDP_DISCOVERY", "127.0.0.1:9");
    qputenv("OVIX_SERIAL_DEVICES", "");
    ProgramOutput::quiet(); // the platform's notices stay off standard error, as in the program
    TempSettingsHome home;  // the program's settings go to a temporary folder
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); // as in the program
    CrossThreadTypes::registerAll();
    ResourceBundle::registerAll();
    QTemporaryDir folder;
    if (!folder.isValid() || !home.isValid())
        return 1;
    const QStringList paths = writeTraces(folder.path());
    tracePaths = &paths;
    if (!report(paths))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
