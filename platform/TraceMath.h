#pragma once

// The loss calculations shared by the event editor, the calculation modes and the automatic
// event search (libAnalysis.so compiles this file too): plain functions on raw sample arrays,
// free of Qt, so that every caller gets the same numbers.
//
// Units used throughout:
// - samples: unsigned 16-bit levels in 0.001 dB below zero (the level in dB is -sample / 1000);
// - positions: data points (may be fractional; rounded half away from zero where a sample is read);
// - data spacing: time of 10000 data points in 100 ps; group index: index x 100000;
// - pulse width: ns; backscatter coefficient: magnitude in 0.1 dB (800 stands for -80.0 dB);
// - event times and markers: 100 ps from data point 0.
// A value that cannot be computed (a spacing, group index or pulse width of 0 or below, a zero
// divisor, a range outside the trace) is an empty std::optional, never a NaN or an infinity.

#include <cstdint>
#include <optional>

namespace TraceMath
{

/// A sample that holds no measurement (instruments write it where they have none, as before the
/// launch or beyond their range).
constexpr uint16_t NoDataSample = 0xFFFF;

// Stored values that no honest measurement gave (a fit over too few points, into the noise or
// over "no data", a value beyond its field): the smallest value of each field, which no
// measurement reaches. They read "---" and add nothing to a sum.
constexpr int16_t NotSetLoss = -32768;                 ///< loss field, 0.001 dB
constexpr uint16_t NotSetAttenuation = 0x8000;         ///< attenuation field (read as signed), 0.001 dB/km
constexpr int32_t NotSetReflectance = -2147483647 - 1; ///< reflectance field, 0.001 dB

/// A read-only view of a trace's samples (0.001 dB below zero).
struct Samples {
    const uint16_t *data = nullptr;
    int32_t count = 0;
    bool contains(int64_t i) const { return data && i >= 0 && i < count; }
};

/// Rounds half away from zero (the rounding of every stored value).
double roundHalfAway(double v);

/// Rounding of the calculation-mode values to 3 decimals: floor(v x 1000 + 0.5) / 1000.
double roundToThousandths(double v);

/// Kilometres from data point 0 to position `points`: spacing x 299792458 x points / (gi x 1e12).
std::optional<double> pointsToKilometres(double points, int32_t dataSpacing, int32_t groupIndex);

/// Event time (100 ps) of a point position: round(points x spacing / 10000).
int32_t pointToTime(double points, int32_t dataSpacing);

/// Point position of an event time: time / spacing x 10000; empty for a spacing of 0 or below.
std::optional<double> timeToPoint(int32_t time, int32_t dataSpacing);

/// Pulse length in data points, floor(pulse ns x 50000 / spacing); empty when not computable.
std::optional<int32_t> pulseLengthInPoints(int32_t pulseWidthNs, int32_t dataSpacing);

/// Level in dB (0 or negative) at a position of the displayed samples; with more than one pixel
/// per point a fractional position interpolates between its two neighbours. 0 outside the trace.
double levelAt(Samples s, double position, double pixelsPerPoint);

/// A straight line fitted to a section. y = intercept + slope x position.
struct LineFit {
    double slope = 0;                  ///< dB per data point (levels when fitted as levels)
    double intercept = 0;              ///< dB at data point 0
    std::optional<double> attenuation; ///< dB/km, positive for a falling trace; empty without scale
    double residual = 0;               ///< standard deviation of the points about the line, dB
    double meanX = 0;                  ///< mean position of the fitted points
    double sumSquaresX = 0;            ///< sum of (x - meanX)^2 over the fitted points
    double count = 0;                  ///< number of fitted points

