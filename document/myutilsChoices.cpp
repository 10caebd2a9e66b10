// The choice tables of the instruments: which wavelengths, ranges, pulse widths, resolutions
// and averaging times each kind of instrument offers, and which are allowed at a range.

#include "document/DeviceCapabilities.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"

namespace
{

// Positions in pulseChoices or resolutionChoices, both ends included. Reordering those lists
// changes the meaning of every row.
struct IndexRow {
    int first;
    int last;
    int defaultIndex;
};

// Allowed pulse widths per range: the ten-range list of types 1, 2 and 5 with the extended
// range, and the eight-range list of all other cases.
const IndexRow pulseRowsExtended[10] = {{0, 5, 1}, {0, 5, 1}, {0, 5, 1}, {0, 5, 2}, {1, 5, 2},
                                        {1, 5, 3}, {1, 5, 3}, {1, 6, 4}, {1, 7, 5}, {1, 8, 6}};
// Row 5 belongs to 40 km: {1, 6, 4} allows 10 ns to 3 us and proposes 300 ns. The last three rows
// equal those of the extended table, which reach the same ranges two indices later.
const IndexRow pulseRowsStandard[8] = {{0, 5, 3}, {0, 5, 3}, {1, 5, 3}, {1, 5, 3},
                                       {1, 5, 3}, {1, 6, 4}, {1, 7, 5}, {1, 8, 6}};

// Allowed resolutions per range, into the resolution list of the sampling variant.
const IndexRow resolutionRowsA[8] = {{0, 3, 3}, {0, 3, 3}, {0, 3, 3}, {0, 3, 3},
                                     {0, 3, 3}, {0, 5, 5}, {4, 6, 6}, {5, 7, 7}};
// Read with the ten-entry list that starts at 0.1 m, the first row allows 0.1 m to 0.4 m at 0.3 km
// and proposes 0.2 m.
const IndexRow resolutionRowsB[10] = {{0, 2, 1}, {0, 4, 3}, {0, 5, 5}, {0, 5, 5}, {0, 5, 5},
                                      {1, 5, 5}, {1, 5, 5}, {2, 7, 7}, {6, 8, 8}, {7, 9, 9}};
// Used for sampling variant 1. No row starts below index 2, so 0.1 m and 0.2 m are listed but not
// allowed at any range.
const IndexRow resolutionRowsC[10] = {{2, 2, 2}, {2, 4, 2}, {2, 5, 5}, {2, 5, 5}, {2, 5, 5},
                                      {2, 5, 5}, {2, 5, 5}, {2, 7, 7}, {6, 8, 8}, {7, 9, 9}};
// The same limits as resolutionRowsC with every index one higher, because the list of variant 3
// has 0.05 m in front. A change to one table normally belongs in both.
const IndexRow resolutionRowsD[10] = {{3, 3, 3}, {3, 5, 3}, {3, 6, 6}, {3, 6, 6}, {3, 6, 6},
                                      {3, 6, 6}, {3, 6, 6}, {3, 8, 8}, {7, 9, 9}, {8, 10, 10}};
const IndexRow resolutionRowsE[10] = {{0, 3, 0}, {0, 5, 3}, {0, 6, 6}, {0, 6, 6}, {1, 6, 6},
                                      {2, 6, 6}, {2, 6, 6}, {3, 8, 8}, {7, 9, 9}, {8, 10, 10}};
// The rows of resolutionRowsA with two shorter ranges put in front, for the list that starts at
// 0.4 m.
const IndexRow resolutionRowsF[10] = {{0, 0, 0}, {0, 2, 0}, {0, 3, 3}, {0, 3, 3}, {0, 3, 3},
                                      {0, 3, 3}, {0, 3, 3}, {0, 5, 5}, {4, 6, 6}, {5, 7, 7}};

using Resolution = DeviceCapabilities::ResolutionTable;
using Wavelengths = DeviceCapabilities::Wavelengths;

bool isKnownDevice(int deviceType)
{
    return DeviceCapabilities::of(deviceType).known;
}

/// Some types always have the eight standard ranges; the others follow the flag.
bool usesExtendedRanges(int deviceType, bool extendedRange)
{
    // Both the flag and the device type must agree. The range list, its last and default index and
    // the pulse rows all use this test, so they stay in step.
    return extendedRange && DeviceCapabilities::of(deviceType).extendedRangeFlagCounts;
}

/// The row for a range index; an index outside the table reads the first row.
IndexRow rowAt(const IndexRow *rows, int count, int rangeIndex)
{
    // The count must be the length of the array passed, since it is the only bound on the access.
    return rows[(rangeIndex >= 0 && rangeIndex < count) ? rangeIndex : 0];
}

IndexRow pulseRow(int deviceType, bool extendedRange, int rangeIndex)
{
    if (usesExtendedRanges(deviceType, extendedRange))
        return rowAt(pulseRowsExtended, 10, rangeIndex);
    return rowAt(pulseRowsStandard, 8, rangeIndex);
}

// Picks the table by the device's kind of resolution table, then the row by range. Variants 1 to 4
// use ten-row tables whatever the flag says, so their range index has to count from 0.3 km.
IndexRow resolutionRow(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex)
{
    const Resolution table = DeviceCapabilities::of(deviceType).resolutionTable;
    if (table == Resolution::ByExtendedRange) {
        if (extendedRange)
            return rowAt(resolutionRowsB, 10, rangeIndex);
        return rowAt(resolutionRowsA, 8, rangeIndex);
    }
    if (table == Resolution::BySamplingVariant) {
        switch (samplingVariant) {
        case 1:
            return rowAt(resolutionRowsC, 10, rangeIndex);
        case 2:
            return rowAt(resolutionRowsB, 10, rangeIndex);
        case 3:
            return rowAt(resolutionRowsD, 10, rangeIndex);
        case 4:
            return rowAt(resolutionRowsE, 10, rangeIndex);
        default:
            if (extendedRange)
                return rowAt(resolutionRowsF, 10, rangeIndex);
            return rowAt(resolutionRowsA, 8, rangeIndex);
        }
    }
    // Devices with any other kind of table have the eight standard rows, whatever the flag and the
    // variant.
    return rowAt(resolutionRowsA, 8, rangeIndex);
}

} // namespace

