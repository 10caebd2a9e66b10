/*
 * Carries parameters between a trace and the window, in both directions. Filling turns the trace's
 * stored integers into texts and list positions. Reading back works on copies of the parameter
 * blocks: the take helpers replace what differs and report it, the copies are stored in the trace,
 * and the trace is marked modified when a text or number changed. The settings come last, because
 * they are fed from the trace as it then stands. Group indices are held in steps of 0.00001,
 * thresholds in thousandths of a dB and backscatter in tenths.
 */
#include "windows/ParametersExchange.h"

#include "document/DeviceCapabilities.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "windows/DocumentMessages.h"
#include "windows/Parameters.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

using TraceUnits::roundHalfAway;

namespace
{

const QString blank = QStringLiteral(" ");

// Limits a number to the range of T before the cast, because converting an out-of-range double to
// an integer is undefined. For quint16, 70000.0 becomes 65535 and a negative number 0; infinity
// and NaN give 0.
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

// "1.46800" becomes 146800. Rounding comes before the cast, as the product can land just below the
// whole number and truncation would lose a step.
qint32 groupIndexOf(const QString &text)
{
    return clampTo<qint32>(roundHalfAway(numberOf(text) * 100000.0));
}

// Thresholds are kept as magnitudes: "-40.000" becomes 40000. The sign has to go first, since
// clampTo would turn a negative value into 0.
quint16 thresholdOf(const QString &text)
{
    return clampTo<quint16>(roundHalfAway(std::fabs(numberOf(text)) * 1000.0));
}

// Again without the sign, but in tenths: "-81.5" becomes 815.
qint16 backscatterOf(const QString &text)
{
    return clampTo<qint16>(roundHalfAway(std::fabs(numberOf(text)) * 10.0));
}

/// Takes a text field of the window; empty and " " both mean nothing entered.
bool takeText(QString &field, const QString &text)
{
    if (text == field)
        return false;
    // Clearing "A" stores " " and reports a change. A field that already holds " " stays as it is
    // when the window returns an empty text, so the trace is not marked modified for nothing.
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
    // The cap keeps 256 from wrapping round to entry 0.
    if (index >= 0)
        field = static_cast<quint8>(qMin(index, 255));
}

// The order must match the fibre-type entries of the window: entry 0 is 651 and entry 3 is 655.
qint16 fiberTypeCode(int index)
{
    static const qint16 codes[] = {651, 652, 653, 655};
    return (index >= 0 && index < 4) ? codes[index] : 0;
}

/// The information texts of the first tab; true when one of them changed.
bool takeInformation(const Parameters *window, SorGenParams &gen, SorFxdParams &fxd)
{
    // The results are joined with |=, which does not short-circuit, so the later fields are still
    // taken after a first change.
    bool changed = false;
    changed |= takeText(gen.cableId, window->GetCable());
    changed |= takeText(gen.fiberId, window->GetFiber());
    changed |= takeText(gen.originatingLocation, window->GetOriginatingLocation());
    changed |= takeText(gen.terminatingLocation, window->GetTerminatingLocation());
    changed |= takeText(gen.operatorName, window->GetOperator());
    changed |= takeText(gen.comment, window->GetComment());

    // -1 means the window shows an unlisted code; the stored fibre type is then left alone.
    const int fiberIndex = window->GetFiberTypeIndex();
    if (fiberIndex >= 0 && fiberIndex < 4)
        changed |= takeValue(gen.fiberType, fiberTypeCode(fiberIndex));
    // A code outside the vocabulary is shown as the nearest entry; it stays unless the user
    // chose another one.
    static const QStringList conditions{QStringLiteral("BC"), QStringLiteral("RC"), QStringLiteral("OT")};
    // Like the conditions, this list follows the order of the window's entries: trace type 3 is
    // stored as "RF".
    static const QStringList traceTypes{QStringLiteral("ST"), QStringLiteral("RT"), QStringLiteral("DT"),
                                        QStringLiteral("RF")};
    const int condition = window->GetConditionIndex();
    if (window->IsConditionChanged() && condition >= 0 && condition < conditions.size())
        changed |= takeValue(gen.currentDataFlag, conditions.at(condition));
    const int traceType = window->GetTraceTypeIndex();
    if (window->IsTraceTypeChanged() && traceType >= 0 && traceType < traceTypes.size())
        changed |= takeValue(fxd.traceType, traceTypes.at(traceType));
    return changed;
}

/// The number fields; true when one of them changed. They are taken only when the user changed
/// them: a value that did not fit the field's mask is shown cut and must not come back cut.
bool takeNumbers(const Parameters *window, SorFxdParams &fxd)
{
    const auto edited = [window](Parameters::NumberField field) { return window->IsNumberEdited(field); };
    bool changed = false;
    // With two group indices this field holds the first one; takeMeasurementChoices then settles
    // which of the two fxd keeps.
    if (edited(Parameters::GroupIndexField))
        changed |= takeValue(fxd.groupIndex, groupIndexOf(window->GetGroupIndex()));
    if (edited(Parameters::LossThresholdField))
        changed |= takeValue(fxd.lossThreshold, thresholdOf(window->GetLossThreshold()));
    if (edited(Parameters::ReflectanceThresholdField))
        changed |= takeValue(fxd.reflectanceThreshold, thresholdOf(window->GetReflectanceThreshold()));
    if (edited(Parameters::EndOfFiberThresholdField))
        changed |= takeValue(fxd.endOfFiberThreshold, thresholdOf(window->GetEndOfFiberThreshold()));
    if (edited(Parameters::BackscatterField))
        changed |= takeValue(fxd.backscatter, backscatterOf(window->GetBackscatterCoefficient()));
    return changed;
}

/// The choices of the next measurement; they change what it does, not the trace's data.
void takeMeasurementChoices(const Parameters *window, Sorfile &trace, SorFxdParams &fxd)
{
    // Starts from the stored parameters, so a box without a selection keeps its old index.
    MeasurementParameters parameters = trace.measurementParameters();
    takeChoice(parameters.averagingIndex, window->GetAveragingIndex());
    const int wavelength = window->GetWavelengthIndex();
    // On this module each wavelength has its own group index. An unedited field keeps the trace's
    // number rather than going through a possibly cut text.
    if (trace.capabilities().twoWavelengthModule && trace.moduleKind() == 5) {
        qint32 groupIndex1310 = trace.groupIndex1310();
        qint32 groupIndex1550 = trace.groupIndex1550();
        if (window->IsNumberEdited(Parameters::GroupIndexField))
            groupIndex1310 = groupIndexOf(window->GetGroupIndex());
        if (window->IsNumberEdited(Parameters::SecondGroupIndexField))
            groupIndex1550 = groupIndexOf(window->GetSecondGroupIndex());
        // Sets the trace's group index too; fxd, written after, holds the one that counts.
        trace.setGroupIndices(groupIndex1310, groupIndex1550);
        // Entry 2 stands for both wavelengths: it is stored as the flag plus wavelength index 0,
        // and deviceChoicesOf turns the flag back into entry 2. Entry 1 makes the 1550 index
        // count, entries 0 and 2 the 1310 one.
        if (wavelength >= 0) {
            trace.setTwoWavelengthsChosen(wavelength == 2);
            parameters.wavelengthIndex = static_cast<quint8>(wavelength == 2 ? 0 : qMin(wavelength, 255));
            fxd.groupIndex = wavelength == 1 ? groupIndex1550 : groupIndex1310;
        }
    } else {
        takeChoice(parameters.wavelengthIndex, wavelength);
    }
    // Pulse and resolution arrive as full-list indices, already shifted by the getters for the
    // range now selected, so they fit the range stored with them.
    takeChoice(parameters.pulseIndex, window->GetPulseIndex());
    takeChoice(parameters.rangeIndex, window->GetRangeIndex());
    takeChoice(parameters.resolutionIndex, window->GetResolutionIndex());
    trace.setMeasurementParameters(parameters);
    // Where it is unsupported the buttons are hidden and their state must not reach the trace.
    if (trace.highResolutionSupported())
        trace.setHighResolutionChosen(window->GetHighResolution());
}

/// The analysis defaults of the settings, as the window shows them.
struct AnalysisDefaults {
    qint32 groupIndex;
    quint16 lossThreshold;
    quint16 reflectanceThreshold;
    quint16 endOfFiberThreshold;
    quint16 backscatter;

