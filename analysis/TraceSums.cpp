#include "TraceSums.h"

#include <algorithm>

namespace analysis
{

void TraceSums::build(const uint16_t *samples, int32_t n)
{
    s_ = samples;
    n_ = n;
    // Every element is written below: no clearing first.
    for (std::vector<int64_t> *v : {&sumY_, &sumXY_})
        v->resize(static_cast<size_t>(n) + 1);
    int64_t sy = 0, sxy = 0;
    sumY_[0] = sumXY_[0] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t y = samples[i];
        sumY_[i + 1] = sy += y;
        sumXY_[i + 1] = sxy += y * i;
    }
    sumYY_.clear();
    squaresFrom_ = 0;
}

void TraceSums::prepareSquares(int64_t a, int64_t b) const
{
    clampRange(a, b);
    squaresFrom_ = a;
    sumYY_.resize(static_cast<size_t>(b - a) + 1);
    int64_t syy = 0;
    sumYY_[0] = 0;
    for (int64_t i = a; i < b; ++i) {
        const int64_t y = s_[i];
        sumYY_[static_cast<size_t>(i - a) + 1] = syy += y * y;
    }
}

size_t TraceSums::capacityBytes() const
{
    return (sumY_.capacity() + sumXY_.capacity() + sumYY_.capacity()) * sizeof(int64_t);
}

} // namespace analysis
