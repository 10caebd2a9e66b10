/*
 * Keeps one trace with its settings and turns the stored numbers into positions, distances and
 * display texts. Samples enter through setSamples, which finds their level range and lets
 * updateDerivedData store the raw copy, drop the old filtered curve and choose the number of
 * decimals. The filtered curve is built when first asked for and kept until the next such update.
 * Times become points and points become distances, with data spacing and group index as the shared
 * factors. For a new measurement, setInstrument and applyParameters must run before
 * recalcAcquisition, which derives spacing, range, pulse width and wavelength from what they
 * stored.
 */
#include "document/Sorfile.h"

#include "document/DeviceCapabilities.h"
#include "document/NoiseFilter.h"
#include "document/TraceDocumentVisitor.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

using TraceUnits::roundHalfAway;

namespace
{

const QString noValue = QStringLiteral("---");
// Metres per second in vacuum; divided by the group index it gives the speed in the fibre.
const double speedOfLight = 299792458.0;

/// Text of a choice index in one of two parallel lists, or "---" outside them.
QString choiceText(const QStringList &display, const QStringList &key, int index, bool keyForm)
{
    // Both lists must have the same order and length, since one index serves either form.
    const QStringList &list = keyForm ? key : display;
    return (index >= 0 && index < list.size()) ? list.at(index) : noValue;
}

// Six significant digits without trailing zeros: 12.50 reads 12.5. From 1000000 on, this format
// switches to an exponent.
QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Halves go up for negative values too: with 0 decimals 2.5 becomes 3 and -2.5 becomes -2.
double roundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

} // namespace

Sorfile::Sorfile(ProgramSettings *settings, bool isMeasurement)
    : TraceDocument(settings), m_isMeasurement(isMeasurement ? 1 : 0)
{
    translateCaptions();
}

Sorfile::~Sorfile() = default;

// tr() looks the texts up when it is called, so running this again after a change of language
// replaces the captions.
void Sorfile::translateCaptions()
{
    setCaptions(QStringList{tr("Date/time"),
                            tr("Supplier name"),
                            tr("Mainframe model"),
                            tr("Mainframe S/N"),
                            tr("Plug-in model"),
                            tr("Plug-in S/N"),
                            tr("Wavelength"),
                            tr("Pulse width"),
                            tr("Range"),
                            tr("Group index"),
                            tr("Cable"),
                            tr("Fiber"),
                            tr("Fiber type"),
                            tr("Originating loc."),
                            tr("Terminating loc."),
                            tr("Condition"),
                            tr("Trace type"),
                            tr("Operator"),
                            tr("Comment"),
                            tr("Average time"),
                            tr("Cursor A"),
                            tr("Cursor B"),
                            tr("Calc. mode"),
                            tr("Result")});
}

// Lets a caller that holds only the base type reach code for this type without a cast.
void Sorfile::accept(TraceDocumentVisitor &visitor) const
{
    visitor.visit(*this);
}

// --- state ----------------------------------------------------------------------------------

void Sorfile::setFiltered(bool filtered)
{
    m_filtered = filtered ? 1 : 0;
    // Only the displayed copy changes; the raw samples stay in m_data, so switching back loses
    // nothing. The level range is left alone, which keeps the vertical scale the same for both
    // curves.
    m_displayed = filtered ? filteredPoints() : m_data.samples;
}

void Sorfile::setFilePath(const QString &path)
{
    TraceDocument::setFilePath(path);
    // Setting a path or a name drops the measurement number, so code that wants to keep one must
    // set it afterwards.
    m_newMeasurementNumber = -1;
}

void Sorfile::setFileName(const QString &name)
{
    TraceDocument::setFileName(name);
    m_newMeasurementNumber = -1;
}

bool Sorfile::isModified() const
{
    // A measurement that has no data yet counts as unmodified, whatever the base class has
    // recorded.
    if (m_isMeasurement && !m_hasData)
        return false;
    return TraceDocument::isModified();
}

// The comparison is made on the unsigned value, before the cast: 0xFFFFFFFF becomes type 0 and not
// -1, as does everything above 5.
const DeviceCapabilities &Sorfile::capabilities() const
{
    // A type too big for an int reads as an unknown one.
    return DeviceCapabilities::of(m_deviceType <= 5 ? int(m_deviceType) : 0);
}

