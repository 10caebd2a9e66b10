// Speed of the event search on a long trace (256k points).

#include "AnalysisAbi.h"
#include "support/SyntheticTrace.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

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

void BM_DoAutoanalysis(benchmark::State &state)
{
    const SyntheticTrace::Trace t = longTrace();
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    int16_t found = 0;
    for (auto _ : state) {
        found = DoAutoanalysis(int32_t(t.samples.size()), t.samples.data(), 40, 65000, 5000, 800, 100, 0, 0,
                               25000, 146800, out.data());
        benchmark::DoNotOptimize(found);
    }
    state.counters["events"] = found;
    state.counters["points"] = double(t.samples.size());
}
BENCHMARK(BM_DoAutoanalysis)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
