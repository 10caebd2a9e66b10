#pragma once

// Types shared by the units of the event search. Positions are data points (fractional where a
// unit estimates them finer); levels inside the search are sample units (0.001 dB below zero, a
// bigger value is a lower level), so a loss is a positive change of the samples.

#include <cstdint>

namespace analysis
{

/// The inputs of one search, as the caller gave them (thresholds in 0.001 dB).
struct SearchParams {
    uint16_t lossThreshold = 50;
    uint16_t reflectanceThreshold = 65000; ///< magnitude: reflective events above -this are reported
    uint16_t endOfFibreThreshold = 5000;
    int16_t backscatterCoefficient = 800; ///< magnitude, 0.1 dB
    int16_t pulseWidthNs = 0;
    int32_t acquisitionOffset = 0; ///< 100 ps; negative when data point 0 lies before the front panel
    int32_t userOffset = 0;
    int32_t dataSpacing = 0; ///< 100 ps per 10000 points
    int32_t groupIndex = 0;  ///< x 100000
};

/// One event as the search builds it up.
struct FoundEvent {
    double position = 0;    ///< start of the event, points
    int32_t peak = -1;      ///< index of the reflection peak; -1 when not reflective
    double deadZoneEnd = 0; ///< first point after the event where the trace is backscatter again
    double leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0; ///< shared sections, points
    double loss = 0;                                                 ///< dB, two-line loss
    bool lossValid = false;
    double lossNoise = 0;          ///< dB, spread of the loss from the noise alone
    double attenuation = 0;        ///< dB/km of the left section
    bool attenuationValid = false; ///< false: the left section is too short or too disturbed to tell
    int32_t reflectance = 0;       ///< 0.001 dB, 0 for a non-reflective event
    /// false: the peak the reflectance reads lies at or past the next event (it is that one's)
    bool reflectanceOwn = true;
    bool reflective = false;
    bool launch = false;
    double launchCableStart = -1; ///< launch only: start of the launch cable's clean stretch, -1 without one
    bool end = false;
};

} // namespace analysis