// Stores only. Spacing, pulse width and wavelength keep their old values until recalcAcquisition
// runs.
void Sorfile::setInstrument(quint32 deviceType, bool extendedRange, quint8 samplingVariant,
                            bool highResSupported, qint16 moduleKind, const QList<short> &deviceWavelengths)
{
    m_deviceType = deviceType;
    m_extendedRange = extendedRange ? 1 : 0;
    m_samplingVariant = samplingVariant;
    m_highResSupported = highResSupported ? 1 : 0;
    m_moduleKind = moduleKind;
    m_deviceWavelengths = deviceWavelengths;
}

void Sorfile::setTwoWavelengthsChosen(bool chosen)
{
    const quint8 value = chosen ? 1 : 0;
    // The mark is set on a real change and stays until takeParameterChanges collects it, so
    // switching on and off again still reports a change.
    if (value != m_twoWavelengths)
        m_twoWavelengthsChanged = 1;
    m_twoWavelengths = value;
}

// Hands out the current choice in either case and clears the mark, so a second call straight after
// returns false.
bool Sorfile::takeParameterChanges(bool &twoWavelengths)
{
    twoWavelengths = m_twoWavelengths != 0;
    const bool changed = m_twoWavelengthsChanged != 0;
    m_twoWavelengthsChanged = 0;
    return changed;
}

void Sorfile::setThresholds(quint16 loss, quint16 reflectance, quint16 endOfFiber, qint16 backscatter)
{
    m_data.fxd.lossThreshold = loss;
    m_data.fxd.reflectanceThreshold = reflectance;
    m_data.fxd.endOfFiberThreshold = endOfFiber;
    m_data.fxd.backscatter = backscatter;
}

void Sorfile::setGroupIndices(qint32 groupIndex1310, qint32 groupIndex1550)
{
    m_groupIndex1310 = groupIndex1310;
    m_groupIndex1550 = groupIndex1550;
    // Index 0 takes the 1310 value, every other index the 1550 value. The wavelength index must
    // therefore be set first, or the choice follows the old one. Both values are kept because
    // groupIndexText can show either.
    m_data.fxd.groupIndex = m_parameters.wavelengthIndex != 0 ? groupIndex1550 : groupIndex1310;
}

void Sorfile::setCurrentDateTime()
{
    // Seconds since 1970 in UTC; dateTimeText turns them back into local time. Unsigned 32 bits
    // last until the year 2106.
    m_data.fxd.dateTime = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
}

void Sorfile::setCursorTimes(qint32 cursorA, qint32 cursorB)
{
    m_data.cursorA = cursorA;
    m_data.cursorB = cursorB;
}

// The trailer describes the same analysis as the events, so the two are replaced together. Unlike
// setCursorTimes, this marks the document as modified.
void Sorfile::setKeyEvents(const KeyEventList &events, const SorEventsTrailer &trailer)
{
    m_data.events = events;
    m_data.trailer = trailer;
    setModified();
}

// --- samples ----------------------------------------------------------------------------------

void Sorfile::setSamples(const TracePoints &samples)
{
    // The raw samples go into m_displayed first, because updateDerivedData takes them from there.
    m_displayed = samples;
    // For an empty list minmax_element returns the end iterator, which must not be read.
    if (samples.isEmpty()) {
        m_minSample = m_maxSample = 0;
    } else {
        const auto range = std::minmax_element(samples.cbegin(), samples.cend());
        m_minSample = *range.first;
        m_maxSample = *range.second;
    }
    // Samples are thousandths of a dB: 45000 gives 45.0.
    m_minLevel = m_minSample / 1000.0;
    m_maxLevel = m_maxSample / 1000.0;
    updateDerivedData();
}

