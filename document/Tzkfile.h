#pragma once

#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "document/TzkTraceData.h"

#include <QList>
#include <QStringList>
#include <QVector>

class ProgramSettings;

// The trace document of the older trace format (.tzk): one or two traces of signed samples,
// the instrument settings they were recorded with, and the shortening segments through which
// sample positions become distances. It derives from Sorfile so that windows and printing hold
// both kinds in the same places; it overrides nothing, and none of the SR-4731 fields has a
// meaning for it. GUI thread only; owned by its older-format window.
class Tzkfile : public Sorfile
{
    Q_OBJECT

public:
    static constexpr int infoCaptionCount = 13; ///< the value items 0..9, then cursor A, cursor B, A->B
    static constexpr int infoValueCount = 10;

    explicit Tzkfile(ProgramSettings *settings);

    // --- file --------------------------------------------------------------------------------
    /// Stores the path, then reads the whole file. When it is rejected the result holds the
    /// message for the user: the file and the reader's reason.
    TraceLoadResult read(const QByteArray &bytes, const QString &path);
    /// The file image of the document (V1.1, V1.2 or V1.3).
    QByteArray toByteArray() const;
    /// Writes the file image whole (TraceFiles::writeWhole): an old file at path stays intact unless
    /// the new one is complete. Changes nothing in the document; error receives the reason.
    bool writeFile(const QString &path, QString *error = nullptr) const;
    const TzkTraceData &traceData() const { return m_trace; }

    // --- information items ---------------------------------------------------------------------
    QString supplierName() const;
    QString serialNumberText() const;
    QString rvxText() const;
    QString averageText() const;
    QString pulseWidthText() const;
    QString rangeText() const;
    QString filterText() const;
    QString modeText() const;
    QString shorteningText() const;
    /// ": " and the value of item 0..9; an empty text for any other item.
    QString infoValue(int item) const;
    /// Caption of item 0..12; an empty text outside.
    QString infoCaption(int item) const;

    // --- samples -------------------------------------------------------------------------------
    int sampleCount() const { return m_trace.samples.size(); }
    bool hasSecondTrace() const { return m_trace.hasSecondTrace(); }
    bool isVersion13() const { return m_trace.isVersion13; }
    float shortening() const { return m_trace.shortening; }
    quint8 rangeIndex() const { return m_trace.rangeIndex; }
    /// trace 0 or 1 (second trace), linear or logarithmic; empty for a trace that is not there.
    const TzkSamples &samples(int trace, bool logarithmic) const;
    /// Smallest and largest value of array 0..3: samples, samplesB, logSamples, logSamplesB.
    qint16 minimum(int array) const { return array >= 0 && array < 4 ? m_minima[array] : 0; }
    qint16 maximum(int array) const { return array >= 0 && array < 4 ? m_maxima[array] : 0; }
    /// Pixels per sample of each segment, as the window's last painting laid them out.
    const QVector<double> &segmentScale() const { return m_segmentScale; }

    // --- shortening segments (TzkfileSegments.cpp) ----------------------------------------------
    int segmentCount() const { return m_trace.segments.size(); }
    const ShorteningSegmentList &segments() const { return m_trace.segments; }
    qint32 segmentStart(int index) const;
    qint32 segmentEnd(int index) const;
    /// -1 for a negative index, 0 past the end.
    float segmentCoefficient(int index) const;
    QString segmentName(int index) const;
    /// Ignored for an index outside the list or a coefficient that is not a positive number.
    void setSegmentCoefficient(float coefficient, int index);
    void setSegmentName(const QString &name, int index);
    /// Moves the boundary between segments index and index + 1 to about distance metres; false
    /// (and nothing changed) when either segment would keep fewer than 5 samples.
    bool setSegmentEnd(double distance, int index);
    /// Gives the samples first..last the coefficient, splitting and merging segments.
    void applyShortening(int first, int last, float coefficient);

    // --- distances -----------------------------------------------------------------------------
    /// Metres from the trace start to the sample; 0 without segments.
    double sampleToDistance(int sample) const;
    double traceLength() const { return sampleToDistance(sampleCount()); }
    /// The sample under screen x of a plot plotWidth wide (30 px margin on the left), 0..n.
    int screenToSample(int x, int plotWidth, double zoomX, int scrollX) const;
    /// "%1 %2" of the distance under x in whole metres, in km from 1000 m on; "---" without a scale.
    QString distanceText(int x, int plotWidth, double zoomX, int scrollX) const;

    // --- scales of the last painting --------------------------------------------------------------
    /// y of the first trace under x with the scale of the last painting.
    int levelAtScreen(int x, int plotHeight, int scrollX, double zoomY, int scrollY) const;
    /// Keeps the segments' pixels per sample of a painting (its window's).
    void setSegmentScale(const QVector<double> &scales) { m_segmentScale = scales; }

private:
    void takeTrace(const TzkTraceData &trace, double maxZoomX);
    void updateExtremes();
    /// Metres per sample in the segment.
    double metresPerSample(int index) const;
    /// Keeps the file coefficient equal to the only segment's.
    void syncShortening();

    TzkTraceData m_trace;
    TzkSamples m_logSamples;
    TzkSamples m_logSamplesB;
    qint16 m_minima[4] = {0, 0, 0, 0}; ///< samples, samplesB, logSamples, logSamplesB
    qint16 m_maxima[4] = {0, 0, 0, 0};
    QVector<double> m_segmentScale; ///< px per sample of each segment, from the last painting
    QStringList m_captions;
};
