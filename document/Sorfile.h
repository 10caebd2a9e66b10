#pragma once

#include "document/CursorReadoutTexts.h"
#include "document/FibreStart.h"
#include "document/KeyEvent.h"
#include "document/MeasurementParameters.h"
#include "document/SorBlocks.h"
#include "document/SorInfoRows.h"
#include "document/SorTraceData.h"
#include "document/TraceColumns.h"
#include "document/TraceDocument.h"
#include "document/TraceLoadResult.h"
#include "document/TracePoints.h"
#include "platform/TraceMath.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct DeviceCapabilities;
class ProgramSettings;

// One OTDR trace in memory: the fields of a .sor file, the samples in three forms (raw,
// filtered, displayed), the key events and the cursors of the vendor block. How a window
// shows it (visibility, the scale of a painting) is that window's trace item's. GUI thread
// only; owned by the trace window that shows it.
class Sorfile : public TraceDocument
{
    Q_OBJECT

public:
    static constexpr int captionCount = 24;

    Sorfile(ProgramSettings *settings, bool isMeasurement);
    ~Sorfile() override;

    // --- filter, largest zooms ------------------------------------------------------------
    bool isFiltered() const { return m_filtered != 0; }
    void setFiltered(bool filtered);
    /// The largest zooms the samples bear: ten points to a pixel across, 32 levels up.
    double maxZoomX() const override { return m_data.samples.size() / 10.0; }
    double maxZoomY() const override { return 32.0; }
    void accept(TraceDocumentVisitor &visitor) const override;

    // --- file and state flags --------------------------------------------------------------
    void setFilePath(const QString &path) override;
    void setFileName(const QString &name) override;
    /// A new measurement not yet saved is named again in the current language.
    void retranslateNewMeasurementName();
    /// The trace is a new measurement not saved yet: named "New measurement" and the number (in
    /// the current language), without a file, so that no save writes over a file of an earlier
    /// measurement. Its samples and its modified flag stay.
    void renameAsNewMeasurement(int measurementNumber);
    bool isMeasurement() const { return m_isMeasurement != 0; }
    void clearMeasurement() { m_isMeasurement = 0; }
    /// A measurement document has nothing to save before its first data.
    bool isModified() const override;
    bool hasData() const { return m_hasData != 0; }
    void setHasData(bool hasData) { m_hasData = hasData ? 1 : 0; }

    // --- instrument of a measurement -------------------------------------------------------
    quint32 deviceType() const { return m_deviceType; }
    /// What the instrument's device type offers.
    const DeviceCapabilities &capabilities() const;
    bool hasExtendedRange() const { return m_extendedRange != 0; }
    quint8 samplingVariant() const { return m_samplingVariant; }
    bool highResolutionSupported() const { return m_highResSupported != 0; }
    bool highResolutionChosen() const { return m_highResChosen != 0; }
    void setHighResolutionChosen(bool chosen) { m_highResChosen = chosen ? 1 : 0; }
    /// Describes the instrument that measures into this trace.
    void setInstrument(quint32 deviceType, bool extendedRange, quint8 samplingVariant, bool highResSupported,
                       qint16 moduleKind, const QList<short> &deviceWavelengths);
    qint16 moduleKind() const { return m_moduleKind; }
    QList<short> deviceWavelengths() const { return m_deviceWavelengths; }
    MeasurementParameters measurementParameters() const { return m_parameters; }
    void setMeasurementParameters(const MeasurementParameters &parameters) { m_parameters = parameters; }
    bool twoWavelengthsChosen() const { return m_twoWavelengths != 0; }
    void setTwoWavelengthsChosen(bool chosen);
    bool takeParameterChanges(bool &twoWavelengths);

    // --- file blocks -------------------------------------------------------------------------
    qint16 revision() const { return m_data.revision; }
    const SorGenParams &genParams() const { return m_data.gen; }
    void setGenParams(const SorGenParams &gen) { m_data.gen = gen; }
    const SorSupParams &supParams() const { return m_data.sup; }
    void setSupParams(const SorSupParams &sup) { m_data.sup = sup; }
    const SorFxdParams &fxdParams() const { return m_data.fxd; }
    void setFxdParams(const SorFxdParams &fxd) { m_data.fxd = fxd; }
    const SorEventsTrailer &eventsTrailer() const { return m_data.trailer; }
    const QList<SorForeignBlock> &foreignBlocks() const { return m_data.foreignBlocks; }

