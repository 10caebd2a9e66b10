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
    takePath(path);

    const SorReadResult result =
        SorReader::parse(data, settings() ? settings()->groupIndex() : SorReader::defaultGroupIndex);
    if (!result.ok())
        return {brokenFileMessage(path, SorReader::reasonText(result))};

    const bool modified = modifiedFlag(); // taking the events marks the trace modified
    m_data = result.data;
    setSamples(m_data.samples);
    setModifiedFlag(modified);

    qDebug() << "checksum stored" << result.storedChecksum << "computed" << result.computedChecksum;
    return {};
}

QByteArray Sorfile::saveSor() const
{
    return SorWriter::write(m_data);
}

QByteArray Sorfile::toCsv(bool withHeader) const
{
    return CsvExport::text(m_data.gen, m_data.fxd, m_displayed, withHeader);
}

int Sorfile::timeToSampleIndex(double time) const
{
    const int n = m_data.samples.size();
    if (n == 0 || m_data.fxd.dataSpacing <= 0)
        return 0;
    const double position = TraceUnits::roundHalfAway(timeToPoint(time));
    if (!(position > 0.0)) // NaN included
        return 0;
    return position >= n - 1 ? n - 1 : static_cast<int>(position);
}
