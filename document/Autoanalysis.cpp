#include "document/Autoanalysis.h"

#include "AnalysisAbi.h"
#include "document/Sorfile.h"
#include "document/myutils.h"
#include "platform/TraceMath.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

QString &overriddenLibraryPath()
{
    static QString path;
    return path;
}

/// A text of the library, read up to its NUL but never past maxLength bytes.
QString libraryText(const char *text, size_t maxLength)
{
    if (!text)
        return QString();
    const void *end = std::memchr(text, 0, maxLength);
    const size_t length = end ? static_cast<size_t>(static_cast<const char *>(end) - text) : maxLength;
    return myutils::fromCp1251(QByteArray::fromRawData(text, static_cast<int>(length)), 0,
                               static_cast<qint64>(length));
}

bool isEndOfFiber(const KeyEvent &event)
{
    return event.code.size() > 1 &&
           (event.code.at(1) == QLatin1Char('E') || event.code.at(1) == QLatin1Char('D'));
}

} // namespace

Autoanalysis::Autoanalysis(Sorfile *trace)
{
    trace->copyRawPoints(m_raw);
    m_pointCount = m_raw.size();
    m_lossThreshold = trace->lossThreshold();
    m_reflectanceThreshold = trace->reflectanceThreshold();
    m_endOfFiberThreshold = trace->endOfFiberThreshold();
    m_backscatter = trace->backscatterCoefficient();
    m_pulseWidth = trace->pulseWidth();
    m_acquisitionOffset = trace->acquisitionOffset();
    m_userOffset = trace->userOffset();
    m_dataSpacing = trace->dataSpacing();
    m_groupIndex = trace->groupIndex();
    m_fibreStart = trace->fibreStart();
}

QString Autoanalysis::libraryPath()
{
    if (!overriddenLibraryPath().isEmpty())
        return overriddenLibraryPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libAnalysis.so"));
}

void Autoanalysis::setLibraryPath(const QString &path)
{
    overriddenLibraryPath() = path;
}

int Autoanalysis::run(KeyEventList &events, qint32 &endToEndLoss, qint32 &firstEventTime,
                      qint32 &lastEventTime, qint32 &zero, qint32 &lastEventTime2, quint16 &returnLoss)
{
    m_errorText.clear();
    const QString path = libraryPath();
    QLibrary library(path);
    const auto search = reinterpret_cast<DoAutoanalysisFunction>(library.resolve("DoAutoanalysis"));
    if (!search) {
        m_errorText = tr("The event-search library could not be loaded from %1:\n%2")
                          .arg(QDir::toNativeSeparators(path), library.errorString());
        return -1;
    }

    // Room for the records the library may write, cleared so that a record it leaves out
    // reads as empty rather than as stale memory.
    std::vector<AnalysisEvent> records(maxEvents);
    std::memset(static_cast<void *>(records.data()), 0, records.size() * sizeof(AnalysisEvent));
    const int reported = search(m_pointCount, m_raw.constData(), m_lossThreshold, m_reflectanceThreshold,
                                m_endOfFiberThreshold, m_backscatter, m_pulseWidth, m_acquisitionOffset,
                                m_userOffset, m_dataSpacing, m_groupIndex, records.data());
    const int count = qBound(0, reported, int(maxEvents));

    events.clear();
    convertRecords(records.data(), count, events);
    endToEndLoss = firstEventTime = lastEventTime = zero = lastEventTime2 = 0;
    returnLoss = 0;
    if (!events.isEmpty())
        deriveTotals(events, endToEndLoss, firstEventTime, lastEventTime, lastEventTime2, returnLoss);
    return events.size();
}

int Autoanalysis::run(KeyEventList &events, SorEventsTrailer &trailer)
{
    return run(events, trailer.endToEndLoss, trailer.endToEndMarkers[0], trailer.endToEndMarkers[1],
               trailer.returnLossMarkers[0], trailer.returnLossMarkers[1], trailer.opticalReturnLoss);
}

