// Painting of long traces, the hot path of every zoom, scroll and measurement block.
// Run: make bench (or build-bench/bin/bench_painting).

#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "plotting/SorTracePainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int pointCount = 256 * 1024;
constexpr int traceCount = 10;
constexpr int imageWidth = 1920;
constexpr int imageHeight = 1080;

/// A noisy falling trace with a few steps, as a long measurement looks.
std::unique_ptr<Sorfile> makeTrace(quint32 seed)
{
    // The settings are given before the samples. Nothing is read from a file, so the benchmark
    // needs no trace on disk.
    auto trace = std::make_unique<Sorfile>(nullptr, false);
    SorFxdParams fxd;
    fxd.dataSpacing = 10000;
    fxd.groupIndex = 146800;
    fxd.pulseWidth = 1000;
    trace->setFxdParams(fxd);
    QRandomGenerator random(seed);
    TracePoints samples(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        // Integer division makes a staircase: 0 for the first 40000 points, then 500 more every
        // 40000, up to 3000 at the end.
        const int step = (i / 40000) * 500;
        // The sum must fit 16 bits. At the last point, 262143, it is at most 2000 + 13107 + 3000 +
        // 954 = 19061; a much longer trace or steeper slope would wrap around.
        samples[i] = quint16(2000 + i / 20 + step + random.bounded(300 + i / 400));
    }
    trace->setSamples(samples);
    // Seeds 1 to 10 give hues 36 degrees apart, the tenth wrapping to 0; an eleventh trace would
    // repeat the first colour.
    trace->setColor(QColor::fromHsv(int(seed * 36) % 360, 255, 200));
    return trace;
}

const std::vector<std::unique_ptr<Sorfile>> &traces()
{
    // Built once, on the first call, from fixed seeds, so both painting benchmarks and the column
    // one work on the same data.
    static const std::vector<std::unique_ptr<Sorfile>> all = [] {
        std::vector<std::unique_ptr<Sorfile>> t;
        for (int k = 0; k < traceCount; ++k)
            t.push_back(makeTrace(quint32(k + 1)));
        return t;
    }();
    return all;
}

/// One redraw of a window with ten traces: the further traces first, the reference last.
void paintWindow(QImage &image, double zoomX, int scrollX)
{
    image.fill(Qt::white);
    const auto &all = traces();
    const Sorfile &reference = *all.front();
    TracePlotParams params;
    params.area = QSize(imageWidth, imageHeight);
    params.x = {zoomX, scrollX};
    // Copied before the reference axes are set, so the reference itself is painted without them.
    TracePlotParams further = params;
    further.further = TracePlotParams::ReferenceAxes{1.0, reference.minLevel(), reference.maxLevel()};
    for (int k = 1; k < traceCount; ++k) {
        // Scoped to one pass: a QImage takes one active painter at a time, so each must end before
        // the next begins.
        QPainter painter(&image);
        SorTracePainter::paint(painter, *all[k], further);
    }
    QPainter painter(&image);
    SorTracePainter::paint(painter, reference, params);
}

void BM_PaintTenTraces(benchmark::State &state)
{
    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    // Builds the traces ahead of the loop, which keeps their generation out of the measured time.
    traces();
    for (auto _ : state) {
        paintWindow(image, 1.0, 0);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintTenTraces)->Unit(benchmark::kMillisecond);

void BM_PaintTenTracesZoomed(benchmark::State &state)
{
    // 512 x: several pixels per point, scrolled into the middle of the traces.
    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    traces();
    for (auto _ : state) {
        paintWindow(image, 512.0, 400000);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintTenTracesZoomed)->Unit(benchmark::kMillisecond);

void BM_ColumnsOfOneTrace(benchmark::State &state)
{
    const TracePoints &samples = traces().front()->displayedPoints();
    const TraceColumns::LevelAxis axis(imageHeight - 50, 1.0, 0, 0.0, 40.0);
    const int columns = imageWidth - 30;
    TraceColumnList out;
    for (auto _ : state) {
        // The cast matters: 1890 columns over 262144 points is about 0.0072 columns a point, which
        // integer division would turn into 0.
        TraceColumns::plotColumns(samples.constData(), samples.size(), double(columns) / samples.size(), 0,
                                  axis, columns, out);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(BM_ColumnsOfOneTrace)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform when constructed; a value set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the grid labels
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
