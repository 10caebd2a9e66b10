#pragma once

// Running sums of a trace, so that the mean, the least-squares line and the squared residual of any
// window cost O(1). Samples are the raw sample units; sums are exact 64-bit integers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis
{

/// A line y = mean + slope x (x - centre) over a window, in sample units per point.
struct WindowLine {
    double centre = 0;
    double mean = 0;
    double slope = 0;
    int64_t count = 0;
    double at(double x) const { return mean + slope * (x - centre); }
};

class TraceSums
{
public:
    /// Builds the sums; the samples must stay alive while the object is used. Storage of an
    /// earlier build is reused.
    void build(const uint16_t *samples, int32_t n);
    /// Bytes the sums hold.
    size_t capacityBytes() const;

    int32_t size() const { return n_; }
    const uint16_t *samples() const { return s_; }

    /// Mean of the samples in [a, b) (clamped to the trace); 0 for an empty window.
    double mean(int64_t a, int64_t b) const;
    /// Least-squares line over [a, b) (clamped); slope 0 when fewer than 2 points.
    WindowLine line(int64_t a, int64_t b) const;
    /// Sum of squared residuals of the samples in [a, b) about y = c0 + c1 x.
    double squaredResidual(int64_t a, int64_t b, double c0, double c1) const;

private:
    void clampRange(int64_t &a, int64_t &b) const;

    const uint16_t *s_ = nullptr;
    int32_t n_ = 0;
    std::vector<int64_t> sumY_, sumXY_, sumYY_; // prefix sums, element i covers [0, i)
};

} // namespace analysis
