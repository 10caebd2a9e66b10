#include "document/TzkWriter.h"

#include "document/myutils.h"

namespace
{

void appendNegated(QByteArray &out, const TzkSamples &samples, int n)
{
    for (int i = 0; i < n; ++i) {
        const int value = i < samples.size() ? samples.at(i) : 0;
        out.append(myutils::int16Bytes(qint16(-value)));
    }
}

/// A V1.1 file carries a single segment only as its coefficient: it may be written so only
/// when nothing else of the segment would be lost, its comment in particular.
bool fitsVersion11(const ShorteningSegmentList &segments)
{
    if (segments.size() > 1)
        return false;
    if (segments.isEmpty())
        return true;
    const QString &name = segments.first().name;
    return name == QLatin1String(" ") || name.isEmpty();
}

} // namespace

char TzkWriter::versionOf(const TzkTraceData &trace)
{
    if (trace.isVersion13)
        return '3';
    return fitsVersion11(trace.segments) ? '1' : '2';
}

QByteArray TzkWriter::write(const TzkTraceData &trace)
{
    const char version = versionOf(trace);
    QByteArray out("TZ-keeper file V1.");
    out.append(version);
    out.append(myutils::uint32Bytes(trace.serialNumber));
    out.append(char(trace.extraByte1));
    out.append(char(trace.extraByte2));
    out.append(myutils::uint16Bytes(trace.rvx));
    // A V1.1 file keeps its only segment as this coefficient alone: it must be that segment's.
    const bool onlySegment = version == '1' && trace.segments.size() == 1;
    out.append(myutils::floatBytes(onlySegment ? trace.segments.first().coefficient : trace.shortening));

    if (version != '1') {
        out.append(myutils::int32Bytes(qint32(trace.segments.size())));
        for (const ShorteningSegment &segment : trace.segments) {
            out.append(myutils::int32Bytes(segment.start));
            out.append(myutils::int32Bytes(segment.end));
            out.append(myutils::floatBytes(segment.coefficient));
            // A NUL inside the comment would end it early and shift every later record.
            QString name = segment.name;
            name.remove(QChar(0));
            out.append(myutils::toCp1251(name, true));
        }
    }

    for (const quint8 byte : {trace.param0, trace.pulseIndex, trace.rangeIndex, trace.averages, trace.param4,
                              trace.filter, trace.inputMode, trace.param7})
        out.append(char(byte));
    if (version == '3')
        out.append(char(1));

    const int n = qMin(trace.samples.size(), 0xFFFF);
    out.append(myutils::uint16Bytes(quint16(n)));
    appendNegated(out, trace.samples, n);
    if (trace.hasSecondTrace())
        appendNegated(out, trace.samplesB, n);
    return out;
}
