// The trace document's .sor file and CSV text: thin members over SorReader, SorWriter and
// CsvExport. GUI thread, like the rest of the document.
#include "document/Sorfile.h"

#include "document/CsvExport.h"
#include "document/ProgramSettings.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"

#include <QDebug>
#include <QDir>

#include <cmath>

TraceLoadResult Sorfile::loadSor(const QByteArray &data, const QString &path)
{
    m_filePath = path;
    m_fileName = myutils::fileName(path);
    m_revision = 200;

    const SorReadResult result =
        SorReader::parse(data, m_settings ? m_settings->groupIndex() : SorReader::defaultGroupIndex);
    if (!result.ok())
        return {brokenFileMessage(path, SorReader::reasonText(result))};

    const SorTraceData &trace = result.data;
    const quint8 modified = m_modified; // taking the events marks the trace modified
    m_revision = trace.revision;
    m_gen = trace.gen;
    m_sup = trace.sup;
    m_fxd = trace.fxd;
    m_dataPts = trace.dataPts;
    const SorEventsTrailer &t = trace.trailer;
    setKeyEvents(trace.events.size(), trace.events, t.endToEndLoss, t.endToEndMarkers[0],
                 t.endToEndMarkers[1], t.returnLossMarkers[0], t.returnLossMarkers[1], t.opticalReturnLoss);
    m_cursorA = trace.cursorA;
    m_cursorB = trace.cursorB;
    m_foreignBlocks = trace.foreignBlocks;
    setSamples(trace.samples);
    m_modified = modified;

    qDebug() << "checksum stored" << result.storedChecksum << "computed" << result.computedChecksum;
    return {};
}

QString Sorfile::brokenFileMessage(const QString &path, const QString &reason)
{
    return tr("File is broken or its format is wrong") + QLatin1Char('\n') +
           tr("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QByteArray Sorfile::saveSor() const
{
    SorTraceData trace;
    trace.revision = m_revision;
    trace.gen = m_gen;
    trace.sup = m_sup;
    trace.fxd = m_fxd;
    trace.dataPts = m_dataPts;
    trace.events = m_events.mid(0, m_eventCount);
    trace.trailer = m_trailer;
    trace.cursorA = m_cursorA;
    trace.cursorB = m_cursorB;
    trace.samples = m_raw;
    trace.foreignBlocks = m_foreignBlocks;
    return SorWriter::write(trace);
}

QByteArray Sorfile::toCsv(bool withHeader) const
{
    return CsvExport::text(m_gen, m_fxd, m_displayed, withHeader);
}

int Sorfile::timeToSampleIndex(double time) const
{
    const int n = m_raw.size();
    if (n == 0 || m_fxd.dataSpacing <= 0)
        return 0;
    const double position = TraceUnits::roundHalfAway(timeToPoint(time));
    if (!(position > 0.0)) // NaN included
        return 0;
    return position >= n - 1 ? n - 1 : static_cast<int>(position);
}
