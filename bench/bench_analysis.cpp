// Speed of the event search on long traces (256k points).

#include "AnalysisAbi.h"
#include "support/SyntheticTrace.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>
#include <vector>

namespace
{

/// 13 km at 100 ns: a dozen events, splices and connectors.
SyntheticTrace::Trace longTrace()
{
    SyntheticTrace::Description d;
    d.points = 262144;
    d.dataSpacing = 25000; // 0.05 m per point, 13 km
    d.pulseWidthNs = 100;  // 200 points
    d.attenuationDbPerKm = {0.35};
    for (int k = 1; k <= 12; ++k)
        d.events.push_back({k * 1.0, k % 3 == 0 ? 0.4 : 0.08, k % 3 == 0 ? -45.0 : 0.0});
    d.fibreEndKm = 12.5;
    d.endReflectanceDb = -30;
    d.noiseFloorDb = 32;
    return SyntheticTrace::generate(d);
}

/// 13 km at 10 ns in correlated noise, a small splice every 50 to 500 m: the long line fits work
/// over the whole trace.
SyntheticTrace::Trace smallSplicesTrace()
{
    SyntheticTrace::Description d;
    d.points = 262144;
    d.dataSpacing = 25000;
    d.pulseWidthNs = 10; // 20 points
    d.noiseFilter = SyntheticTrace::NoiseFilter::Box;
    d.noiseFilterPoints = 8;
    d.dbNoise = 0.025;
    d.noiseFloorDb = 40;
    d.attenuationDbPerKm = {0.35};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> loss(0.05, 0.12), gap(0.05, 0.5);
    for (double km = 0.3; km < 12.0; km += gap(random))
        d.events.push_back({km, loss(random)});
    d.fibreEndKm = 12.6;
    return SyntheticTrace::generate(d);
}

int16_t analyse(const SyntheticTrace::Trace &t, int16_t pulseNs, uint16_t lossThreshold,
                std::vector<AnalysisEvent> &out)
{
    return DoAutoanalysis(int32_t(t.samples.size()), t.samples.data(), lossThreshold, 65000, 5000, 800,
                          pulseNs, 0, 0, 25000, 146800, out.data());
}

void BM_DoAutoanalysis(benchmark::State &state)
{
    const SyntheticTrace::Trace t = longTrace();
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    int16_t found = 0;
    for (auto _ : state) {
        found = analyse(t, 100, 40, out);
        benchmark::DoNotOptimize(found);
    }
    state.counters["events"] = found;
    state.counters["points"] = double(t.samples.size());
}
BENCHMARK(BM_DoAutoanalysis)->Unit(benchmark::kMillisecond);

/// The first search on a thread: its buffers come fresh from the system.
void BM_DoAutoanalysisFirstOnThread(benchmark::State &state)
{
    const SyntheticTrace::Trace t = longTrace();
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    int16_t found = 0;
    for (auto _ : state) {
        std::thread([&] { found = analyse(t, 100, 40, out); }).join();
        benchmark::DoNotOptimize(found);
    }
    state.counters["events"] = found;
}
BENCHMARK(BM_DoAutoanalysisFirstOnThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DoAutoanalysisSmallSplices(benchmark::State &state)
{
    const SyntheticTrace::Trace t = smallSplicesTrace();
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    int16_t found = 0;
    for (auto _ : state) {
        found = analyse(t, 10, 25, out);
        benchmark::DoNotOptimize(found);
    }
    state.counters["events"] = found;
    state.counters["described"] = double(t.events.size() + 1);
}
BENCHMARK(BM_DoAutoanalysisSmallSplices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