    // --- .sor file and CSV text (SorfileIo.cpp) -------------------------------------------------
    /// Reads a whole .sor file into this new document. When the file is rejected the result
    /// holds the message for the user and the caller discards the document. Leaves the
    /// modified and has-data flags as they were.
    TraceLoadResult loadSor(const QByteArray &data, const QString &path);
    /// The complete .sor file of the trace (raw samples, cursors as stored); changes nothing.
    QByteArray saveSor() const;
    /// CSV text of the displayed samples, Windows-1251.
    QByteArray toCsv(bool withHeader) const;
    /// Sample index of a time in 100 ps, limited to the trace: times of events, markers and
    /// cursors may lie outside it. 0 for a trace without samples or a usable spacing.
    int timeToSampleIndex(double time) const;

    qint16 nominalWavelength() const { return m_data.gen.nominalWavelength; }
    qint32 userOffset() const { return m_data.gen.userOffset; }
    qint16 pulseWidth() const { return m_data.fxd.pulseWidth; }
    qint32 dataSpacing() const { return m_data.fxd.dataSpacing; }
    qint32 groupIndex() const { return m_data.fxd.groupIndex; }
    qint32 acquisitionOffset() const { return m_data.fxd.acquisitionOffset; }
    quint16 lossThreshold() const { return m_data.fxd.lossThreshold; }
    quint16 reflectanceThreshold() const { return m_data.fxd.reflectanceThreshold; }
    quint16 endOfFiberThreshold() const { return m_data.fxd.endOfFiberThreshold; }
    qint16 backscatterCoefficient() const { return m_data.fxd.backscatter; }
    void setThresholds(quint16 loss, quint16 reflectance, quint16 endOfFiber, qint16 backscatter);
    void setGroupIndices(qint32 groupIndex1310, qint32 groupIndex1550);
    qint32 groupIndex1310() const { return m_groupIndex1310; }
    qint32 groupIndex1550() const { return m_groupIndex1550; }
    void setCurrentDateTime();
    QString supplierName() const override { return m_data.sup.supplierName; }
    QString mainframeId() const { return m_data.sup.mainframeId; }
    QString mainframeSerial() const { return m_data.sup.mainframeSerial; }
    QString moduleId() const { return m_data.sup.moduleId; }
    QString moduleSerial() const { return m_data.sup.moduleSerial; }

    // --- samples -------------------------------------------------------------------------------
    int pointCount() const { return m_data.dataPts.pointCount; }
    const TracePoints &displayedPoints() const { return m_displayed; }
    const TracePoints &rawPoints() const { return m_data.samples; }
    /// Built from the raw samples on first use after they change (the filter costs more than
    /// reading a trace, and most traces are never shown filtered).
    const TracePoints &filteredPoints() const;
    void copyRawPoints(TracePoints &target) const { target = m_data.samples; }
    /// Takes new raw samples: finds the lowest and highest, then rebuilds the derived data.
    void setSamples(const TracePoints &samples);
    quint16 minSample() const { return m_minSample; }
    quint16 maxSample() const { return m_maxSample; }
    double minLevel() const { return m_minLevel; }
    double maxLevel() const { return m_maxLevel; }
    double levelSpan() const { return m_maxLevel - m_minLevel; }
    void updateDerivedData();
    void buildFilteredPoints() const;
    int distanceDecimals() const { return m_distanceDecimals; }
    void updateDistanceDecimals();

    // --- cursors of the vendor block (times in 100 ps) ------------------------------------------
    qint32 cursorATime() const { return m_data.cursorA; }
    qint32 cursorBTime() const { return m_data.cursorB; }
    void setCursorTimes(qint32 cursorA, qint32 cursorB);