    static AnalysisDefaults of(const ProgramSettings &settings)
    {
        return {settings.groupIndex(), settings.lossThreshold(), settings.reflectanceThreshold(),
                settings.endOfFiberThreshold(), settings.backscatterCoefficient()};
    }
};

/// Makers write 0xFFFF (-65.535 dB) for a threshold they did not set: it is no value to
/// measure or analyse with.
constexpr quint16 thresholdNotSet = 0xFFFF;

// With a default of 200, a trace threshold of 0xFFFF leaves 200 in the settings, while 350
// replaces it.
quint16 thresholdOr(quint16 value, quint16 current)
{
    return value == thresholdNotSet ? current : value;
}

// Free functions have no tr(). The context must equal the one in the QT_TRANSLATE_NOOP marks, or
// the names would not be found in the translations.
QString translated(const char *text)
{
    return QCoreApplication::translate("ParametersExchange", text);
}

/// One line per default that differs: "Loss threshold: 0.200 dB (was 0.050 dB)".
QStringList changedDefaults(const AnalysisDefaults &before, const AnalysisDefaults &after)
{
    QStringList lines;
    const auto add = [&lines](const char *name, const QString &now, const QString &was) {
        lines << translated("%1: %2 (was %3)").arg(translated(name), now, was);
    };
    // The stored magnitudes carry no sign, so negative puts it back for reflectance and
    // backscatter: 40000 with three decimals gives "-40.000 dB".
    const auto decibels = [](int value, int decimals, bool negative) {
        const QString number = myutils::fixedPointText(value, decimals + 1, decimals);
        return translated("%1 dB").arg((negative ? QStringLiteral("-") : QString()) + number);
    };
    if (after.groupIndex != before.groupIndex)
        add(QT_TRANSLATE_NOOP("ParametersExchange", "Group index"),
            myutils::fixedPointText(after.groupIndex, 6, 5),
            myutils::fixedPointText(before.groupIndex, 6, 5));
    if (after.lossThreshold != before.lossThreshold)
        add(QT_TRANSLATE_NOOP("ParametersExchange", "Loss threshold"),
            decibels(after.lossThreshold, 3, false), decibels(before.lossThreshold, 3, false));
    if (after.reflectanceThreshold != before.reflectanceThreshold)
        add(QT_TRANSLATE_NOOP("ParametersExchange", "Reflectance threshold"),
            decibels(after.reflectanceThreshold, 3, true), decibels(before.reflectanceThreshold, 3, true));
    if (after.endOfFiberThreshold != before.endOfFiberThreshold)
        add(QT_TRANSLATE_NOOP("ParametersExchange", "End of fiber threshold"),
            decibels(after.endOfFiberThreshold, 3, false), decibels(before.endOfFiberThreshold, 3, false));
    if (after.backscatter != before.backscatter)
        add(QT_TRANSLATE_NOOP("ParametersExchange", "Backscatter coefficient"),
            decibels(after.backscatter, 1, true), decibels(before.backscatter, 1, true));
    return lines;
}

/// What the window changes in the settings: template, operators, history and analysis defaults.
/// Returns a line for each analysis default that changed.
QStringList takeSettings(const Parameters *window, const Sorfile &trace, ProgramSettings *settings)
{
    // Reads the trace, not the window, so readWindow must have stored the new parameters before.
    const SorGenParams &gen = trace.genParams();
    if (trace.isMeasurement()) {
        settings->setOperatorName(gen.operatorName);
        if (trace.moduleKind() == 5) {
            settings->setWaveGroupIndex(0, trace.groupIndex1310());
            settings->setWaveGroupIndex(1, trace.groupIndex1550());
        }
    }
    DocumentMessages::reportWriteFailure(settings->setTemplate(
        window->GetTemplateTitle(), window->IsAutosaveOn(), window->IsTemplateWavelengthOn(),
        window->IsTemplateRangeOn(), window->IsTemplatePulseOn(), window->IsTemplateResolutionOn(),
        window->IsTemplateAveragingOn(), window->GetAutosaveFolder()));
    // For any other trace the box did not receive the settings' list; storing its content would
    // overwrite the names kept there.
    if (trace.isMeasurement())
        DocumentMessages::reportWriteFailure(
            settings->setOperators(window->GetOperatorIndex(), window->GetOperators()));
    settings->addHistoryEntries(gen.cableId, gen.fiberId, gen.originatingLocation, gen.terminatingLocation);
    const AnalysisDefaults before = AnalysisDefaults::of(*settings);
    // The backscatter is widened to int before qAbs, since -32768 has no positive counterpart in
    // sixteen bits.
    settings->setAnalysisParameters(trace.groupIndex(),
                                    thresholdOr(trace.lossThreshold(), before.lossThreshold),
                                    thresholdOr(trace.reflectanceThreshold(), before.reflectanceThreshold),
                                    thresholdOr(trace.endOfFiberThreshold(), before.endOfFiberThreshold),
                                    static_cast<quint16>(qAbs(int(trace.backscatterCoefficient()))));
    // The new values are read from the settings again, so the lines report what they hold now.
    return changedDefaults(before, AnalysisDefaults::of(*settings));
}

/// Whether the trace's fibre type has an entry in the window's list. Codes without one are
/// passed as codes: a code such as 2 must not pick entry 2.
bool fiberTypeListed(const Sorfile &trace)
{
    // An index equal to the raw code means there is no entry for it. Code 652 with index 1 is
    // listed, since 1 differs from 652 and lies within 0 to 3; code 2 with index 2 is not.
    const int fiberIndex = trace.fiberTypeIndex();
    return fiberIndex != trace.genParams().fiberType && fiberIndex >= 0 && fiberIndex < 4;
}

ParametersFields::Information informationOf(const Sorfile &trace)
{
    const SorGenParams &gen = trace.genParams();
    ParametersFields::Information information;
    information.dateTime = trace.dateTimeText();
    information.cableId = gen.cableId;
    information.fiberId = gen.fiberId;
    // -1 just clears the selection; fillWindow then sends the code itself to SetUnlistedFiberType.
    // Passing the code here would let a small one such as 2 select an entry.
    information.fiberType = fiberTypeListed(trace) ? trace.fiberTypeIndex() : -1;
    information.originatingLocation = gen.originatingLocation;
    information.terminatingLocation = gen.terminatingLocation;
    information.conditionIndex = trace.conditionIndex();
    information.traceTypeIndex = trace.traceTypeIndex();
    information.operatorName = gen.operatorName;
    information.comment = gen.comment;
    return information;
}

ParametersFields::DeviceChoices deviceChoicesOf(const Sorfile &trace, bool measuring)
{
    const MeasurementParameters parameters = trace.measurementParameters();
    ParametersFields::DeviceChoices choices;
    choices.deviceType = int(trace.deviceType());
    choices.extendedRange = trace.hasExtendedRange();
    choices.samplingVariant = trace.samplingVariant();
    choices.highResSupported = trace.highResolutionSupported();
    choices.deviceWavelengths = trace.deviceWavelengths();
    choices.moduleKind = trace.moduleKind();
    choices.wavelengthIndex = trace.twoWavelengthsChosen() ? 2 : parameters.wavelengthIndex;
    choices.rangeIndex = parameters.rangeIndex;
    choices.pulseIndex = parameters.pulseIndex;
    choices.resolutionIndex = parameters.resolutionIndex;
    choices.averagingIndex = parameters.averagingIndex;
    choices.highResChosen = trace.highResolutionChosen();
    choices.measuring = measuring;
    return choices;
}

ParametersFields::MeasurementTexts measurementTextsOf(const Sorfile &trace)
{
    const SorFxdParams &fxd = trace.fxdParams();
    const SorSupParams &sup = trace.supParams();
    // Otherwise the second text stays empty, and that is what tells the window to show one field.
    const bool twoIndices = trace.isMeasurement() && trace.moduleKind() == 5;
    ParametersFields::MeasurementTexts texts;
    texts.averages = trace.averagesText();
    texts.groupIndex = twoIndices ? trace.groupIndexText(0) : trace.groupIndexText();
    texts.lossThreshold = myutils::fixedPointText(fxd.lossThreshold, 5, 3);
    texts.reflectanceThreshold = myutils::fixedPointText(fxd.reflectanceThreshold, 5, 3);
    texts.endOfFiberThreshold = myutils::fixedPointText(fxd.endOfFiberThreshold, 5, 3);
    texts.backscatter = myutils::fixedPointText(fxd.backscatter, 3, 1);
    texts.supplierName = sup.supplierName;
    texts.mainframeId = sup.mainframeId;
    texts.mainframeSerial = sup.mainframeSerial;
    texts.moduleId = sup.moduleId;
    texts.moduleSerial = sup.moduleSerial;
    texts.softwareRevision = sup.softwareRevision;
    texts.other = sup.other;
    if (twoIndices) {
        texts.secondGroupIndex = trace.groupIndexText(1);
        texts.wavelengthLabels = QStringList{QStringLiteral("1310"), QStringLiteral("1550")};
    }
    return texts;
}

} // namespace