// Expects raw samples in m_displayed, as setSamples leaves them; whatever is there becomes the raw
// data. The filtered curve may replace it only after that copy is made and the old curve is
// invalidated.
void Sorfile::updateDerivedData()
{
    m_data.samples = m_displayed;
    m_data.dataPts.pointCount = m_data.samples.size();
    // Notes the pulse width and spacing that belong to these samples, so a later build uses them
    // even if the parameters have changed meanwhile. The false forces a rebuild at the next
    // request.
    m_filterInput = {m_data.fxd.pulseWidth, m_data.fxd.dataSpacing, false};
    m_filteredPoints.clear();
    if (m_filtered)
        m_displayed = filteredPoints();
    updateDistanceDecimals();
}

// Builds on the first request and returns a reference to the kept curve, whose contents change
// with the next update. That first call writes members although the method is const, so it must
// not run in two threads at once.
const TracePoints &Sorfile::filteredPoints() const
{
    if (!m_filterInput.valid)
        buildFilteredPoints();
    return m_filteredPoints;
}

void Sorfile::buildFilteredPoints() const
{
    m_filteredPoints =
        NoiseFilter::filtered(m_data.samples, m_filterInput.pulseWidth, m_filterInput.dataSpacing);
    m_filterInput.valid = true;
}

// The count applies to kilometres; the coarser the points, the fewer decimals are worth showing.
// At 5 m a point it is 4, a step of 0.1 m. Without a usable spacing or group index the distance
// per point is 0, which gives 5.
void Sorfile::updateDistanceDecimals()
{
    const double metresPerPoint = pointToDistance(1.0);
    if (metresPerPoint > 1000)
        m_distanceDecimals = 1;
    else if (metresPerPoint > 100)
        m_distanceDecimals = 2;
    else if (metresPerPoint > 10)
        m_distanceDecimals = 3;
    else if (metresPerPoint > 1)
        m_distanceDecimals = 4;
    else
        m_distanceDecimals = 5;
}

// --- measurement set-up -------------------------------------------------------------------------

void Sorfile::applyParameters(MeasurementParameters mp, quint8 wavelengthIndex, quint16 lossThreshold,
                              quint16 reflectanceThreshold, quint16 endOfFiberThreshold, qint16 backscatter,
                              const QString &cableId, const QString &fiberId, qint16 fiberType,
                              const QString &originatingLocation, const QString &terminatingLocation,
                              const QString &cableCode, const QString &dataFlag, const QString &operatorName)
{
    m_parameters = mp;
    // Must follow the copy above, which would otherwise overwrite this index with the one inside
    // mp.
    m_parameters.wavelengthIndex = wavelengthIndex;
    setThresholds(lossThreshold, reflectanceThreshold, endOfFiberThreshold, backscatter);
    m_data.gen.cableId = cableId;
    m_data.gen.fiberId = fiberId;
    m_data.gen.fiberType = fiberType;
    m_data.gen.originatingLocation = originatingLocation;
    m_data.gen.terminatingLocation = terminatingLocation;
    m_data.gen.cableCode = cableCode;
    m_data.gen.currentDataFlag = dataFlag;
    m_data.gen.operatorName = operatorName;
}

// Derives the acquisition fields from the chosen indexes. The point count must be known by now,
// since the range is built from it.
void Sorfile::recalcAcquisition()
{
    const int points = pointCount();
    m_data.fxd.pulsePoints = points;
    m_data.dataPts.scaleFactorPoints = points;
    // With instruments that tie the resolution to the range, the chosen resolution index has no
    // effect.
    if (capabilities().resolutionByRange)
        m_data.fxd.dataSpacing = TraceUnits::dataSpacingByRange(m_parameters.rangeIndex);
    else
        m_data.fxd.dataSpacing = TraceUnits::dataSpacingFor(
            m_parameters.rangeIndex, m_parameters.resolutionIndex, m_extendedRange != 0, m_samplingVariant);
    // The spacing is in 100 ps per 10000 points: 50000 over 16000 points gives 80000, which is 8
    // microseconds.
    const double range = roundHalfAway(m_data.fxd.dataSpacing / 10000.0 * points);
    // Converting a double that does not fit into 32 bits is undefined, so the value is limited
    // before the cast.
    m_data.fxd.acquisitionRange = static_cast<qint32>(
        qBound<double>(std::numeric_limits<qint32>::min(), range, std::numeric_limits<qint32>::max()));
    m_data.fxd.pulseWidth = static_cast<qint16>(TraceUnits::pulseWidthNs(m_parameters.pulseIndex));
    // If the instrument offers no choice, the wavelength already stored is kept.
    if (wavelengthChosen()) {
        m_data.gen.nominalWavelength = static_cast<qint16>(wavelengthForIndex(m_parameters.wavelengthIndex));
        // Held in tenths of a nanometre: 1550 becomes 15500. Anything above 3276 nm would overflow
        // 16 bits and is held at 32767.
        m_data.fxd.actualWavelength =
            static_cast<qint16>(qBound(-32768, m_data.gen.nominalWavelength * 10, 32767));
    }
}