// An unknown type gives 0 here and in the last and default functions, which leaves index 0 as the
// whole allowed span.
int myutils::firstPulseIndex(int deviceType, bool extendedRange, int rangeIndex)
{
    return isKnownDevice(deviceType) ? pulseRow(deviceType, extendedRange, rangeIndex).first : 0;
}

int myutils::lastPulseIndex(int deviceType, bool extendedRange, int rangeIndex)
{
    return isKnownDevice(deviceType) ? pulseRow(deviceType, extendedRange, rangeIndex).last : 0;
}

int myutils::defaultPulseIndex(int deviceType, bool extendedRange, int rangeIndex)
{
    return isKnownDevice(deviceType) ? pulseRow(deviceType, extendedRange, rangeIndex).defaultIndex : 0;
}

// The variant must be the one given to resolutionChoices. Index 3 means 2.5 m in the plain list
// but 0.8 m in the list of variant 1.
int myutils::firstResolutionIndex(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex)
{
    if (!isKnownDevice(deviceType))
        return 0;
    return resolutionRow(deviceType, extendedRange, samplingVariant, rangeIndex).first;
}

int myutils::lastResolutionIndex(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex)
{
    if (!isKnownDevice(deviceType))
        return 0;
    return resolutionRow(deviceType, extendedRange, samplingVariant, rangeIndex).last;
}

int myutils::defaultResolutionIndex(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex)
{
    if (!isKnownDevice(deviceType))
        return 0;
    return resolutionRow(deviceType, extendedRange, samplingVariant, rangeIndex).defaultIndex;
}

int myutils::rangeResolutionIndex(int samplingVariant, int rangeIndex)
{
    // Every list holds 0.4 m to 40 m, the resolutions of the eight ranges.
    const int spacing = TraceUnits::dataSpacingByRange(rangeIndex);
    const int count = resolutionChoices(samplingVariant).size();
    // Searches the list for the entry with the same spacing, because the same resolution has a
    // different index in each variant's list. The first match wins, and 0 is returned if there is
    // none.
    for (int index = 0; index < count; ++index) {
        if (TraceUnits::dataSpacingFor(rangeIndex, index, false, samplingVariant) == spacing)
            return index;
    }
    return 0;
}