int Autoanalysis::findEvents(KeyEventList &events)
{
    qint32 endToEndLoss, firstEventTime, lastEventTime, zero, lastEventTime2;
    quint16 returnLoss;
    return run(events, endToEndLoss, firstEventTime, lastEventTime, zero, lastEventTime2, returnLoss);
}

void Autoanalysis::convertRecords(const void *records, int count, KeyEventList &events) const
{
    // The library counts times from data point 0; the trace stores them from the start of the
    // fibre, where another maker's software looks for them.
    const auto storedTime = [this](qint32 time) {
        return m_fibreStart.pointToTime(TraceMath::timeToPoint(time, m_dataSpacing).value_or(0.0));
    };
    const auto *record = static_cast<const AnalysisEvent *>(records);
    const double lastPoint = m_pointCount - 1;
    for (int i = 0; i < count; ++i, ++record) {
        // A record that lies outside the trace would become a position outside the samples.
        const std::optional<double> position = TraceMath::timeToPoint(record->time, m_dataSpacing);
        if (!position || *position < 0.0 || *position > lastPoint)
            continue;
        // Nothing before the start of the fibre (the launch cable) is an event of the fibre.
        const bool launch = isLaunchRecord(i, *position);
        if (!launch && *position < m_fibreStart.point())
            continue;
        KeyEvent event;
        event.time = launch ? 0 : storedTime(record->time);
        event.reflectance = record->reflectance;
        for (int m = 0; m < 4; ++m)
            event.markers[m] = storedTime(record->markers[m]);
        event.markers[4] = launch ? 0 : storedTime(record->markers[4]);
        event.attenuation = record->attenuation;
        event.loss = record->loss;
        event.code = libraryText(record->code, 6);
        event.technique = libraryText(record->technique, 2);
        event.comment = libraryText(record->comment, 255);
        events.append(event);
    }
}

/// The first record is the launch. When the offsets put the start of the fibre down the trace,
/// the launch is the event there: a first record before it, or within a pulse after it, is
/// placed on it. Without offsets the records stay where the search put them.
bool Autoanalysis::isLaunchRecord(int index, double position) const
{
    const double start = m_fibreStart.point();
    if (index != 0 || start <= 0.0)
        return false;
    const double pulse = TraceMath::pulseLengthInPoints(m_pulseWidth, m_dataSpacing).value_or(0);
    return position <= start + pulse;
}

void Autoanalysis::deriveTotals(const KeyEventList &events, qint32 &endToEndLoss, qint32 &firstEventTime,
                                qint32 &lastEventTime, qint32 &lastEventTime2, quint16 &returnLoss) const
{
    std::vector<TraceMath::EventLossTerms> terms;
    terms.reserve(static_cast<size_t>(events.size()));
    // The fibre before an event runs from the event before it, as the trace document sums it.
    qint32 sectionStart = 0;
    for (const KeyEvent &event : events) {
        terms.push_back({sectionStart, event.time, static_cast<int16_t>(event.attenuation), event.loss,
                         isEndOfFiber(event)});
        sectionStart = event.time;
    }
    endToEndLoss =
        TraceMath::sumEndToEndLoss(terms.data(), static_cast<int>(terms.size()), m_groupIndex).value_or(0);

    firstEventTime = events.first().time;
    lastEventTime = lastEventTime2 = events.last().time;

    const TraceMath::Samples samples{m_raw.constData(), m_raw.size()};
    // From the start of the fibre to the last event, as the return-loss markers say.
    const double lastPosition = m_fibreStart.timeToPoint(events.last().time);
    const double orl = TraceMath::returnLossOf(samples, m_fibreStart.point(), lastPosition, m_dataSpacing,
                                               m_pulseWidth, m_backscatter)
                           .value_or(0.0);
    // In 0.001 dB, as other makers' software reads the field.
    returnLoss = TraceMath::returnLossField(orl);
}