// Returns nanometres, or 0 when the index leads to no wavelength.
int Sorfile::wavelengthForIndex(int index) const
{
    const auto fromDeviceList = [this](int i) {
        return (i >= 0 && i < m_deviceWavelengths.size()) ? int(m_deviceWavelengths.at(i)) : 0;
    };
    const DeviceCapabilities &device = capabilities();
    switch (device.wavelengths) {
    case DeviceCapabilities::Wavelengths::ByModuleKind:
        if (index == 0)
            return 1310;
        // The second place depends on the module: kind 4 has 1490 nm there, the other kinds 1550
        // nm.
        if (index == 1)
            return m_moduleKind == 4 ? 1490 : 1550;
        if (index == 2)
            return 1625;
        // The index is not counted anew for the device list: index 3 reads its fourth entry. A
        // negative index also arrives here and ends as 0.
        return device.listedWavelengthsBeyondFixed ? fromDeviceList(index) : 0;
    case DeviceCapabilities::Wavelengths::DeviceList:
        return fromDeviceList(index);
    case DeviceCapabilities::Wavelengths::None:
        break;
    }
    return 0;
}

bool Sorfile::wavelengthChosen() const
{
    if (m_moduleKind < 2)
        return false;
    // Type 1 reaches the wavelengths it lists beyond its fixed set by the index alone.
    if (capabilities().listedWavelengthsBeyondFixed)
        return true;
    return !myutils::wavelengthChoices(int(deviceType()), m_moduleKind, m_deviceWavelengths).isEmpty();
}

// Follows the same rule as recalcAcquisition: the index counts only when there is a choice,
// otherwise the stored wavelength does.
int Sorfile::measuredWavelength(int wavelengthIndex) const
{
    return wavelengthChosen() ? wavelengthForIndex(wavelengthIndex) : m_data.gen.nominalWavelength;
}

double Sorfile::relativeScale(double a, double b, double c) const
{
    if (c == 0.0 || m_data.fxd.groupIndex <= 0)
        return 0.0;
    // Proportional to the length of the trace. The product is formed in double, because points
    // times spacing can exceed 32 bits.
    const double traceTime = double(pointCount()) * m_data.fxd.dataSpacing / m_data.fxd.groupIndex;
    if (traceTime == 0.0)
        return 0.0;
    return a * b / c / traceTime;
}

// --- choice and vocabulary texts ------------------------------------------------------------------

QString Sorfile::rangeChoiceText(int index, bool keyForm) const
{
    QStringList display{tr("1.2 km"), tr("2.5 km"), tr("5 km"),  tr("10 km"),
                        tr("20 km"),  tr("40 km"),  tr("80 km"), tr("160 km")};
    QStringList key{tr("1_2KM"), tr("2_5KM"), tr("5KM"),  tr("10KM"),
                    tr("20KM"),  tr("40KM"),  tr("80KM"), tr("160KM")};
    // Instruments that always have the eight standard ranges ignore the flag.
    if (m_extendedRange && capabilities().extendedRangeFlagCounts) {
        // Two entries in front shift the meaning of every index: 2 stands for 1.2 km here but for
        // 5 km without them.
        display = QStringList{tr("0.3 km"), tr("0.6 km")} + display;
        key = QStringList{tr("0_3KM"), tr("0_6KM")} + key;
    }
    return choiceText(display, key, index, keyForm);
}

