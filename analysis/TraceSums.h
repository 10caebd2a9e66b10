#pragma once

// Running sums of a trace, so that the mean, the least-squares line and the squared residual of any
// window cost O(1). Samples are the raw sample units; sums are exact 64-bit integers. The sums of
// squares are only needed where a step is placed: they are summed over such a stretch on demand.

#include <algorithm>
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

    int32_t size() const { return m_size; }
    const uint16_t *samples() const { return m_samples; }

    /// Mean of the samples in [a, b) (clamped to the trace); 0 for an empty window.
    double mean(int64_t a, int64_t b) const;
    /// Least-squares line over [a, b) (clamped); slope 0 when fewer than 2 points.
    WindowLine line(int64_t a, int64_t b) const;
    /// Prepares the sums of squares for windows inside [a, b) (clamped).
    void prepareSquares(int64_t a, int64_t b) const;
    /// Sum of squared residuals of the samples in [a, b) about y = c0 + c1 x. Quick for windows
    /// inside the stretch prepared last; others prepare their own.
    double squaredResidual(int64_t a, int64_t b, double c0, double c1) const;

private:
    void clampRange(int64_t &a, int64_t &b) const;

    const uint16_t *m_samples = nullptr;
    int32_t m_size = 0;
    std::vector<int64_t> m_sumY, m_sumXY; // prefix sums, element i covers [0, i)
    // Sums of squares over [m_squaresFrom, m_squaresFrom + size - 1): element i covers
    // [m_squaresFrom, m_squaresFrom + i).
    mutable std::vector<int64_t> m_sumYY;
    mutable int64_t m_squaresFrom = 0;
};

// The window statistics are asked for at nearly every point of the detection: inline.

inline void TraceSums::clampRange(int64_t &a, int64_t &b) const
{
    a = std::clamp<int64_t>(a, 0, m_size);
    b = std::clamp<int64_t>(b, a, m_size);
}

inline double TraceSums::mean(int64_t a, int64_t b) const
{
    clampRange(a, b);
    if (b <= a)
        return 0.0;
    return static_cast<double>(m_sumY[b] - m_sumY[a]) / static_cast<double>(b - a);
}

inline WindowLine TraceSums::line(int64_t a, int64_t b) const
{
    clampRange(a, b);
    WindowLine w;
    w.count = b - a;
    if (w.count <= 0)
        return w;
    const double cnt = static_cast<double>(w.count);
    const int64_t sy = m_sumY[b] - m_sumY[a];
    // Sum of (x - a) y, exact, then centred in floating point.
    const int64_t sxy = (m_sumXY[b] - m_sumXY[a]) - a * sy;
    w.mean = static_cast<double>(sy) / cnt;
    w.centre = static_cast<double>(a) + (cnt - 1) / 2.0;
    if (w.count >= 2) {
        const double sxx = cnt * (cnt * cnt - 1) / 12.0; // sum of (x - centre)^2
        const double sxyCentred = static_cast<double>(sxy) - (cnt - 1) / 2.0 * static_cast<double>(sy);
        w.slope = sxyCentred / sxx;
    }
    return w;
}

inline double TraceSums::squaredResidual(int64_t a, int64_t b, double c0, double c1) const
{
    clampRange(a, b);
    if (b <= a)
        return 0.0;
    // Expand sum (y - c0 - c1 x)^2 about the window's first point to keep the terms small.
    const double cnt = static_cast<double>(b - a);
    const double base = c0 + c1 * static_cast<double>(a); // line value at x = a
    const int64_t sy = m_sumY[b] - m_sumY[a];
    const int64_t sxy = (m_sumXY[b] - m_sumXY[a]) - a * sy; // sum (x - a) y
    if (a < m_squaresFrom || b - m_squaresFrom >= static_cast<int64_t>(m_sumYY.size()))
        prepareSquares(a, b);
    const int64_t syy = m_sumYY[b - m_squaresFrom] - m_sumYY[a - m_squaresFrom];
    const double su = cnt * (cnt - 1) / 2.0;                  // sum (x - a)
    const double suu = (cnt - 1) * cnt * (2 * cnt - 1) / 6.0; // sum (x - a)^2
    const double r = static_cast<double>(syy) - 2 * base * static_cast<double>(sy) -
                     2 * c1 * static_cast<double>(sxy) + base * base * cnt + 2 * base * c1 * su +
                     c1 * c1 * suu;
    return std::max(0.0, r);
}

} // namespace analysis