    // --- key events -----------------------------------------------------------------------------
    int eventCount() const { return m_data.events.size(); }
    const KeyEventList &keyEvents() const { return m_data.events; }
    qint32 endToEndLoss() const { return m_data.trailer.endToEndLoss; }
    /// Replaces the events and the values stored after them; marks the trace modified. Adding
    /// and editing one event goes through EventEdit.
    void setKeyEvents(const KeyEventList &events, const SorEventsTrailer &trailer);
    /// The sections an event is measured on, in data points: its own markers where they make a
    /// section before it (marker 1 < marker 2 <= event) and after it (event <= marker 3 < marker 4)
    /// inside the trace; otherwise the fibre between it and its neighbour, from where the trace
    /// has come back to the backscatter after the earlier of the two (backscatterAfter).
    TraceMath::Sections eventSections(int index) const;
    /// Where the trace has come back to the backscatter after an event at `position`: one pulse
    /// on, and after a reflection past its peak and its steep fall.
    double backscatterAfter(double position, bool reflective) const;
    /// Reflectance (0.001 dB) of a reflection starting at `position`, its peak looked for on the
    /// raw samples; "not set" when it cannot be measured.
    int measuredReflectance(double position) const;
    void deleteEvent(int index);
    /// Removes the events whose rounded positions lie in [from, to]; the event at the start of
    /// the fibre only when both ends take it in (from < its position, or from = to). Returns how
    /// many went.
    int deleteEventsInRange(double from, double to);
    /// How many events deleteEventsInRange would remove.
    int countEventsInRange(double from, double to) const;
    void setEventComment(int index, const QString &text);
    void setCandidateEvents(const KeyEventList &candidates);
    const KeyEventList &candidateEvents() const { return m_candidates; }
    bool isFreeEventPosition(double position) const;
    int eventMarkerDefaults(double position, double leftEnd, double rightStart, double &leftStart,
                            double &rightEnd) const;

    // Event fields by index: the plain forms answer 0 (or an empty text) outside the list; the
    // At forms are for indices the caller knows to be valid.
    qint32 eventTime(int index) const { return eventOrEmpty(index).time; }
    qint32 eventTimeAt(int index) const { return eventTime(index); }
    qint32 eventReflectance(int index) const { return eventOrEmpty(index).reflectance; }
    qint32 eventReflectanceAt(int index) const { return eventReflectance(index); }
    quint16 eventAttenuation(int index) const { return eventOrEmpty(index).attenuation; }
    quint16 eventAttenuationAt(int index) const { return eventAttenuation(index); }
    qint16 eventLoss(int index) const { return eventOrEmpty(index).loss; }
    qint16 eventLossAt(int index) const { return eventLoss(index); }
    qint32 eventMarker(int marker, int index) const;
    qint32 eventMarkerAt(int marker, int index) const { return eventMarker(marker, index); }
    QString eventCode(int index) const { return eventOrEmpty(index).code; }
    QString eventComment(int index) const { return eventOrEmpty(index).comment; }
    /// Data-point position of an event, kept inside the trace.
    double eventPosition(int index) const;

    // --- losses (levels in dB, positions in data points) -------------------------------------------
    qint32 computeEndToEndLoss() const;
    void updateEndToEndLoss();
    /// After a change of the events from `before`: the stored end-to-end loss moves by what the
    /// change moved the sum (the sum itself when none is stored).
    void updateEndToEndLoss(const KeyEventList &before);
    /// The first event at the very start of the fibre (distances count from 0): no fibre lies
    /// before it to measure a loss or an attenuation on.
    bool startsFibre(int index) const;
    /// Where the trace has come back to the backscatter after the launch.
    double backscatterAfterLaunch() const;
    /// Index of the event where the fibre ends: the first end-of-fibre event, else the last
    /// event; -1 without events. Other makers store echoes in the noise after the end.
    int fiberEndEvent() const;
    /// Whether an event marks the end of the fibre; without one the fibre runs on past the trace.
    bool hasFiberEnd() const;
    /// Metres from the start of the fibre (the first event when it lies beyond the pulse, else
    /// data point 0) to its end event; empty without events or when that measures no fibre.
    std::optional<double> fiberLength() const;
    QString fiberLengthText() const;
    /// Level (dB, 0 or negative) at a position, read as a plot pixelsPerPoint wide per point
    /// shows it (the highest point of a pixel when points are closer than one).
    double levelAt(double position, double pixelsPerPoint = 1.0) const;
    bool fitLine(double &slope, double &intercept, double &attenuation, double a, double b) const;
    bool twoLineLoss(double &leftSlope, double &leftIntercept, double &rightSlope, double &rightIntercept,
                     double &loss, double position, double leftStart, double leftEnd, double rightStart,
                     double rightEnd) const;
    /// The lines over two sections and the loss between them at `position`; empty when a fit
    /// fails, reads a "no data" sample or is no honest measurement.
    std::optional<TraceMath::TwoLineLoss> fitSections(double position,
                                                      const TraceMath::Sections &sections) const;
    double reflectance(double a, double b) const;
    double returnLoss(double a, double b) const;
    QString autosaveName(const QString &prefix, bool wavelength, bool range, bool pulse, bool resolution,
                         bool averaging) const;

