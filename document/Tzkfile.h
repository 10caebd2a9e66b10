#pragma once

#include "document/TraceColumns.h"
#include "document/TraceDocument.h"
#include "document/TraceLoadResult.h"
#include "document/TzkInfoRows.h"
#include "document/TzkTraceData.h"

#include <QList>
#include <QStringList>
#include <QVector>

class ProgramSettings;

// The trace document of the older trace format (.tzk): one or two traces of signed samples,
// the instrument settings they were recorded with, and the shortening segments through which
// sample positions become distances. GUI thread only; owned by its older-format window.
class Tzkfile : public TraceDocument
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
    QString supplierName() const override;
    QString serialNumberText() const;
    QString rvxText() const;
    QString averageText() const;
    QString pulseWidthText() const override;
    QString rangeText() const;
    QString filterText() const;
    QString modeText() const;
    QString shorteningText() const;
    /// ": " and the value of item 0..9; an empty text for any other item.
    QString infoValue(int item) const;
    /// Caption of item 0..12; an empty text outside.
    QString infoCaption(int item) const;
    TzkInfoRows infoBoxRows() const;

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
    /// The largest horizontal zoom: ten samples to a pixel, 32 for the oldest kind of file.
    double maxZoomX() const override { return m_oldestVariant ? 32.0 : sampleCount() / 10.0; }
    double maxZoomY() const override { return 32.0; }
    void accept(TraceDocumentVisitor &visitor) const override;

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

    // --- levels on a painted plot ---------------------------------------------------------------
    /// A plot as it was painted: its view and the scales the painting worked out.
    struct ScreenScale {
        int plotHeight = 0;
        int scrollX = 0;
        double zoomY = 1.0;
        int scrollY = 0;
        double pixelsPerSample = 0.0; ///< of the uniform scale
        qint32 zeroLineOffset = 0;    ///< px from the plot's top to the middle line
    };
    /// y of the first trace under x on a plot painted with scale.
    int levelAtScreen(int x, const ScreenScale &scale) const;

private:
    void takeTrace(const TzkTraceData &trace, bool oldestVariant);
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
    bool m_oldestVariant = false; ///< read from the oldest kind of file
};
