#pragma once

#include <QString>

/// What an instrument of one device type offers and how the program treats it: the rows of the
/// USB serial types 1 to 3, the HID type 4 and the network type 5. Every decision that depends on
/// the device type reads its row here instead of naming types. Pure data, any thread.
struct DeviceCapabilities {
    /// Which allowed-resolution table a device type reads (the rows are in myutilsChoices.cpp).
    enum class ResolutionTable {
        Standard,         ///< always the eight-range table (types 3 and 4, unknown types)
        ByExtendedRange,  ///< the extended-range flag chooses (type 1)
        BySamplingVariant ///< the sampling variant chooses; variant 0 then the flag (types 2 and 5)
    };
    /// Where the wavelength choices come from.
    enum class Wavelengths {
        None,
        ByModuleKind, ///< a fixed set per module kind: 1310, 1550 (1490 for kind 4), 1625 nm
        DeviceList    ///< the wavelengths the instrument lists
    };

    int deviceType = 0;
    /// Types 1 to 5: the choice tables apply. For any other type they all read 0.
    bool known = false;
    /// The device name written into a new measurement trace; empty for an unknown type.
    QString usbName;
    /// The extended-range flag adds "0.3 km" and "0.6 km" (false: always the eight standard ranges).
    bool extendedRangeFlagCounts = true;
    ResolutionTable resolutionTable = ResolutionTable::Standard;
    /// The data spacing follows the range alone: the resolution is shown, not chosen.
    bool resolutionByRange = false;
    Wavelengths wavelengths = Wavelengths::None;
    /// Module kind 5 is the two-wavelength module (1310, 1550 and both at once).
    bool twoWavelengthModule = false;
    /// With module kind 1 the reported wavelength chooses the first wavelength index.
    bool wavelengthIndexFromIdentity = false;
    /// A wavelength index beyond the fixed set reads the instrument's list.
    bool listedWavelengthsBeyondFixed = false;
    /// The active-fibre and connection-quality checks may run before a measurement.
    bool checksBeforeMeasuring = false;
    /// The instrument is calibrated from the program (Device Calibration).
    bool calibration = false;
    /// The instrument sends raw data that the trace-processing library turns into levels
    /// (false: it delivers finished levels).
    bool rawData = false;

    /// The row of a device type; an unknown type (0, or outside 1 to 5) reads a row that offers
    /// nothing.
    static const DeviceCapabilities &of(int deviceType);
};
