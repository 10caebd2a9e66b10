// The edge-keeping smoothing for the windows the instruments use (up to 15 points), away from the
// ends of the block.

#ifndef OVIX_SHORT_WINDOW_SMOOTHER_H
#define OVIX_SHORT_WINDOW_SMOOTHER_H

#include "FloorLimits.h"

#include <cstdint>
#include <memory>

/// Smooths point i as the definition in OvixLib.h reads, with all the steps and levels of its
/// windows held in a few vector registers: medians are sought from the last point's by counting,
/// and the mean is one masked pass. Serves the points firstPoint() .. endPoint() - 1, whose windows
/// (and the whole registers read for them) lie within the block.
class ShortWindowSmoother
{
public:
    /// Whether the windows of half-width half fit the registers and the processor has the vector
    /// unit (AVX2 on x86) the smoother is compiled for.
    static bool fits(int32_t half);

    /// limits is null when the noise floor is not known (noiseMean <= 0).
    ShortWindowSmoother(const uint16_t *original, int32_t points, int32_t strength, int32_t half,
                        FloorLimits *limits);
    ~ShortWindowSmoother();

    int32_t firstPoint() const { return first; }
    int32_t endPoint() const { return end; }

    uint16_t at(int32_t i, bool inNoise);

    /// The narrow or the wide windows, with what was found for the last point.
    struct Kind;

private:
    const uint16_t *o;
    int32_t strength;
    FloorLimits *limits;
    std::unique_ptr<Kind> narrow;
    std::unique_ptr<Kind> wide;
    int32_t first = 0;
    int32_t end = 0;
};

#endif // OVIX_SHORT_WINDOW_SMOOTHER_H
