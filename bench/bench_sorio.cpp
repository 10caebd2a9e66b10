// Reading a long .sor file and producing its CSV text: the path of opening a trace and of
// the CSV export. Target: under 20 ms together for 256k points.
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cmath>

namespace
{

constexpr int pointCount = 256 * 1024;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

/// A 256k-point trace of our writer: 0.51 m a point at group index 1.468 (about 134 km),
/// a falling line with noise and a few reflections, and some events.
QByteArray longFile(qint16 pulseWidthNs)
{
    SorTraceData d;
    d.gen.cableId = "Cable";
    d.gen.currentDataFlag = "BC";
    d.fxd.distanceUnits = "km";
    d.fxd.traceType = "ST";
    d.fxd.pulseWidthCount = 1;
    d.fxd.pulseWidth = pulseWidthNs;
    d.fxd.dataSpacing = 250000;
    d.fxd.groupIndex = 146800;
    d.fxd.pulsePoints = pointCount;
    d.dataPts.scaleFactor = 1000;
    d.samples.resize(pointCount);
    quint32 noise = 12345;
    for (int i = 0; i < pointCount; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double level = 2000 + i * 0.1 + ((noise >> 16) % 400) - (i % 40000 < 20 ? 15000 : 0);
        d.samples[i] = static_cast<quint16>(std::min(65535.0, std::max(0.0, level)));
    }
    for (int e = 0; e < 8; ++e) {
        KeyEvent event;
        event.time = e * 1000000;
        event.code = "1F9999";
        event.technique = "LS";
        d.events.append(event);
    }
    return SorWriter::write(d);
}

void parseOnly(benchmark::State &state)
{
    const QByteArray bytes = longFile(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(SorReader::parse(bytes));
}

void openAndExportCsv(benchmark::State &state)
{
    const QByteArray bytes = longFile(static_cast<qint16>(state.range(0)));
    for (auto _ : state) {
        Sorfile trace(nullptr, false);
        trace.loadSor(bytes, QStringLiteral("long.sor"));
        benchmark::DoNotOptimize(trace.toCsv(true));
    }
}

void csvOnly(benchmark::State &state)
{
    Sorfile trace(nullptr, false);
    trace.loadSor(longFile(100), QStringLiteral("long.sor"));
    for (auto _ : state)
        benchmark::DoNotOptimize(trace.toCsv(true));
}

} // namespace

BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(csvOnly)->Unit(benchmark::kMillisecond);
// 100 ns: the 7-point smoothing of the filter; 1000 ns: its widest, 23 points.
BENCHMARK(openAndExportCsv)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
