/*
 * Builds a trace document in code, has SorWriter turn it into .sor bytes, and can turn such bytes
 * into CSV or put them on disk. The samples come from a fixed integer recurrence, so a seed gives
 * the same samples on each run.
 */
#include "support/WrittenTraces.h"

#include "document/SorTraceData.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"

#include <QFile>

#include <algorithm>

namespace WrittenTraces
{

QByteArray file(int points, unsigned seed)
{
    SorTraceData d;
    d.gen.cableId = QStringLiteral("Cable %1").arg(seed);
    d.gen.currentDataFlag = "BC";
    d.gen.nominalWavelength = 1550;
    d.fxd.distanceUnits = "km";
    d.fxd.traceType = "ST";
    d.fxd.pulseWidthCount = 1;
    d.fxd.pulseWidth = 100;
    d.fxd.dataSpacing = 100000;
    d.fxd.groupIndex = 146800;
    d.fxd.pulsePoints = points;
    d.dataPts.scaleFactor = 1000;
    d.samples.resize(points);
    quint32 noise = 12345u + seed;
    for (int i = 0; i < points; ++i) {
        noise = noise * 1103515245u + 12345u;
        // Stored values grow as the light falls, so a reflection subtracts. Near point 90000 the
        // ramp reaches 65535, and the clamp keeps the cast in range.
        const double level = 2000 + i * 0.7 + ((noise >> 16) % 300) - (i % 4000 < 10 ? 1500 : 0);
        d.samples[i] = static_cast<quint16>(std::min(65535.0, std::max(0.0, level)));
    }
    for (int e = 0; e < 2; ++e) {
        KeyEvent event;
        // Ten time units make one point at this spacing, so the events fall on points 4000 and
        // 8000, where reflections start.
        event.time = (e + 1) * 4000 * 10;
        event.code = e == 1 ? "0E9999" : "1F9999";
        event.technique = "LS";
        d.events.append(event);
    }
    return SorWriter::write(d);
}

QByteArray csvOf(const QByteArray &sorBytes, bool withHeader)
{
    Sorfile trace(nullptr, false);
    if (!trace.loadSor(sorBytes, QStringLiteral("written.sor")))
        return {};
    return trace.toCsv(withHeader);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace WrittenTraces
