// The command line's batch conversion: a folder of 100 traces of the corpus's size (about
// 40000 points, 80 KB each) read and written as CSV files, as `-oxscsv DIR` does it. The
// files-per-second counter is the figure to watch.
#include "app/CsvConversion.h"
#include "support/WrittenTraces.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace
{

constexpr int fileCount = 100;
constexpr int pointsPerFile = 40000;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

void convertFolder(benchmark::State &state)
{
    qInstallMessageHandler(dropMessages);
    QTemporaryDir dir;
    for (int i = 0; i < fileCount; ++i)
        WrittenTraces::write(dir.filePath(QStringLiteral("trace%1.sor").arg(i, 3, 10, QLatin1Char('0'))),
                             WrittenTraces::file(pointsPerFile, unsigned(i)));
    const bool withHeader = state.range(0) != 0;
    for (auto _ : state) {
        const CsvConversion::Result result =
            CsvConversion::convertDirectory(dir.path(), {}, withHeader, nullptr);
        if (!result.ok() || result.written.size() != fileCount)
            state.SkipWithError("conversion failed");
    }
    state.counters["files/s"] =
        benchmark::Counter(double(fileCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(convertFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
