// The measurement side of the trace document: preparing a trace for an instrument, taking
// measured blocks, and the exchange with the parameters window. GUI thread only.

#include "document/Sorfile.h"

#include "document/ProgramSettings.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/Parameters.h"

#include <QLocale>

#include <cmath>
#include <limits>

using TraceUnits::roundHalfAway;

namespace
{

/// Averaging-time limit in seconds by averaging index (0 = live).
constexpr int averagingLimitSeconds[] = {0, 15, 30, 60, 120, 180, 300, 600};
constexpr int averagingChoiceCount = int(sizeof averagingLimitSeconds / sizeof averagingLimitSeconds[0]);

constexpr int newTracePoints = 4096;
const QString blank = QStringLiteral(" ");

template <typename T> T clampTo(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<T>(
        qBound<double>(std::numeric_limits<T>::min(), value, std::numeric_limits<T>::max()));
}

/// A window text read as a number with "." as the decimal point; anything else counts as 0.
double numberOf(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

qint32 groupIndexOf(const QString &text)
{
    return clampTo<qint32>(roundHalfAway(numberOf(text) * 100000.0));
}

quint16 thresholdOf(const QString &text)
{
    return clampTo<quint16>(roundHalfAway(std::fabs(numberOf(text)) * 1000.0));
}

qint16 backscatterOf(const QString &text)
{
    return clampTo<qint16>(roundHalfAway(std::fabs(numberOf(text)) * 10.0));
}

/// Takes a text field of the window; empty and " " both mean nothing entered.
bool takeText(QString &field, const QString &text)
{
    if (text == field)
        return false;
    const QString stored = text.isEmpty() ? blank : text;
    if (stored == field)
        return false;
    field = stored;
    return true;
}

template <typename T> bool takeValue(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

/// A choice index of the window for a one-byte field; an empty box keeps the old index.
void takeChoice(quint8 &field, int index)
{
    if (index >= 0)
        field = static_cast<quint8>(qMin(index, 255));
}

qint16 fiberTypeCode(int index)
{
    static const qint16 codes[] = {651, 652, 653, 655};
    return (index >= 0 && index < 4) ? codes[index] : 0;
}

} // namespace

// --- new measurement --------------------------------------------------------------------------------

void Sorfile::initNewMeasurement(quint32 deviceType, quint8 extendedRange, quint8 samplingVariant,
                                 quint8 highResSupported, qint16 wavelength, quint16 moduleKind,
                                 const QList<short> &deviceWavelengths, const QString &serialNumber,
                                 const QString &instrumentName, const QString &modelText,
                                 int measurementNumber, ProgramSettings *settings)
{
    if (!settings)
        settings = m_settings;
    const qint16 kind = clampTo<qint16>(moduleKind);
    setInstrument(deviceType, extendedRange != 0, samplingVariant, highResSupported != 0, kind,
                  deviceWavelengths);
    m_gen.nominalWavelength = wavelength;
    m_fxd.actualWavelength = clampTo<qint16>(wavelength * 10.0);
    m_sup.mainframeId = instrumentName;
    m_sup.mainframeSerial = serialNumber;
    m_sup.moduleId = modelText;

    m_fileName = tr("New measurement") + QString::number(measurementNumber);
    m_filePath.clear();

    m_gen.cableId = m_gen.fiberId = blank;
    m_gen.originatingLocation = m_gen.terminatingLocation = blank;
    m_gen.cableCode = m_gen.comment = blank;
    m_gen.fiberType = 652;
    m_revision = 200;
    m_gen.currentDataFlag = QStringLiteral("BC");
    m_gen.userOffset = m_gen.userOffsetDistance = 0;
    m_sup.supplierName = QStringLiteral("Marvex");
    m_sup.moduleSerial = m_sup.softwareRevision = blank;
    m_sup.other = myutils::usbDeviceName(int(deviceType));
    m_fxd.distanceUnits = QStringLiteral("km");
    m_fxd.traceType = QStringLiteral("ST");
    m_fxd.pulseWidthCount = 1;
    m_fxd.acquisitionOffset = m_fxd.acquisitionOffsetDistance = 0;
    m_fxd.backscatter = settings ? clampTo<qint16>(settings->backscatterCoefficient()) : 0;
    setCurrentDateTime();
    m_fxd.groupIndex = settings ? settings->groupIndex() : 0;

    // Wavelength: from the module kind; the two-wavelength module keeps a group index per slot.
    const int lastWavelength = settings ? settings->lastWavelengthIndex() : 0;
    quint8 wavelengthIndex = 0;
    if (kind == 1) {
        if (deviceType == 1 || deviceType == 4)
            wavelengthIndex = wavelength == 1550 ? 1 : wavelength == 1625 ? 2 : 0;
    } else if (kind == 5) {
        if (lastWavelength <= 1)
            wavelengthIndex = static_cast<quint8>(lastWavelength);
        if (settings) {
            m_groupIndex1310 = settings->waveGroupIndices()[0];
            m_groupIndex1550 = settings->waveGroupIndices()[1];
        }
    } else if (kind >= 2 && lastWavelength < kind) {
        wavelengthIndex = static_cast<quint8>(lastWavelength);
    }
    m_parameters = MeasurementParameters();
    m_parameters.wavelengthIndex = wavelengthIndex;

    // Range, pulse and resolution from the last measurement, unless they do not fit this instrument.
    const int t = int(deviceType);
    const bool e = extendedRange != 0;
    const int v = samplingVariant;
    int range = settings ? settings->lastRangeIndex() : -1;
    int pulse = settings ? settings->lastPulseIndex() : -1;
    int resolution = settings ? settings->lastResolutionIndex() : -1;
    const bool fits = range >= 0 && range <= myutils::lastRangeIndex(t, e) &&
                      pulse >= myutils::firstPulseIndex(t, e, range) &&
                      pulse <= myutils::lastPulseIndex(t, e, range) &&
                      resolution >= myutils::firstResolutionIndex(t, e, v, range) &&
                      resolution <= myutils::lastResolutionIndex(t, e, v, range);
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

    m_dataPts.pointCount = newTracePoints;
    m_displayed = TracePoints(newTracePoints, 0);
    m_minSample = m_maxSample = 0;
    m_minLevel = m_maxLevel = 0.0;
    recalcAcquisition();
    updateDerivedData();

    m_dataPts.scaleFactor = 1000;
    m_fxd.averagingTime = 0;
    m_dataPts.scaleFactorCount = 1;
    m_dataPts.scaleFactorPoints = 1;
    m_fxd.noiseFloorLevel = 65535;
    m_fxd.noiseFloorScale = 1000;
    m_fxd.acquisitionRangeDistance = 0;
    m_fxd.frontPanelOffset = 0;
    m_fxd.powerOffsetFirstPoint = 0;
    for (qint32 &coordinate : m_fxd.window)
        coordinate = 0;
    m_fxd.averages = 0;
    if (settings) {
        m_fxd.lossThreshold = settings->lossThreshold();
        m_fxd.reflectanceThreshold = settings->reflectanceThreshold();
        m_fxd.endOfFiberThreshold = settings->endOfFiberThreshold();
        m_gen.operatorName = settings->operatorName();
    }
    m_modified = 0;
    m_hasData = 0;
}

// --- measured blocks ---------------------------------------------------------------------------------

bool Sorfile::setMeasurementData(const TracePoints &samples, int count, quint16 lowest, quint16 highest,
                                 int elapsedSeconds, const MeasurementParameters &mp)
{
    if (count < 2 || count != samples.size())
        return false;
    m_eventCount = 0;
    m_events.clear();
    m_hasData = 1;
    m_parameters = mp;

    // An averaging index beyond the table counts as an untimed measurement.
    const int limit = mp.averagingIndex < averagingChoiceCount ? averagingLimitSeconds[mp.averagingIndex] : 0;
    const int seconds = elapsedSeconds < 0 ? 0 : qMin(elapsedSeconds, limit);
    m_fxd.averagingTime = static_cast<quint16>(seconds * 10);

    m_minSample = lowest;
    m_maxSample = highest;
    m_minLevel = lowest / 1000.0;
    m_maxLevel = highest / 1000.0;
    m_dataPts.pointCount = count;
    m_displayed = samples;
    recalcAcquisition();
    updateDerivedData();
    m_modified = 1;
    return true;
}

quint64 Sorfile::measurementChoices() const
{
    const quint8 bytes[8] = {
        m_parameters.wavelengthIndex,        m_parameters.rangeIndex,      m_parameters.pulseIndex,
        m_parameters.resolutionIndex,        m_parameters.averagingIndex,  m_parameters.autoMeasurement,
        m_parameters.checkConnectionQuality, m_parameters.checkActiveFiber};
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// --- the parameters window ----------------------------------------------------------------------------

void Sorfile::fillParameters(Parameters *window, bool measuring) const
{
    if (!window)
        return;
    // Codes without an entry are passed as codes: a code such as 2 must not pick entry 2.
    const int fiberIndex = fiberTypeIndex();
    const bool listed = fiberIndex != m_gen.fiberType && fiberIndex >= 0 && fiberIndex < 4;
    window->SetInformation(dateTimeText(), m_gen.cableId, m_gen.fiberId, listed ? fiberIndex : -1,
                           m_gen.originatingLocation, m_gen.terminatingLocation, conditionIndex(),
                           traceTypeIndex(), m_gen.operatorName, m_gen.comment);
    if (!listed)
        window->SetUnlistedFiberType(m_gen.fiberType);

    if (m_isMeasurement) {
        window->SetDeviceChoices(int(m_deviceType), m_extendedRange != 0, m_samplingVariant,
                                 m_highResSupported != 0, m_deviceWavelengths, m_moduleKind,
                                 m_twoWavelengths ? 2 : m_parameters.wavelengthIndex, m_parameters.rangeIndex,
                                 m_parameters.pulseIndex, m_parameters.resolutionIndex,
                                 m_parameters.averagingIndex, m_highResChosen != 0, measuring);
        if (m_deviceType == 3 || m_deviceType == 4)
            window->SetResolutionText(resolutionText());
        if (m_settings)
            window->SetOperators(m_settings->currentOperator(), m_settings->operatorList());
    } else {
        window->SetChoiceTexts(TraceUnits::formatWavelength(m_gen.nominalWavelength),
                               distanceText(pointCount()), TraceUnits::formatPulseWidth(m_fxd.pulseWidth),
                               resolutionText(), averagingTimeText());
    }

    const bool twoIndices = m_isMeasurement && m_moduleKind == 5;
    window->SetMeasurementTexts(
        averagesText(), twoIndices ? groupIndexText(0) : groupIndexText(),
        myutils::fixedPointText(m_fxd.lossThreshold, 5, 3),
        myutils::fixedPointText(m_fxd.reflectanceThreshold, 5, 3),
        myutils::fixedPointText(m_fxd.endOfFiberThreshold, 5, 3),
        myutils::fixedPointText(m_fxd.backscatter, 3, 1), m_sup.supplierName, m_sup.mainframeId,
        m_sup.mainframeSerial, m_sup.moduleId, m_sup.moduleSerial, m_sup.softwareRevision, m_sup.other,
        twoIndices ? groupIndexText(1) : QString(),
        twoIndices ? QStringList{QStringLiteral("1310"), QStringLiteral("1550")} : QStringList());
    window->SetTemplateSettings(m_settings, m_isMeasurement != 0);
}

bool Sorfile::readParameters(const Parameters *window)
{
    if (!window)
        return false;
    const qint32 oldGroupIndex = m_fxd.groupIndex;
    bool changed = false;

    changed |= takeText(m_gen.cableId, window->GetCable());
    changed |= takeText(m_gen.fiberId, window->GetFiber());
    changed |= takeText(m_gen.originatingLocation, window->GetOriginatingLocation());
    changed |= takeText(m_gen.terminatingLocation, window->GetTerminatingLocation());
    changed |= takeText(m_gen.operatorName, window->GetOperator());
    changed |= takeText(m_gen.comment, window->GetComment());

    const int fiberIndex = window->GetFiberTypeIndex();
    if (fiberIndex >= 0 && fiberIndex < 4)
        changed |= takeValue(m_gen.fiberType, fiberTypeCode(fiberIndex));
    // A code outside the vocabulary is shown as the nearest entry; it stays unless the user
    // chose another one.
    static const QStringList conditions{QStringLiteral("BC"), QStringLiteral("RC"), QStringLiteral("OT")};
    static const QStringList traceTypes{QStringLiteral("ST"), QStringLiteral("RT"), QStringLiteral("DT"),
                                        QStringLiteral("RF")};
    const int condition = window->GetConditionIndex();
    if (window->IsConditionChanged() && condition >= 0 && condition < conditions.size())
        changed |= takeValue(m_gen.currentDataFlag, conditions.at(condition));
    const int traceType = window->GetTraceTypeIndex();
    if (window->IsTraceTypeChanged() && traceType >= 0 && traceType < traceTypes.size())
        changed |= takeValue(m_fxd.traceType, traceTypes.at(traceType));

    // Number fields are taken only when the user changed them: a value that did not fit the
    // field's mask is shown cut and must not come back cut.
    const auto edited = [window](Parameters::NumberField field) { return window->IsNumberEdited(field); };
    if (edited(Parameters::GroupIndexField))
        changed |= takeValue(m_fxd.groupIndex, groupIndexOf(window->GetGroupIndex()));
    if (edited(Parameters::LossThresholdField))
        changed |= takeValue(m_fxd.lossThreshold, thresholdOf(window->GetLossThreshold()));
    if (edited(Parameters::ReflectanceThresholdField))
        changed |= takeValue(m_fxd.reflectanceThreshold, thresholdOf(window->GetReflectanceThreshold()));
    if (edited(Parameters::EndOfFiberThresholdField))
        changed |= takeValue(m_fxd.endOfFiberThreshold, thresholdOf(window->GetEndOfFiberThreshold()));
    if (edited(Parameters::BackscatterField))
        changed |= takeValue(m_fxd.backscatter, backscatterOf(window->GetBackscatterCoefficient()));
    if (changed)
        m_modified = 1;

    if (m_isMeasurement) {
        // Choices change what the next measurement does, not the trace's data: not modified.
        takeChoice(m_parameters.averagingIndex, window->GetAveragingIndex());
        const int wavelength = window->GetWavelengthIndex();
        if (m_deviceType == 1 && m_moduleKind == 5) {
            if (edited(Parameters::GroupIndexField))
                m_groupIndex1310 = groupIndexOf(window->GetGroupIndex());
            if (edited(Parameters::SecondGroupIndexField))
                m_groupIndex1550 = groupIndexOf(window->GetSecondGroupIndex());
            if (wavelength >= 0) {
                setTwoWavelengthsChosen(wavelength == 2);
                m_parameters.wavelengthIndex =
                    static_cast<quint8>(wavelength == 2 ? 0 : qMin(wavelength, 255));
                m_fxd.groupIndex = wavelength == 1 ? m_groupIndex1550 : m_groupIndex1310;
            }
        } else {
            takeChoice(m_parameters.wavelengthIndex, wavelength);
        }
        takeChoice(m_parameters.pulseIndex, window->GetPulseIndex());
        takeChoice(m_parameters.rangeIndex, window->GetRangeIndex());
        takeChoice(m_parameters.resolutionIndex, window->GetResolutionIndex());
        if (m_highResSupported)
            m_highResChosen = window->GetHighResolution() ? 1 : 0;
        if (m_settings) {
            m_settings->setOperatorName(m_gen.operatorName);
            if (m_moduleKind == 5) {
                m_settings->setWaveGroupIndex(0, m_groupIndex1310);
                m_settings->setWaveGroupIndex(1, m_groupIndex1550);
            }
        }
    }

    if (m_settings) {
        ProgramSettings::reportWriteFailure(m_settings->setTemplate(
            window->GetTemplateTitle(), window->IsAutosaveOn(), window->IsTemplateWavelengthOn(),
            window->IsTemplateRangeOn(), window->IsTemplatePulseOn(), window->IsTemplateResolutionOn(),
            window->IsTemplateAveragingOn(), window->GetAutosaveFolder()));
        if (m_isMeasurement)
            ProgramSettings::reportWriteFailure(
                m_settings->setOperators(window->GetOperatorIndex(), window->GetOperators()));
        m_settings->addHistoryEntries(m_gen.cableId, m_gen.fiberId, m_gen.originatingLocation,
                                      m_gen.terminatingLocation);
        m_settings->setAnalysisParameters(m_fxd.groupIndex, m_fxd.lossThreshold, m_fxd.reflectanceThreshold,
                                          m_fxd.endOfFiberThreshold,
                                          static_cast<quint16>(qAbs(int(m_fxd.backscatter))));
    }
    return m_fxd.groupIndex != oldGroupIndex;
}