    // --- measurement trace (SorfileMeasurement.cpp) ------------------------
    /// Prepares a trace made as a measurement document for the instrument described (its
    /// identity as detected) and the last choices of the settings; choices that do not fit the
    /// instrument become its defaults.
    void initNewMeasurement(quint32 deviceType, quint8 extendedRange, quint8 samplingVariant,
                            quint8 highResSupported, qint16 wavelength, quint16 moduleKind,
                            const QList<short> &deviceWavelengths, const QString &serialNumber,
                            const QString &instrumentName, const QString &modelText, int measurementNumber,
                            ProgramSettings *settings);
    /// Takes one measured block (copied); count must equal the samples' size and be at least 2,
    /// otherwise the block is ignored and false returned. elapsedSeconds -1: untimed.
    bool setMeasurementData(const TracePoints &samples, int count, quint16 lowest, quint16 highest,
                            int elapsedSeconds, const MeasurementParameters &mp);
    /// The eight parameter bytes, byte 0 (wavelength index) lowest.
    quint64 measurementChoices() const;

    // --- measurement set-up ---------------------------------------------------------------------
    void applyParameters(MeasurementParameters mp, quint8 wavelengthIndex, quint16 lossThreshold,
                         quint16 reflectanceThreshold, quint16 endOfFiberThreshold, qint16 backscatter,
                         const QString &cableId, const QString &fiberId, qint16 fiberType,
                         const QString &originatingLocation, const QString &terminatingLocation,
                         const QString &cableCode, const QString &dataFlag, const QString &operatorName);
    void recalcAcquisition();
    /// The wavelength of a choice index in the instrument's wavelength list (0 for none).
    int wavelengthForIndex(int index) const;
    /// The program chooses the wavelength of a measurement (false: the instrument has one wavelength,
    /// or offers no list to choose from, and measures at the wavelength it reported).
    bool wavelengthChosen() const;
    /// The wavelength a measurement with this wavelength index is made at, in nm.
    int measuredWavelength(int wavelengthIndex) const;
    double relativeScale(double a, double b, double c) const;

    // --- choice and vocabulary texts of this trace ------------------------------------------------
    QString rangeChoiceText(int index, bool keyForm) const;
    QString resolutionChoiceText(int index, bool keyForm) const;
    QString averagingChoiceText(int index, bool keyForm) const;
    /// The resolution the instrument measures with, as resolutionChoiceText names it: the chosen
    /// one, or for instruments that sample by the range the one of the range.
    QString measuredResolutionText(bool keyForm) const;
    int fiberTypeIndex() const;
    int conditionIndex() const;
    int traceTypeIndex() const;

    // --- value texts ------------------------------------------------------------------------------
    QString dateTimeText() const;
    QString wavelengthText() const;
    QString pulseWidthText() const override;
    QString distanceText(double points) const;
    QString traceLengthText() const;
    QString resolutionText() const;
    QString averagingTimeText() const;
    QString averagesText() const;
    QString groupIndexText(int which = -1) const;
    /// The analysis thresholds as the parameters window shows them: "00.200", "-40.000", "03.000",
    /// "-80.0" (reflectance and backscatter are stored as magnitudes and shown negative).
    QString lossThresholdText() const;
    QString reflectanceThresholdText() const;
    QString endOfFiberThresholdText() const;
    QString backscatterText() const;
    QString fiberTypeText() const;
    QString conditionText() const;
    QString traceTypeText() const;

