// The USB measurement worker's processing of a finished set of points: 98304 summed raw values
// turned into levels by the trace-processing library, then the noise filter, as each block of an
// averaged long measurement is. Run: make bench (or build-bench/bin/bench_devcon).

#include "instrument/usb/DevConProcessing.h"
#include "instrument/usb/TraceLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr int SetPoints = 98304;
constexpr int Passes = 600;
constexpr int PulseNs = 30;
constexpr int Spacing = 208333; ///< 100 ps per 10000 points at 240 MHz

const TraceLibraryEntries &library()
{
    static TraceLibrary loaded;
    return loaded.entries();
}

/// Sums of 600 passes over a fibre of 0.35 dB/km with a few steps, ending before the set does.
const std::vector<quint64> &sums()
{
    static const std::vector<quint64> all = [] {
        std::vector<quint64> s(SetPoints);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 64.0 * std::sqrt(double(Passes)));
        for (int i = 0; i < SetPoints; ++i) {
            const double metres = i * 0.5;
            double level = metres < 40000 ? 6.0 + 0.35 * metres / 1000.0 + (i / 20000) * 0.3 : 99.0;
            const double signal = OVIX_RAW_FULL_SCALE * std::pow(10.0, -level / 5.0);
            s[size_t(i)] = quint64(std::llround(Passes * (OVIX_RAW_PEDESTAL + signal) + noise(random)));
        }
        return s;
    }();
    return all;
}

void BM_SumsToLevels(benchmark::State &state)
{
    std::vector<quint16> levels(SetPoints);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DevConProcessing::levelsOfSums(library(), sums().data(), levels.data(), SetPoints));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SetPoints);
}
BENCHMARK(BM_SumsToLevels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_NoiseFilter(benchmark::State &state)
{
    std::vector<quint16> levels(SetPoints);
    DevConProcessing::levelsOfSums(library(), sums().data(), levels.data(), SetPoints);
    std::vector<quint16> work(SetPoints);
    for (auto _ : state) {
        work = levels;
        DevConProcessing::filterNoise(library(), work.data(), SetPoints, PulseNs, Spacing);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SetPoints);
}
BENCHMARK(BM_NoiseFilter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

/// What the worker does with one finished set: levels, the filter, the block's range.
void BM_FinishedSet(benchmark::State &state)
{
    std::vector<quint16> levels(SetPoints);
    for (auto _ : state) {
        DevConProcessing::levelsOfSums(library(), sums().data(), levels.data(), SetPoints);
        DevConProcessing::filterNoise(library(), levels.data(), SetPoints, PulseNs, Spacing);
        quint16 smallest = 0;
        quint16 largest = 0;
        DevConProcessing::levelRange(levels.data(), SetPoints, smallest, largest);
        benchmark::DoNotOptimize(smallest);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SetPoints);
}
BENCHMARK(BM_FinishedSet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the library is found beside the program
    if (!library().canProcess()) {
        fprintf(stderr, "bench_devcon: libovix_lib.so is missing beside the program\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
