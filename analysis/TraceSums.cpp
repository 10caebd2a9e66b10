/*
 * Fills the prefix tables from which the inline window statistics take differences; build comes
 * first, and squares follow on demand.
 */
#include "TraceSums.h"

#include <algorithm>

namespace analysis
{

void TraceSums::build(const uint16_t *samples, int32_t n)
{
    m_samples = samples;
    m_size = n;
    // Every element is written below: no clearing first.
    for (std::vector<int64_t> *v : {&m_sumY, &m_sumXY})
        v->resize(static_cast<size_t>(n) + 1);
    int64_t sy = 0, sxy = 0;
    m_sumY[0] = m_sumXY[0] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t y = samples[i];
        m_sumY[i + 1] = sy += y;
        m_sumXY[i + 1] = sxy += y * i;
    }
    // An empty table makes squaredResidual prepare squares afresh, so none from the earlier
    // samples are used.
    m_sumYY.clear();
    m_squaresFrom = 0;
}

void TraceSums::prepareSquares(int64_t a, int64_t b) const
{
    // Clamping also gives b >= a, so the table has at least one element for the leading zero.
    clampRange(a, b);
    m_squaresFrom = a;
    m_sumYY.resize(static_cast<size_t>(b - a) + 1);
    int64_t syy = 0;
    m_sumYY[0] = 0;
    for (int64_t i = a; i < b; ++i) {
        const int64_t y = m_samples[i];
        m_sumYY[static_cast<size_t>(i - a) + 1] = syy += y * y;
    }
}

size_t TraceSums::capacityBytes() const
{
    return (m_sumY.capacity() + m_sumXY.capacity() + m_sumYY.capacity()) * sizeof(int64_t);
}

} // namespace analysis
