// The edge-keeping smoothing for the windows the instruments use (up to 15 points), away from the
// ends of the block.

#ifndef OVIX_SHORT_WINDOW_SMOOTHER_H
#define OVIX_SHORT_WINDOW_SMOOTHER_H

#include "FloorLimits.h"

#include <cstdint>

/// Smooths BatchPoints neighbouring points at once as the definition in OvixLib.h reads, one
/// point in each lane of the vector registers: the steps and levels of the windows are loaded
/// lane by lane, their medians found by a sorting network cut down to the ranks wanted, and the
/// means taken with masks, so that noise costs no mispredicted branches. Serves batches that
/// start at firstPoint() or later and end by endPoint(), whose windows lie within the block.
class ShortWindowSmoother
{
public:
    static constexpr int32_t BatchPoints = 8;

    /// Whether the windows of half-width half are short enough and the processor has the vector
    /// unit (AVX2 on x86) the smoother is compiled for.
    static bool fits(int32_t half);

    /// limits is null when the noise floor is not known (noiseMean <= 0). half must fit.
    ShortWindowSmoother(const uint16_t *original, int32_t points, int32_t strength, int32_t noiseMean,
                        int32_t half, FloorLimits *limits);

    int32_t firstPoint() const { return m_first; }
    int32_t endPoint() const { return m_end; }

    /// Writes the smoothed levels of the points from .. from + BatchPoints - 1 to levels[from ..].
    void smoothBatch(int32_t from, uint16_t *levels);

    struct Block {
        const uint16_t *o;
        int32_t strength;
        int32_t noiseMean;
        FloorLimits *limits;
    };

    using BatchFunction = void (*)(const Block &, int32_t, uint16_t *);

private:
    Block m_block;
    BatchFunction m_batch = nullptr;
    int32_t m_first = 0;
    int32_t m_end = 0;
};

#endif // OVIX_SHORT_WINDOW_SMOOTHER_H