namespace ParametersExchange
{

void fillWindow(Parameters *window, const Sorfile &trace, bool measuring)
{
    if (!window)
        return;
    const SorGenParams &gen = trace.genParams();
    const SorFxdParams &fxd = trace.fxdParams();
    // May be null: the operator list is then left out, and SetTemplateSettings copes with null
    // itself.
    ProgramSettings *settings = trace.settings();
    window->SetInformation(informationOf(trace));
    // Comes after SetInformation, which would clear the text again.
    if (!fiberTypeListed(trace))
        window->SetUnlistedFiberType(gen.fiberType);

    if (trace.isMeasurement()) {
        window->SetDeviceChoices(deviceChoicesOf(trace, measuring));
        // What the instrument fixes itself is shown as it will measure (the resolution of the
        // instruments that sample by the range, SetDeviceChoices shows it).
        if (!trace.wavelengthChosen())
            window->SetWavelengthText(trace.wavelengthText());
        if (settings)
            window->SetOperators(settings->currentOperator(), settings->operatorList());
    } else {
        window->SetChoiceTexts(
            TraceUnits::formatWavelength(gen.nominalWavelength), trace.distanceText(trace.pointCount()),
            TraceUnits::formatPulseWidth(fxd.pulseWidth), trace.resolutionText(), trace.averagingTimeText());
    }
    window->SetMeasurementTexts(measurementTextsOf(trace));
    window->SetTemplateSettings(settings, trace.isMeasurement());
}

bool readWindow(const Parameters *window, Sorfile &trace, QStringList *changedDefaults)
{
    if (!window)
        return false;
    const qint32 oldGroupIndex = trace.groupIndex();
    SorGenParams gen = trace.genParams();
    SorFxdParams fxd = trace.fxdParams();
    // A single | evaluates both sides; with || a changed text would leave the numbers unread.
    // Which side runs first does not matter, because one writes fxd.traceType and the other
    // different members of fxd.
    const bool changed = takeInformation(window, gen, fxd) | takeNumbers(window, fxd);
    trace.setGenParams(gen);
    if (changed)
        trace.setModified();
    // May replace fxd.groupIndex by the index of the chosen wavelength, while setGroupIndices
    // changes the trace's own copy; hence fxd is stored only after this call.
    if (trace.isMeasurement())
        takeMeasurementChoices(window, trace, fxd);
    trace.setFxdParams(fxd);
    // Runs once both parameter blocks are stored, as takeSettings takes names, history and
    // thresholds from the trace. Without settings changedDefaults keeps its old content.
    if (trace.settings()) {
        const QStringList changed = takeSettings(window, trace, trace.settings());
        if (changedDefaults)
            *changedDefaults = changed;
    }
    // The result tells about the group index alone; a changed text or threshold shows in the
    // modified mark.
    return trace.groupIndex() != oldGroupIndex;
}

} // namespace ParametersExchange