QString Sorfile::resolutionChoiceText(int index, bool keyForm) const
{
    // The index counts in the resolution list of the sampling variant, so the text names
    // that list's entry: the resolution the data spacing was built from.
    QStringList display{tr("0.4 m"), tr("0.8 m"), tr("1.2 m"), tr("2.5 m"),
                        tr("5 m"),   tr("10 m"),  tr("20 m"),  tr("40 m")};
    QStringList key{tr("0_4M"), tr("0_8M"), tr("1_2M"), tr("2_5M"),
                    tr("5M"),   tr("10M"),  tr("20M"),  tr("40M")};
    // The finer steps are put in front in two stages, the 0.05 m step last so that it ends up
    // first. Index 3 thus reads 2.5 m in the plain list, 0.8 m for variants 1 and 2, and 0.4 m for
    // variants 3 and 4.
    if (m_samplingVariant >= 1 && m_samplingVariant <= 4) {
        display = QStringList{tr("0.1 m"), tr("0.2 m")} + display;
        key = QStringList{tr("0_1M"), tr("0_2M")} + key;
    }
    if (m_samplingVariant == 3 || m_samplingVariant == 4) {
        display.prepend(tr("0.05 m"));
        key.prepend(tr("0_05M"));
    }
    return choiceText(display, key, index, keyForm);
}

QString Sorfile::measuredResolutionText(bool keyForm) const
{
    // Takes the same branch as recalcAcquisition, so the text names the resolution that the
    // spacing was derived from.
    const int index = capabilities().resolutionByRange
                          ? myutils::rangeResolutionIndex(m_samplingVariant, m_parameters.rangeIndex)
                          : m_parameters.resolutionIndex;
    return resolutionChoiceText(index, keyForm);
}

QString Sorfile::averagingChoiceText(int index, bool keyForm) const
{
    const QStringList display{tr("live"),  tr("15 s"),  tr("30 s"),  tr("1 min"),
                              tr("2 min"), tr("3 min"), tr("5 min"), tr("10 min")};
    const QStringList key{tr("LIVE"), tr("15S"),  tr("30S"),  tr("1MIN"),
                          tr("2MIN"), tr("3MIN"), tr("5MIN"), tr("10MIN")};
    return choiceText(display, key, index, keyForm);
}

// Maps the four known fibre numbers to 0 to 3 and returns any other number unchanged, so 657 stays
// 657. Callers must check the range before using the result as an index.
int Sorfile::fiberTypeIndex() const
{
    switch (m_data.gen.fiberType) {
    case 651:
        return 0;
    case 652:
        return 1;
    case 653:
        return 2;
    case 655:
        return 3;
    default:
        return m_data.gen.fiberType;
    }
}

int Sorfile::conditionIndex() const
{
    const QString &flag = m_data.gen.currentDataFlag;
    if (flag == QLatin1String("BC"))
        return 0;
    if (flag == QLatin1String("RC"))
        return 1;
    // OT, an empty flag and any unknown flag all end here; conditionText tells them apart and
    // shows nothing for an unknown one.
    return 2;
}

int Sorfile::traceTypeIndex() const
{
    static const QStringList codes{QStringLiteral("ST"), QStringLiteral("RT"), QStringLiteral("DT"),
                                   QStringLiteral("RF")};
    // An unknown code gives -1, which becomes 0, the place of ST. traceTypeText does its own
    // lookup so that it can leave such a code blank.
    return qMax(0, codes.indexOf(m_data.fxd.traceType));
}

// --- value texts --------------------------------------------------------------------------------

QString Sorfile::dateTimeText() const
{
    return QDateTime::fromSecsSinceEpoch(m_data.fxd.dateTime)
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy / hh:mm"));
}

QString Sorfile::wavelengthText() const
{
    return TraceUnits::formatWavelength(m_data.gen.nominalWavelength);
}

QString Sorfile::pulseWidthText() const
{
    return TraceUnits::formatPulseWidth(m_data.fxd.pulseWidth);
}

// Takes a length in points, which may be fractional or negative, and not a position counted from
// the fibre start.
QString Sorfile::distanceText(double points) const
{
    const double metres = pointToDistance(points);
    if (std::abs(metres) < 1000.0) { // the launch side of the fibre start counts negative
        // Three decimals fewer than in kilometres keep the rounding step the same in both units: 4
        // decimals of a kilometre and 1 of a metre are both 0.1 m.
        const int decimals = qMax(0, m_distanceDecimals - 3);
        return QStringLiteral("%1 %2").arg(shortNumber(roundToDecimals(metres, decimals)), tr("m"));
    }
    return QStringLiteral("%1 %2").arg(shortNumber(roundToDecimals(metres / 1000.0, m_distanceDecimals)),
                                       tr("km"));
}