int myutils::lastRangeIndex(int deviceType, bool extendedRange)
{
    if (!isKnownDevice(deviceType))
        return 0;
    // The last positions in the ten-entry and the eight-entry list of rangeChoices.
    return usesExtendedRanges(deviceType, extendedRange) ? 9 : 7;
}

int myutils::defaultRangeIndex(int deviceType, bool extendedRange)
{
    if (!isKnownDevice(deviceType))
        return 0;
    // Both defaults mean 10 km, as the extended list has two more entries in front.
    return usesExtendedRanges(deviceType, extendedRange) ? 5 : 3;
}

// Takes the wavelengths from the device's own list or from its module kind. Any other source, or
// an unlisted kind, gives an empty list that callers must expect.
QStringList myutils::wavelengthChoices(int deviceType, int moduleKind, const QList<short> &deviceWavelengths)
{
    const DeviceCapabilities &device = DeviceCapabilities::of(deviceType);
    QStringList list;
    if (device.wavelengths == Wavelengths::DeviceList) {
        // Order and duplicates are kept, so an index in the result is also an index in
        // deviceWavelengths.
        for (short nm : deviceWavelengths)
            list.append(QString::number(nm) + tr("nm"));
        return list;
    }
    if (device.wavelengths != Wavelengths::ByModuleKind)
        return list;
    switch (moduleKind) {
    case 1:
    case 3:
        return {tr("1310 nm"), tr("1550 nm"), tr("1625 nm")};
    case 2:
        return {tr("1310 nm"), tr("1550 nm")};
    case 4:
        return {tr("1310 nm"), tr("1490 nm")};
    case 5:
        // The third entry is the combined measurement at both wavelengths, offered only if the
        // device has such a module.
        if (device.twoWavelengthModule)
            return {tr("1310 nm"), tr("1550 nm"), tr("1310+1550 nm")};
        return list;
    default:
        return list;
    }
}

QStringList myutils::rangeChoices(int deviceType, bool extendedRange)
{
    if (!isKnownDevice(deviceType))
        return QStringList();
    QStringList list{tr("1.2 km"), tr("2.5 km"), tr("5 km"),  tr("10 km"),
                     tr("20 km"),  tr("40 km"),  tr("80 km"), tr("160 km")};
    // Putting the two short ranges in front moves every other range up by two: 1.2 km is index 0
    // in the standard list and 2 in the extended one. The ten-row tables rely on this.
    if (usesExtendedRanges(deviceType, extendedRange))
        list = QStringList{tr("0.3 km"), tr("0.6 km")} + list;
    return list;
}

// Nine entries, matching the highest pulse index of 8 in the rows above. An entry added anywhere
// but at the end would shift the limits.
QStringList myutils::pulseChoices()
{
    return {tr("4 ns"), tr("10 ns"), tr("30 ns"), tr("100 ns"), tr("300 ns"),
            tr("1 us"), tr("3 us"),  tr("10 us"), tr("20 us")};
}

QStringList myutils::resolutionChoices(int samplingVariant)
{
    QStringList list{tr("0.4 m"), tr("0.8 m"), tr("1.2 m"), tr("2.5 m"),
                     tr("5 m"),   tr("10 m"),  tr("20 m"),  tr("40 m")};
    // Variants 1 to 4 get two finer steps, making ten entries. Variants 3 and 4 then get 0.05 m in
    // front of those, making eleven, so 0.4 m sits at index 0, 2 or 3.
    if (samplingVariant >= 1 && samplingVariant <= 4)
        list = QStringList{tr("0.1 m"), tr("0.2 m")} + list;
    if (samplingVariant == 3 || samplingVariant == 4)
        list.prepend(tr("0.05 m"));
    return list;
}

QStringList myutils::averagingChoices()
{
    return {tr("live"),  tr("15 s"),  tr("30 s"),  tr("1 min"),
            tr("2 min"), tr("3 min"), tr("5 min"), tr("10 min")};
}

QString myutils::usbDeviceName(int deviceType)
{
    return DeviceCapabilities::of(deviceType).usbName;
}