    /// Standard error of the line's value at `position`, dB: how far the scatter of the points
    /// lets the line wander there.
    double spreadAt(double position) const;
    /// Standard error of the attenuation, dB/km (0 without scale).
    double attenuationSpread() const;
};

/// Largest standard error of a two-line loss that is still shown, dB: beyond it the loss is
/// the noise's, not the fibre's (a section in the noise floor read far from where it lies).
constexpr double HonestLossSpread = 0.5;
/// Largest standard error of an attenuation that is still shown, dB/km.
constexpr double HonestAttenuationSpread = 2.0;

/// Whether a fitted loss or attenuation is a measurement rather than noise.
bool isHonestLoss(const LineFit &left, const LineFit &right, double position);
bool isHonestAttenuation(const LineFit &fit);

/// Least-squares line over the points round(min(a,b)) .. round(max(a,b)) - 1 (the end point itself
/// is not used). asLevels true fits the levels (-sample / 1000), false the samples / 1000.
/// The range is clamped to the trace. Empty when 3 points or fewer remain or the fit is degenerate.
/// The attenuation needs a positive spacing and group index.
std::optional<LineFit> leastSquaresLine(Samples s, double a, double b, int32_t dataSpacing,
                                        int32_t groupIndex, bool asLevels);

/// The two sections of a two-line loss, in data points.
struct Sections {
    double leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0;
};

struct TwoLineLoss {
    LineFit left, right;
    double loss = 0; ///< dB: left line minus right line at the event position (positive = drop)
};

/// Loss between the level lines of the two sections at `position` (both fitted as levels).
/// Empty when either fit fails.
std::optional<TwoLineLoss> twoLineLoss(Samples s, double position, const Sections &sections,
                                       int32_t dataSpacing, int32_t groupIndex);
/// The same from the two lines, fitted already.
std::optional<TwoLineLoss> twoLineLoss(const std::optional<LineFit> &left,
                                       const std::optional<LineFit> &right, double position);

/// Reflectance in dB from the levels at round(a) and round(b) (event start and peak):
/// -(backscatter / 10) + 10 log10(pulse ns) + 10 log10(10^(0.2 |La - Lb|) - 1); 0 for equal levels.
/// Empty for a pulse width of 0 or below or a point outside the trace.
std::optional<double> reflectanceFormula(Samples s, double a, double b, int32_t pulseWidthNs,
                                         int32_t backscatterCoefficient);

/// Offset (1 .. window) of the peak of a reflection after the event at `position`: the smallest
/// sample among the points position+1 .. position+window inside the trace, a later point winning
/// a tie; 0 when none is smaller than the sample at the event. The editor's window is 49 points.
int32_t peakOffsetAfter(Samples raw, double position, int32_t window = 49);

/// Reflectance of a reflective event at `position`, 0.001 dB: the peak is looked for on the raw
/// samples, the formula reads the displayed ones. Empty when not computable, and when the event or
/// its peak lies on a "no data" sample (there is no level to compare).
std::optional<int32_t> eventReflectance(Samples raw, Samples displayed, double position, int32_t pulseWidthNs,
                                        int32_t backscatterCoefficient, int32_t window = 49);

/// Where the trace has left the launch reflection: from the first sample that holds data, one pulse
/// on, and further while the trace still falls steeply (by more than 0.02 dB a point from one
/// window of a pulse to the next). Never beyond `limit` or the last point.
int64_t launchDeadZoneEnd(Samples s, int32_t pulsePoints, int64_t limit);

/// Where the trace has come back to the backscatter after a reflection that starts at `position`:
/// past its peak (the highest level within two pulses), one pulse on, and further while the trace
/// still falls steeply, as after the launch. Never beyond `limit` or the last point.
int64_t reflectionEnd(Samples s, int64_t position, int32_t pulsePoints, int64_t limit);

/// Optical return loss in dB of the fibre between a and b, its reference level taken where the
/// trace has left the launch reflection (launchDeadZoneEnd). Every index is clamped to the trace.
/// Empty below 0 dB (no measurement gives that).
/// Empty for an empty trace, a spacing or pulse width of 0 or below, or a span of no fibre (a and b
/// on one point).
std::optional<double> returnLossOf(Samples s, double a, double b, int32_t dataSpacing, int32_t pulseWidthNs,
                                   int32_t backscatterCoefficient);

/// What the end-to-end loss reads of one key event.
struct EventLossTerms {
    int32_t sectionStart = 0; ///< where the fibre before the event starts (the previous event), 100 ps
    int32_t position = 0;     ///< marker 5 (the event position), 100 ps
    int16_t attenuation = 0;  ///< 0.001 dB/km, read as signed 16 bits as stored
    int16_t loss = 0;         ///< 0.001 dB
    bool isEnd = false;       ///< second code character "E" or "D": the loss is not added
};

/// End-to-end loss in 0.001 dB of the first `count` events: the sum of each section's attenuation x
/// its length plus each event's loss (but that of an end of fibre). The section before an event is
/// the fibre from the event before it (the first: from the start of the fibre). A value not set
/// adds nothing. Empty for a group index <= 0.
std::optional<int32_t> sumEndToEndLoss(const EventLossTerms *events, int count, int32_t groupIndex);

// The values of the calculation modes (before rounding with roundToThousandths).

/// "2P": minus (level of the farther cursor - level of the nearer one), in dB; the farther cursor is A
/// when its distance is greater than B's.
double twoPointLoss(double levelA, double distanceA, double levelB, double distanceB);

/// "2PA": (level of the nearer cursor - level of the farther one) x 1000 / |distance A - distance B|,
/// in dB/km with distances in metres; empty when both distances are equal.
std::optional<double> twoPointAttenuation(double levelA, double distanceMetresA, double levelB,
                                          double distanceMetresB);

// Conversions into the stored integer fields, clamped to their width.

/// round(dB x 1000) clamped to a signed 16-bit loss field.
int16_t lossField(double dB);
/// round(dB/km x 1000) clamped to the signed 16-bit range and stored as its bit pattern in the
/// unsigned attenuation field (readers take it as signed: a rising section stays negative).
uint16_t attenuationField(double dBPerKm);
/// round(dB x 1000) clamped to a signed 32-bit field.
int32_t milliField(double dB);

/// Optical return loss in dB of the stored 16-bit field. SR-4731 counts 0.001 dB; files of the
/// older whole-dB convention hold values under 100, and an ORL under 0.1 dB does not occur.
double returnLossFromField(uint16_t stored);
/// The 16-bit field of an ORL in dB: 0.001 dB, clamped to the field and to at least 0.1 dB (100)
/// so that it never reads back as whole dB; 0 for 0, a negative value or one that is not a number.
uint16_t returnLossField(double dB);

} // namespace TraceMath