QString Sorfile::traceLengthText() const
{
    return distanceText(pointCount());
}

QString Sorfile::resolutionText() const
{
    if (m_data.fxd.groupIndex <= 0 || m_data.fxd.dataSpacing <= 0)
        return noValue;
    const double metres = pointToDistance(1.0);
    // From 10 m up whole metres are enough; below that two decimals are kept. A spacing of 500000
    // with group index 146830 gives 1.0209 m and reads 1.02 m.
    const double shown = metres >= 10.0 ? roundHalfAway(metres) : std::floor(metres * 100.0 + 0.5) / 100.0;
    return QStringLiteral("%1 %2").arg(shortNumber(shown), tr("m"));
}

QString Sorfile::averagingTimeText() const
{
    // 0: a live measurement or nothing stored. Our instruments average for whole seconds; other
    // makers' files may store less than 2 s, which is shown with its tenth.
    if (m_data.fxd.averagingTime == 0)
        return noValue;
    // The value is in tenths of a second: 15 reads 1.5 s. From 20 on the tenths are cut off and
    // not rounded, so 157 reads 15 s.
    if (m_data.fxd.averagingTime < 20)
        return QStringLiteral("%1 %2").arg(shortNumber(m_data.fxd.averagingTime / 10.0), tr("s"));
    return QStringLiteral("%1 %2").arg(m_data.fxd.averagingTime / 10).arg(tr("s"));
}

QString Sorfile::averagesText() const
{
    return m_data.fxd.averages <= 0 ? noValue : QString::number(m_data.fxd.averages);
}

QString Sorfile::groupIndexText(int which) const
{
    qint32 value = m_data.fxd.groupIndex;
    // Only a measurement with module kind 5 has a separate index for each wavelength; in every
    // other case, and for any other value of which, the trace's own index is shown. The stored
    // 146830 reads 1.4683.
    if (m_isMeasurement && m_moduleKind == 5 && (which == 0 || which == 1))
        value = which == 0 ? m_groupIndex1310 : m_groupIndex1550;
    return shortNumber(value / 100000.0);
}

QString Sorfile::lossThresholdText() const
{
    return myutils::fixedPointText(m_data.fxd.lossThreshold, 5, 3);
}

QString Sorfile::reflectanceThresholdText() const
{
    // Stored as a magnitude; shown negative, as the parameters window shows it.
    return QLatin1Char('-') + myutils::fixedPointText(m_data.fxd.reflectanceThreshold, 5, 3);
}

QString Sorfile::endOfFiberThresholdText() const
{
    return myutils::fixedPointText(m_data.fxd.endOfFiberThreshold, 5, 3);
}

// Widened to int before the sign is dropped, because the magnitude of -32768 does not fit into 16
// bits.
QString Sorfile::backscatterText() const
{
    // Stored as a magnitude (a file may hold it signed); shown negative, as the parameters window shows it.
    return QLatin1Char('-') + myutils::fixedPointText(qAbs(int(m_data.fxd.backscatter)), 3, 1);
}

QString Sorfile::fiberTypeText() const
{
    const int index = fiberTypeIndex();
    // An index equal to the stored number means that nothing was mapped. So 652 gets its name,
    // while a stored 2 reads [G.2] and 657 reads [G.657].
    if (index >= 0 && index <= 3 && index != m_data.gen.fiberType)
        return myutils::fiberTypeText(index);
    return QStringLiteral("[G.%1]").arg(m_data.gen.fiberType);
}

QString Sorfile::conditionText() const
{
    const QString &flag = m_data.gen.currentDataFlag;
    const bool known =
        flag == QLatin1String("BC") || flag == QLatin1String("RC") || flag == QLatin1String("OT");
    return known ? myutils::conditionText(conditionIndex(), QString()) : QString();
}

