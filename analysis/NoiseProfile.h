#pragma once

// How noisy a trace is along its length. The noise of an OTDR trace grows with distance, so the
// spread is measured in blocks and interpolated between block centres.

#include <cstdint>
#include <vector>

namespace analysis
{

class NoiseProfile
{
public:
    /// Robust spread (1.4826 x median absolute deviation from the block median) of the values
    /// measured every `stride` points from `begin` on (values[k] belongs to point begin + k x stride),
    /// in blocks of blockSize points; never below `floor`. `scratch` is reused storage.
    void buildSpread(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     double floor, std::vector<double> &scratch);

    /// Median of such values in blocks (used for the local slope of the fibre).
    void buildMedian(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     std::vector<double> &scratch);

    /// Noise of single samples from their first differences, in blocks (sample units, at least 0.5).
    void buildSampleNoise(const uint16_t *samples, int32_t n, int32_t blockSize,
                          std::vector<double> &scratch);

    /// The value at a position, interpolated between block centres; `fallback` with no blocks.
    double at(double position, double fallback = 1.0) const;
    bool empty() const { return centres_.empty(); }

private:
    void smoothAcrossBlocks();
    template <typename Reduce>
    void buildBlocks(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     std::vector<double> &scratch, Reduce reduce);

    std::vector<double> centres_;
    std::vector<double> values_;
};

/// Median of v[0..count) (reorders v).
double medianInPlace(double *v, int64_t count);

/// Median of |samples[i + 1] - samples[i]| for i in [a, b), the element medianInPlace would pick;
/// 0 for an empty range. `scratch` is reused storage.
double medianStepIn(const uint16_t *samples, int32_t a, int32_t b, std::vector<double> &scratch);

} // namespace analysis
