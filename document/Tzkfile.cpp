/*
 * Holds one older-format trace in memory and answers questions about it: texts for the information
 * items, sample arrays, and levels on a painted plot. read passes the bytes to TzkReader, and only
 * an accepted result reaches takeTrace, which stores it and rebuilds the logarithmic arrays and
 * the extremes derived from it. Saving goes the other way through TzkWriter and uses the stored
 * trace alone, never the derived arrays.
 */
#include "document/Tzkfile.h"

#include "document/TraceDocumentVisitor.h"
#include "document/TraceFiles.h"
#include "document/TraceUnits.h"
#include "document/TzkColumns.h"
#include "document/TzkMath.h"
#include "document/TzkReader.h"
#include "document/TzkWriter.h"
#include "document/myutils.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// Lives as long as the program, so that samples() can return a reference even when the requested
// trace is absent.
const TzkSamples noSamples;

void extremes(const TzkSamples &values, qint16 &lowest, qint16 &highest)
{
    // minmax_element returns the end iterator for an empty range, which must not be dereferenced.
    if (values.isEmpty()) {
        lowest = highest = 0;
        return;
    }
    const auto range = std::minmax_element(values.cbegin(), values.cend());
    lowest = *range.first;
    highest = *range.second;
}

} // namespace

Tzkfile::Tzkfile(ProgramSettings *settings) : TraceDocument(settings)
{
    // The order is that of the item numbers in infoValue, with the three cursor items last; moving
    // a caption would put it beside another item's value.
    setCaptions(QStringList{tr("File name"), tr("Supplier name"), tr("Serial number"), tr("R VX"),
                            tr("Pulse width"), tr("Range"), tr("Average"), tr("Filter"), tr("Mode"),
                            tr("k shortening"), tr("Cursor A"), tr("Cursor B"), tr("A->B")});
}

void Tzkfile::accept(TraceDocumentVisitor &visitor) const
{
    visitor.visit(*this);
}

TraceLoadResult Tzkfile::read(const QByteArray &bytes, const QString &path)
{
    // Set before parsing, so the document has the new path even when the file is rejected; the
    // trace it held stays as it was in that case.
    setFilePath(path);
    try {
        const TzkReadResult result = TzkReader::parse(bytes);
        if (!result.ok())
            return {brokenFileMessage(path, TzkReader::reasonText(result))};
        takeTrace(result.data, result.oldestVariant);
        return {};
    } catch (const std::bad_alloc &) {
        return {brokenFileMessage(path, tr("not enough memory"))};
    }
}

void Tzkfile::takeTrace(const TzkTraceData &trace, bool oldestVariant)
{
    m_trace = trace;
    m_oldestVariant = oldestVariant;
    // The logarithmic arrays must be rebuilt before updateExtremes, which scans them too.
    m_logSamples = TzkMath::logarithmicSamples(m_trace.samples);
    m_logSamplesB = TzkMath::logarithmicSamples(m_trace.samplesB);
    updateExtremes();
}

void Tzkfile::updateExtremes()
{
    // This order fixes the array numbers 0..3 that minimum() and maximum() take and that
    // traceColumns computes when painting.
    const TzkSamples *arrays[4] = {&m_trace.samples, &m_trace.samplesB, &m_logSamples, &m_logSamplesB};
    for (int i = 0; i < 4; ++i)
        extremes(*arrays[i], m_minima[i], m_maxima[i]);
}

QByteArray Tzkfile::toByteArray() const
{
    return TzkWriter::write(m_trace);
}

bool Tzkfile::writeFile(const QString &path, QString *error) const
{
    return TraceFiles::writeWhole(path, toByteArray(), error);
}

const TzkSamples &Tzkfile::samples(int trace, bool logarithmic) const
{
    if (trace == 0)
        return logarithmic ? m_logSamples : m_trace.samples;
    if (trace == 1 && hasSecondTrace())
        return logarithmic ? m_logSamplesB : m_trace.samplesB;
    return noSamples;
}

QString Tzkfile::supplierName() const
{
    // The trace data has no supplier field, so the text is the same for every trace.
    return QStringLiteral("Marvex");
}

QString Tzkfile::serialNumberText() const
{
    return QString::number(m_trace.serialNumber);
}

QString Tzkfile::rvxText() const
{
    return QString::number(m_trace.rvx);
}

QString Tzkfile::averageText() const
{
    return QString::number(m_trace.averages);
}

QString Tzkfile::pulseWidthText() const
{
    return myutils::pulseWidthText(m_trace.pulseIndex);
}

QString Tzkfile::rangeText() const
{
    return m_trace.isVersion13 ? myutils::rangeTextV13(m_trace.rangeIndex)
                               : myutils::rangeText(m_trace.rangeIndex);
}

QString Tzkfile::filterText() const
{
    return m_trace.filter == 1 ? tr("On") : tr("Off");
}

QString Tzkfile::modeText() const
{
    return myutils::inputModeText(m_trace.inputMode);
}

QString Tzkfile::shorteningText() const
{
    // Six significant digits hide the float's rounding error: a stored 1.466 is shown as 1.466,
    // not 1.46599996.
    return QString::number(double(m_trace.shortening), 'g', 6);
}

QString Tzkfile::infoValue(int item) const
{
    QString value;
    switch (item) {
    case 0:
        value = fileName();
        break;
    case 1:
        value = supplierName();
        break;
    case 2:
        value = serialNumberText();
        break;
    case 3:
        value = rvxText();
        break;
    case 4:
        value = pulseWidthText();
        break;
    case 5:
        value = rangeText();
        break;
    case 6:
        value = averageText();
        break;
    case 7:
        value = filterText();
        break;
    case 8:
        value = modeText();
        break;
    case 9:
        value = shorteningText();
        break;
    default:
        return QString(); // the cursor items have captions only: the window computes them
    }
    return QStringLiteral(": ") + value;
}

QString Tzkfile::infoCaption(int item) const
{
    return caption(item);
}

TzkInfoRows Tzkfile::infoBoxRows() const
{
    // The values must follow the field order of TzkInfoRows. All fields are QStrings, so a swapped
    // pair would still compile.
    return {fileName(),  supplierName(), serialNumberText(), rvxText(),  pulseWidthText(),
            rangeText(), averageText(),  filterText(),       modeText(), shorteningText()};
}

int Tzkfile::levelAtScreen(int x, const ScreenScale &scale) const
{
    constexpr int leftMargin = 30; // px left of the plot
    const int n = sampleCount();
    const double perSample = scale.pixelsPerSample;
    const int span = TzkColumns::valueSpan(m_minima[0], m_maxima[0]);
    // An all-zero trace (or one not painted yet) lies on the middle line.
    if (n == 0 || span == 0 || !(perSample > 0.0) || !std::isfinite(perSample))
        return -scale.scrollY + scale.zeroLineOffset;
    // Undoes the horizontal mapping: x = 130 with no scroll and 0.5 px per sample gives (130 - 30)
    // / 0.5 = 200. The clamp works on doubles, before the conversion to int, so a far-off position
    // cannot overflow.
    const double position = TraceUnits::roundHalfAway((double(x) - leftMargin + scale.scrollX) / perSample);
    const int i = int(qBound(0.0, position, double(n - 1)));
    // With zoomY 1, a plot height of 400, a span of 200 and no scroll, a sample of 50 lies 100 px
    // from the middle line.
    return int(TraceUnits::roundHalfAway(scale.zoomY * scale.plotHeight * m_trace.samples.at(i) / span)) -
           scale.scrollY + scale.zeroLineOffset;
}