QString Sorfile::traceTypeText() const
{
    static const QStringList codes{QStringLiteral("ST"), QStringLiteral("RT"), QStringLiteral("DT"),
                                   QStringLiteral("RF")};
    const int index = codes.indexOf(m_data.fxd.traceType);
    return index < 0 ? QString() : myutils::traceTypeText(index, QString());
}

// --- conversions ------------------------------------------------------------------------------------

double Sorfile::pointToDistance(double x, int decimals) const
{
    // Without a positive index and spacing there is no scale; 0 is returned, and positionFromStart
    // relies on that to detect the case.
    if (m_data.fxd.groupIndex <= 0 || m_data.fxd.dataSpacing <= 0)
        return 0.0;
    // One unit of spacing is 1e-14 s a point, and the index is stored 100000 times too large;
    // together these leave the divisor of 1e9. Spacing 500000 and index 146830 make about 1.02 m a
    // point.
    const double metres = m_data.fxd.dataSpacing * speedOfLight * x / (m_data.fxd.groupIndex * 1e9);
    // A negative number of decimals means no rounding.
    return decimals >= 0 ? roundToDecimals(metres, decimals) : metres;
}

double Sorfile::timeToPoint(double t) const
{
    if (m_data.fxd.dataSpacing <= 0)
        return 0.0;
    // Times are in 100 ps and count from the first sample: with a spacing of 50000, time 80000 is
    // point 16000. The result is not limited to the trace.
    return t / m_data.fxd.dataSpacing * 10000.0;
}

double Sorfile::timeToDistance(double t, int decimals) const
{
    return pointToDistance(timeToPoint(t), decimals);
}

qint32 Sorfile::pointToTime(double position) const
{
    // The reverse of timeToPoint, rounded to a whole unit of 100 ps: point 16000 at spacing 50000
    // gives 80000.
    const double t = roundHalfAway(position * m_data.fxd.dataSpacing / 10000.0);
    // Tested before the limits below, because NaN passes through comparisons and has no defined
    // integer value.
    if (!std::isfinite(t))
        return 0;
    return static_cast<qint32>(
        qBound<double>(std::numeric_limits<qint32>::min(), t, std::numeric_limits<qint32>::max()));
}

// Built anew on each call from the current offsets and spacing, so no stored origin has to be
// updated when they change.
FibreStart Sorfile::fibreStart() const
{
    return FibreStart(m_data.gen.userOffset, m_data.fxd.frontPanelOffset, m_data.fxd.dataSpacing,
                      m_data.samples.size());
}

// Event times are converted through the fibre start and not through timeToPoint, whose zero is the
// first sample. pointToEventTime is the way back, so use the two as a pair.
double Sorfile::eventTimeToPoint(double time) const
{
    return fibreStart().timeToPoint(time);
}

qint32 Sorfile::pointToEventTime(double position) const
{
    return fibreStart().pointToTime(position);
}

// Points before the fibre start give a negative distance.
double Sorfile::distanceFromStart(double position) const
{
    return pointToDistance(position - fibreStart().point());
}

// The reverse of distanceFromStart. The position found may lie outside the samples, so the caller
// has to check it against the trace.
std::optional<double> Sorfile::positionFromStart(double metres) const
{
    const double metresPerPoint = pointToDistance(1.0);
    const double position = fibreStart().point() + metres / metresPerPoint;
    // Checked after the division, since dividing a double by 0 gives infinity or NaN and does not
    // stop the program. The negated comparison also rejects NaN.
    if (!(metresPerPoint > 0.0) || !std::isfinite(position))
        return std::nullopt;
    return position;
}

QString Sorfile::distanceFromStartText(double position) const
{
    return distanceText(position - fibreStart().point());
}

int Sorfile::levelToY(double level, int height, double zoomY, int scrollY) const
{
    // The level range is the one setSamples found, so raw and filtered curves share one vertical
    // scale.
    return TraceUnits::levelToScreenY(level, height, zoomY, scrollY, m_minLevel, m_maxLevel);
}

int Sorfile::sampleToY(int sample, int height, double zoomY, int scrollY) const
{
    return levelToY(sample / 1000.0, height, zoomY, scrollY);
}
