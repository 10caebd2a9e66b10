// The measurement side of the trace document: preparing a trace for an instrument and taking
// measured blocks. GUI thread only.

#include "document/Sorfile.h"

#include "document/DeviceCapabilities.h"
#include "document/ProgramSettings.h"
#include "document/myutils.h"

#include <cmath>
#include <limits>

namespace
{

/// Averaging-time limit in seconds by averaging index (0 = live).
constexpr int averagingLimitSeconds[] = {0, 15, 30, 60, 120, 180, 300, 600};
// Follows the table's size, now 8, so indices 0 to 7 are valid and a new entry moves the limit
// checks along with it.
constexpr int averagingChoiceCount = int(sizeof averagingLimitSeconds / sizeof averagingLimitSeconds[0]);

constexpr int newTracePoints = 4096;
const QString blank = QStringLiteral(" ");

// Narrows a double to an integer type. The bounding comes before the cast because converting an
// out-of-range double is undefined in C++; for qint16, 40000 gives 32767. The cast drops the
// fraction, so 12.9 gives 12. T must be an integer type, since min() of a floating type is its
// smallest positive value.
template <typename T> T clampTo(double value)
{
    // NaN and infinities have no sensible bound to go to, so they become 0.
    if (!std::isfinite(value))
        return 0;
    return static_cast<T>(
        qBound<double>(std::numeric_limits<T>::min(), value, std::numeric_limits<T>::max()));
}

} // namespace

// --- new measurement --------------------------------------------------------------------------------

void Sorfile::retranslateNewMeasurementName()
{
    // A negative number means the document does not carry a generated name, and its file name is
    // left alone. tr() is looked up on every call, so calling this after a language change
    // rebuilds the name in the new language.
    if (m_newMeasurementNumber >= 0)
        TraceDocument::setFileName(tr("New measurement") + QString::number(m_newMeasurementNumber));
}

void Sorfile::renameAsNewMeasurement(int measurementNumber)
{
    // Stored first, because retranslateNewMeasurementName builds the name from this member.
    m_newMeasurementNumber = measurementNumber;
    retranslateNewMeasurementName();
    forgetFilePath();
}