    // --- conversions ------------------------------------------------------------------------------
    /// Metres of x data points (a length, or a position counted from data point 0); rounded to
    /// decimals when decimals >= 0. 0 when the group index or the data spacing cannot be used.
    double pointToDistance(double x, int decimals = -1) const;
    /// Data points of a stretch of time in 100 ps (or of a time counted from data point 0, as the
    /// cursors of the vendor block are).
    double timeToPoint(double t) const;
    double timeToDistance(double t, int decimals = -1) const;
    /// Time in 100 ps of a number of data points, rounded; 0 without a usable data spacing.
    qint32 pointToTime(double position) const;
    /// The start of the fibre under test: event times and the distances shown count from it.
    FibreStart fibreStart() const;
    /// Data-point position of a stored event or marker time.
    double eventTimeToPoint(double time) const;
    /// The time stored for an event or marker at a data-point position.
    qint32 pointToEventTime(double position) const;
    /// Metres from the start of the fibre to a position; negative before it (the launch cable).
    double distanceFromStart(double position) const;
    /// The position lying metres from the start of the fibre (the inverse of distanceFromStart);
    /// nothing without a usable data spacing and group index.
    std::optional<double> positionFromStart(double metres) const;
    /// distanceText of the distance from the start of the fibre to a position.
    QString distanceFromStartText(double position) const;
    int levelToY(double level, int height, double zoomY, int scrollY) const;
    int sampleToY(int sample, int height, double zoomY, int scrollY) const;

    // --- information items and box texts (SorfileInformation.cpp) -----------------------------------
    /// ": " and the value of information item id (the ids of InfoItem, as print settings store
    /// them); the cursor items show readouts (the trace
    /// window's, where its cursors cross this trace), "---" without them.
    QString infoValue(int id, const CursorReadoutTexts &readouts = CursorReadoutTexts()) const;
    QString endToEndLossText() const;
    QString orlText() const;
    QString attenuationText() const;
    SorInfoRows infoBoxRows() const;

private:
    // An edit of one event works on the list and its sections.
    friend class EventEdit;

    void translateCaptions();
    /// The event at index, or an empty event outside the list.
    const KeyEvent &eventOrEmpty(int index) const;
    /// Loss of event `index` over its sections (eventSections); empty when it cannot be had.
    std::optional<double> measuredSectionLoss(int index) const;
    void removeEvents(int first, int last);
    qint32 endToEndLossOf(const KeyEventList &events) const;
    static int fiberEndEventOf(const KeyEventList &events);
    /// The first and last index of the events deleteEventsInRange takes; -1 and -1 for none.
    std::pair<int, int> eventsInRange(double from, double to) const;
    void joinSections(int previousIndex, int nextIndex);
    /// Loss of an event at `position` over two sections; empty when a fit fails or is not honest.
    std::optional<double> honestLoss(double position, const TraceMath::Sections &sections) const;
    /// Attenuation of a section; empty when the fit fails or is not honest.
    std::optional<double> honestAttenuation(double start, double end) const;
    /// Whether the points a fit from a to b reads hold a "no data" sample: no level to fit.
    bool holdsNoData(double a, double b) const;
    /// The first point at or after `start` (and before `end`) past every "no data" sample.
    double pastNoData(double start, double end) const;
    double deadZonePoints() const;

    quint8 m_filtered = 0;
    int m_newMeasurementNumber = -1; ///< of the name "New measurement<n>" until the trace has its own
    quint8 m_isMeasurement = 0;
    quint8 m_hasData = 0;
    quint32 m_deviceType = 0;
    quint8 m_extendedRange = 0;
    quint8 m_samplingVariant = 0;
    quint8 m_highResSupported = 0;
    quint8 m_highResChosen = 0;
    MeasurementParameters m_parameters;
    quint8 m_twoWavelengths = 0;
    quint8 m_twoWavelengthsChanged = 0;

    /// What the .sor file holds (the raw samples, the events in file order, the vendor cursors,
    /// other makers' blocks written back unchanged); read and written as one value.
    SorTraceData m_data;
    qint16 m_moduleKind = 0;
    QList<short> m_deviceWavelengths;
    qint32 m_groupIndex1310 = 0;
    qint32 m_groupIndex1550 = 0;

    TracePoints m_displayed;
    mutable TracePoints m_filteredPoints; ///< valid only while m_filterInput.valid
    /// What the filtered samples are built from: the pulse width and data spacing as they were
    /// when the raw samples last changed, so that a late build gives what an early one would.
    struct FilterInput {
        qint16 pulseWidth = 0;
        qint32 dataSpacing = 0;
        bool valid = true; ///< m_filteredPoints holds the filtered raw samples
    };
    mutable FilterInput m_filterInput;

    quint16 m_minSample = 0;
    quint16 m_maxSample = 0;
    double m_minLevel = 0.0;
    double m_maxLevel = 0.0;
    qint32 m_distanceDecimals = 0;

    KeyEventList m_candidates; ///< analysis results kept as defaults for new events
};
