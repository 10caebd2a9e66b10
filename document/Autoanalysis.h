#pragma once

#include "document/FibreStart.h"
#include "document/KeyEvent.h"
#include "document/SorBlocks.h"
#include "document/TracePoints.h"

#include <QObject>
#include <QString>

class Sorfile;

// The bridge to the event-search library libAnalysis.so: takes a snapshot of a trace's raw
// samples and analysis parameters, runs the search and turns its records into key events.
// GUI thread; blocks it for the duration of the search.
class Autoanalysis : public QObject
{
    Q_OBJECT

public:
    /// At most this many records come back from one search.
    static constexpr int maxEvents = 100;

    explicit Autoanalysis(Sorfile *trace);

    /// Replaces events by the events found and returns their number. Returns -1 and leaves
    /// events untouched when the library or its export cannot be loaded (see errorText).
    /// returnLoss: the ORL up to the last event in 0.001 dB, as the file stores it.
    int run(KeyEventList &events, qint32 &endToEndLoss, qint32 &firstEventTime, qint32 &lastEventTime,
            qint32 &zero, qint32 &lastEventTime2, quint16 &returnLoss);

    /// run() with the values stored after the events in one value.
    int run(KeyEventList &events, SorEventsTrailer &trailer);

    /// run() without the derived values.
    int findEvents(KeyEventList &events);

    /// Why the last run failed, for the user; empty after a successful run.
    QString errorText() const { return m_errorText; }

    /// The library file: libAnalysis.so beside the executable, unless a test replaced it.
    static QString libraryPath();
    static void setLibraryPath(const QString &path);

private:
    void convertRecords(const void *records, int count, KeyEventList &events) const;
    bool isLaunchRecord(int index, double position) const;
    void deriveTotals(const KeyEventList &events, qint32 &endToEndLoss, qint32 &firstEventTime,
                      qint32 &lastEventTime, qint32 &lastEventTime2, quint16 &returnLoss) const;

    TracePoints m_raw;
    qint32 m_pointCount = 0;
    quint16 m_lossThreshold = 0;
    quint16 m_reflectanceThreshold = 0;
    quint16 m_endOfFiberThreshold = 0;
    qint16 m_backscatter = 0;
    qint16 m_pulseWidth = 0;
    qint32 m_acquisitionOffset = 0;
    qint32 m_userOffset = 0;
    qint32 m_dataSpacing = 0;
    qint32 m_groupIndex = 0;
    FibreStart m_fibreStart; ///< the events found are stored counted from it
    QString m_errorText;
};
