#include "TraceSums.h"

#include <algorithm>

namespace analysis
{

void TraceSums::build(const uint16_t *samples, int32_t n)
{
    s_ = samples;
    n_ = n;
    // Every element is written below: no clearing first.
    for (std::vector<int64_t> *v : {&sumY_, &sumXY_, &sumYY_})
        v->resize(static_cast<size_t>(n) + 1);
    sumY_[0] = sumXY_[0] = sumYY_[0] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t y = samples[i];
        sumY_[i + 1] = sumY_[i] + y;
        sumXY_[i + 1] = sumXY_[i] + y * i;
        sumYY_[i + 1] = sumYY_[i] + y * y;
    }
}

size_t TraceSums::capacityBytes() const
{
    return (sumY_.capacity() + sumXY_.capacity() + sumYY_.capacity()) * sizeof(int64_t);
}

void TraceSums::clampRange(int64_t &a, int64_t &b) const
{
    a = std::clamp<int64_t>(a, 0, n_);
    b = std::clamp<int64_t>(b, a, n_);
}

double TraceSums::mean(int64_t a, int64_t b) const
{
    clampRange(a, b);
    if (b <= a)
        return 0.0;
    return static_cast<double>(sumY_[b] - sumY_[a]) / static_cast<double>(b - a);
}

WindowLine TraceSums::line(int64_t a, int64_t b) const
{
    clampRange(a, b);
    WindowLine w;
    w.count = b - a;
    if (w.count <= 0)
        return w;
    const double cnt = static_cast<double>(w.count);
    const int64_t sy = sumY_[b] - sumY_[a];
    // Sum of (x - a) y, exact, then centred in floating point.
    const int64_t sxy = (sumXY_[b] - sumXY_[a]) - a * sy;
    w.mean = static_cast<double>(sy) / cnt;
    w.centre = static_cast<double>(a) + (cnt - 1) / 2.0;
    if (w.count >= 2) {
        const double sxx = cnt * (cnt * cnt - 1) / 12.0; // sum of (x - centre)^2
        const double sxyCentred = static_cast<double>(sxy) - (cnt - 1) / 2.0 * static_cast<double>(sy);
        w.slope = sxyCentred / sxx;
    }
    return w;
}

double TraceSums::squaredResidual(int64_t a, int64_t b, double c0, double c1) const
{
    clampRange(a, b);
    if (b <= a)
        return 0.0;
    // Expand sum (y - c0 - c1 x)^2 about the window's first point to keep the terms small.
    const double cnt = static_cast<double>(b - a);
    const double base = c0 + c1 * static_cast<double>(a); // line value at x = a
    const int64_t sy = sumY_[b] - sumY_[a];
    const int64_t sxy = (sumXY_[b] - sumXY_[a]) - a * sy; // sum (x - a) y
    const int64_t syy = sumYY_[b] - sumYY_[a];
    const double su = cnt * (cnt - 1) / 2.0;                  // sum (x - a)
    const double suu = (cnt - 1) * cnt * (2 * cnt - 1) / 6.0; // sum (x - a)^2
    const double r = static_cast<double>(syy) - 2 * base * static_cast<double>(sy) -
                     2 * c1 * static_cast<double>(sxy) + base * base * cnt + 2 * base * c1 * su +
                     c1 * c1 * suu;
    return std::max(0.0, r);
}

} // namespace analysis