void Sorfile::initNewMeasurement(quint32 deviceType, quint8 extendedRange, quint8 samplingVariant,
                                 quint8 highResSupported, qint16 wavelength, quint16 moduleKind,
                                 const QList<short> &deviceWavelengths, const QString &serialNumber,
                                 const QString &instrumentName, const QString &modelText,
                                 int measurementNumber, ProgramSettings *settings)
{
    // The caller's settings win over the document's own. Both may be null, so each use below
    // checks the pointer and has a fallback.
    if (!settings)
        settings = this->settings();
    const qint16 kind = clampTo<qint16>(moduleKind);
    // Done before capabilities() and the recalculation below are used, so that they work with the
    // new instrument.
    setInstrument(deviceType, extendedRange != 0, samplingVariant, highResSupported != 0, kind,
                  deviceWavelengths);
    m_data.gen.nominalWavelength = wavelength;
    // Stored as ten times the nominal value: 1310 becomes 13100. From 3277 up the product no
    // longer fits 16 bits and is held at 32767.
    m_data.fxd.actualWavelength = clampTo<qint16>(wavelength * 10.0);
    m_data.sup.mainframeId = instrumentName;
    m_data.sup.mainframeSerial = serialNumber;
    m_data.sup.moduleId = modelText;

    renameAsNewMeasurement(measurementNumber);

    m_data.gen.cableId = m_data.gen.fiberId = blank;
    m_data.gen.originatingLocation = m_data.gen.terminatingLocation = blank;
    m_data.gen.cableCode = m_data.gen.comment = blank;
    m_data.gen.fiberType = 652;
    m_data.revision = 200;
    m_data.gen.currentDataFlag = QStringLiteral("BC");
    m_data.gen.userOffset = m_data.gen.userOffsetDistance = 0;
    m_data.sup.supplierName = QStringLiteral("Marvex");
    m_data.sup.moduleSerial = m_data.sup.softwareRevision = blank;
    m_data.sup.other = myutils::usbDeviceName(int(deviceType));
    m_data.fxd.distanceUnits = QStringLiteral("km");
    m_data.fxd.traceType = QStringLiteral("ST");
    m_data.fxd.pulseWidthCount = 1;
    m_data.fxd.acquisitionOffset = m_data.fxd.acquisitionOffsetDistance = 0;
    m_data.fxd.backscatter = settings ? clampTo<qint16>(settings->backscatterCoefficient()) : 0;
    setCurrentDateTime();
    m_data.fxd.groupIndex = settings ? settings->groupIndex() : 0;

    // Wavelength: from the module kind; the two-wavelength module keeps a group index per slot.
    const int lastWavelength = settings ? settings->lastWavelengthIndex() : 0;
    // Stays 0, the first wavelength, when no branch below finds a better choice.
    quint8 wavelengthIndex = 0;
    if (kind == 1) {
        // The module's own wavelength picks the index here, not the saved one: 1550 gives 1, 1625
        // gives 2, anything else 0.
        if (capabilities().wavelengthIndexFromIdentity)
            wavelengthIndex = wavelength == 1550 ? 1 : wavelength == 1625 ? 2 : 0;
    } else if (kind == 5) {
        // Kind 5 has two slots, so a saved index of 2 or more falls back to 0. This branch must
        // stay ahead of the general one, which would accept indices up to 4 for kind 5.
        if (lastWavelength <= 1)
            wavelengthIndex = static_cast<quint8>(lastWavelength);
        if (settings) {
            m_groupIndex1310 = settings->waveGroupIndices()[0];
            m_groupIndex1550 = settings->waveGroupIndices()[1];
        }
    } else if (kind >= 2 && lastWavelength < kind) {
        // Here the kind serves as the number of wavelengths: with kind 3 a saved index of 2 is
        // kept, while 3 leaves 0.
        wavelengthIndex = static_cast<quint8>(lastWavelength);
    }
    m_parameters = MeasurementParameters();
    m_parameters.wavelengthIndex = wavelengthIndex;

    // Range, pulse and resolution from the last measurement, unless they do not fit this instrument.
    const int t = int(deviceType);
    const bool e = extendedRange != 0;
    const int v = samplingVariant;
    // Without settings, -1 fails the range check below and so leads to the instrument's defaults.
    int range = settings ? settings->lastRangeIndex() : -1;
    int pulse = settings ? settings->lastPulseIndex() : -1;
    int resolution = settings ? settings->lastResolutionIndex() : -1;
    // The range is tested first, and && stops there if it fails, so the pulse and resolution
    // limits are only asked for a range the instrument has.
    const bool fits = range >= 0 && range <= myutils::lastRangeIndex(t, e) &&
                      pulse >= myutils::firstPulseIndex(t, e, range) &&
                      pulse <= myutils::lastPulseIndex(t, e, range) &&
                      resolution >= myutils::firstResolutionIndex(t, e, v, range) &&
                      resolution <= myutils::lastResolutionIndex(t, e, v, range);
    // All three are replaced together, since the pulse and resolution limits depend on the range;
    // the default range is found first because the other two defaults need it.
    if (!fits) {
        range = myutils::defaultRangeIndex(t, e);
        pulse = myutils::defaultPulseIndex(t, e, range);
        resolution = myutils::defaultResolutionIndex(t, e, v, range);
    }
    m_parameters.rangeIndex = static_cast<quint8>(range);
    m_parameters.pulseIndex = static_cast<quint8>(pulse);
    m_parameters.resolutionIndex = static_cast<quint8>(resolution);
    // An averaging index beyond the table (a damaged settings file) would reach the instrument.
    const int averaging = settings ? settings->lastAveragingIndex() : 0;
    m_parameters.averagingIndex = static_cast<quint8>(averaging < averagingChoiceCount ? averaging : 0);
    m_highResChosen = m_parameters.pulseIndex == 0 ? 1 : 0;

    m_data.dataPts.pointCount = newTracePoints;
    // A flat trace of zeros stands in until a measured block arrives. Its size matches the point
    // count, and both are set before the recalculation.
    m_displayed = TracePoints(newTracePoints, 0);
    m_minSample = m_maxSample = 0;
    m_minLevel = m_maxLevel = 0.0;
    recalcAcquisition();
    updateDerivedData();

    // These fields are written after the recalculation, so the values here are the ones that
    // stand.
    m_data.dataPts.scaleFactor = 1000;
    m_data.fxd.averagingTime = 0;
    m_data.dataPts.scaleFactorCount = 1;
    m_data.dataPts.scaleFactorPoints = 1;
    m_data.fxd.noiseFloorLevel = 65535;
    m_data.fxd.noiseFloorScale = 1000;
    m_data.fxd.acquisitionRangeDistance = 0;
    m_data.fxd.frontPanelOffset = 0;
    m_data.fxd.powerOffsetFirstPoint = 0;
    for (qint32 &coordinate : m_data.fxd.window)
        coordinate = 0;
    m_data.fxd.averages = 0;
    // Without settings the thresholds and the operator name keep what the document already held.
    if (settings) {
        m_data.fxd.lossThreshold = settings->lossThreshold();
        m_data.fxd.reflectanceThreshold = settings->reflectanceThreshold();
        m_data.fxd.endOfFiberThreshold = settings->endOfFiberThreshold();
        m_data.gen.operatorName = settings->operatorName();
    }
    // Comes after all the changes above, so that a freshly prepared trace does not count as
    // modified. The data flag stays 0 until setMeasurementData takes a block.
    clearModified();
    m_hasData = 0;
}

