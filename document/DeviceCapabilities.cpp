/*
 * Builds a table of capability rows on first use and hands out references into it, with the device
 * type as index. Each builder sets only what differs from the struct's defaults, so a field it
 * leaves out keeps the default from the header. Types outside the table share row 0.
 */
#include "document/DeviceCapabilities.h"

namespace
{

using Resolution = DeviceCapabilities::ResolutionTable;
using Wavelengths = DeviceCapabilities::Wavelengths;

DeviceCapabilities unknownRow()
{
    // No instrument: texts of a trace still follow its extended-range flag.
    return DeviceCapabilities();
}

DeviceCapabilities usbCdc()
{
    DeviceCapabilities row;
    row.deviceType = 1;
    row.known = true;
    row.usbName = QStringLiteral("OVIXUSBCDC");
    row.resolutionTable = Resolution::ByExtendedRange;
    row.wavelengths = Wavelengths::ByModuleKind;
    row.twoWavelengthModule = true;
    row.wavelengthIndexFromIdentity = true;
    row.listedWavelengthsBeyondFixed = true;
    row.checksBeforeMeasuring = true;
    row.calibration = true;
    row.rawData = true;
    return row;
}

DeviceCapabilities otdrCdc()
{
    DeviceCapabilities row;
    row.deviceType = 2;
    row.known = true;
    row.usbName = QStringLiteral("OVIXOTDRCDC");
    row.resolutionTable = Resolution::BySamplingVariant;
    row.wavelengths = Wavelengths::DeviceList;
    row.checksBeforeMeasuring = true;
    return row;
}

/// Types 3 and 4: the eight standard ranges, the resolution by the range.
DeviceCapabilities rangeOnly(int type, const QString &name, bool wavelengthIndexFromIdentity)
{
    DeviceCapabilities row;
    row.deviceType = type;
    row.known = true;
    row.usbName = name;
    // The resolution table is left at its default, Standard, which goes with ignoring the flag.
    row.extendedRangeFlagCounts = false;
    row.resolutionByRange = true;
    row.wavelengths = Wavelengths::ByModuleKind;
    row.wavelengthIndexFromIdentity = wavelengthIndexFromIdentity;
    row.rawData = true;
    return row;
}

DeviceCapabilities network()
{
    // Copies the type 2 row, USB name included, so a change in otdrCdc() also reaches type 5.
    DeviceCapabilities row = otdrCdc();
    row.deviceType = 5;
    row.checksBeforeMeasuring = false;
    return row;
}

} // namespace

const DeviceCapabilities &DeviceCapabilities::of(int deviceType)
{
    // The order is fixed: each row must stand at the index equal to its deviceType. The static
    // array lives until the program ends, so returned references stay valid.
    static const DeviceCapabilities rows[] = {
        unknownRow(),
        usbCdc(),
        otdrCdc(),
        rangeOnly(3, QStringLiteral("OVIXUSBCDCH"), false),
        rangeOnly(4, QStringLiteral("OVIXHID"), true),
        network(),
    };
    // Keeps the index within the six rows: -1, 0 and 6 all give row 0, whose known is false.
    if (deviceType < 1 || deviceType > 5)
        return rows[0];
    return rows[deviceType];
}
