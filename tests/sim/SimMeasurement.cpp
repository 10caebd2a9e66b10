/*
 * Builds a new measurement trace and a matching block of levels from the description in
 * SimNetworkInstrument::defaultConfig(), with no socket involved. networkTrace creates the trace
 * and sets its choices; networkBlock reads the choices back from a trace and samples the standard
 * fibre with them. Both take the range list and the sampling variant from the same description, so
 * an index means the same in the block as in the trace.
 */
#include "sim/SimMeasurement.h"

#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "sim/SimFibre.h"
#include "sim/SimNetworkInstrument.h"

#include <algorithm>

namespace
{

UdpProtocol::DeviceDescription description()
{
    return SimNetworkInstrument::defaultConfig().description;
}

constexpr int NetworkDeviceType = 5;

} // namespace

namespace SimMeasurement
{

int networkRange20Km()
{
    return description().extendedRanges() ? 6 : 4;
}

Sorfile *networkTrace(ProgramSettings *settings, quint8 averagingIndex)
{
    const UdpProtocol::DeviceDescription d = description();
    const bool extended = d.extendedRanges();
    auto *trace = new Sorfile(settings, true);
    // As the device manager announces a network instrument (Ethernet::emitDeviceConnected).
    trace->initNewMeasurement(NetworkDeviceType, extended ? 1 : 0, d.samplingVariant(), 0, d.wavelength(),
                              quint16(d.wavelengths.size()), d.wavelengths, d.serialText(), d.name,
                              d.modelText(), 1, settings);
    MeasurementParameters mp = trace->measurementParameters();
    mp.wavelengthIndex = 0;
    // The range goes in first because the default pulse and resolution below are looked up from
    // mp.rangeIndex.
    mp.rangeIndex = quint8(networkRange20Km());
    mp.pulseIndex = quint8(myutils::defaultPulseIndex(NetworkDeviceType, extended, mp.rangeIndex));
    mp.resolutionIndex = quint8(
        myutils::defaultResolutionIndex(NetworkDeviceType, extended, d.samplingVariant(), mp.rangeIndex));
    mp.averagingIndex = averagingIndex;
    trace->setMeasurementParameters(mp);
    trace->recalcAcquisition();
    return trace;
}

MeasuredBlock networkBlock(const Sorfile &trace, int seconds, int percent)
{
    const MeasurementParameters mp = trace.measurementParameters();
    SimFibre fibre = SimFibre::standard();
    const UdpProtocol::DeviceDescription d = description();
    const double metresPerPoint = SimFibre::metresPerPoint(TraceUnits::dataSpacingFor(
        mp.rangeIndex, mp.resolutionIndex, d.extendedRanges(), d.samplingVariant()));
    const int points =
        SimFibre::pointsFor(SimFibre::rangeMetres(mp.rangeIndex, d.extendedRanges()), metresPerPoint);
    // An index past the description's list leaves the standard fibre's own wavelength in place;
    // with the default 1310 and 1550, index 1 selects 1550.
    if (mp.wavelengthIndex < d.wavelengths.size())
        fibre.setWavelength(d.wavelengths[mp.wavelengthIndex]);
    const QVector<quint16> levels = fibre.levels(SimFibre::samplingOf(points, metresPerPoint, mp.pulseIndex));
    MeasuredBlock block;
    block.levels = TracePoints(levels.begin(), levels.end());
    block.points = block.levels.size();
    // For an empty range minmax_element returns the end iterator twice, which must not be
    // dereferenced, so an empty block keeps MeasuredBlock's initial smallest and largest.
    if (!block.levels.isEmpty()) {
        const auto [lowest, highest] = std::minmax_element(block.levels.begin(), block.levels.end());
        block.smallest = *lowest;
        block.largest = *highest;
    }
    block.parameters = mp;
    block.seconds = seconds;
    block.percent = percent;
    return block;
}

} // namespace SimMeasurement