// --- measured blocks ---------------------------------------------------------------------------------

bool Sorfile::setMeasurementData(const TracePoints &samples, int count, quint16 lowest, quint16 highest,
                                 int elapsedSeconds, const MeasurementParameters &mp)
{
    // Checked before anything is touched, so a refused block leaves the document as it was.
    if (count < 2 || count != samples.size())
        return false;
    // The old events were placed on the samples now being replaced.
    m_data.events.clear();
    m_hasData = 1;
    m_parameters = mp;

    // An averaging index beyond the table counts as an untimed measurement.
    const int limit = mp.averagingIndex < averagingChoiceCount ? averagingLimitSeconds[mp.averagingIndex] : 0;
    // Elapsed time is held between 0 and the chosen limit: 47 s with index 2 counts as 30 s. Index
    // 0 has the limit 0, so a live measurement records no averaging time.
    const int seconds = elapsedSeconds < 0 ? 0 : qMin(elapsedSeconds, limit);
    // Kept in tenths of a second: 30 s is stored as 300. The longest limit, 600 s, gives 6000 and
    // fits 16 bits.
    m_data.fxd.averagingTime = static_cast<quint16>(seconds * 10);

    // The extremes come from the caller and are not worked out from the samples here, so they must
    // belong to this block. Levels are thousandths: 12345 gives 12.345.
    m_minSample = lowest;
    m_maxSample = highest;
    m_minLevel = lowest / 1000.0;
    m_maxLevel = highest / 1000.0;
    m_data.dataPts.pointCount = count;
    m_displayed = samples;
    // Needs the new parameters, point count and samples in place, so it follows them.
    recalcAcquisition();
    updateDerivedData();
    setModified();
    return true;
}

// Packs the eight one-byte choices into one number, the wavelength index in the lowest byte and
// checkActiveFiber in the highest. Shifting, rather than copying memory, makes the result the same
// on any byte order.
quint64 Sorfile::measurementChoices() const
{
    const quint8 bytes[8] = {
        m_parameters.wavelengthIndex,        m_parameters.rangeIndex,      m_parameters.pulseIndex,
        m_parameters.resolutionIndex,        m_parameters.averagingIndex,  m_parameters.autoMeasurement,
        m_parameters.checkConnectionQuality, m_parameters.checkActiveFiber};
    quint64 value = 0;
    // Runs from the last byte down so that bytes[0] ends lowest: wavelength index 1 and range
    // index 3 with the rest 0 give 0x0301, or 769.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}
