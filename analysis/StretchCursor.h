#pragma once

// Stretches of a trace that measures leave out (held at the receiver's ceiling, or events found),
// and a cursor that walks them along windows moving to the right.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace analysis
{

/// Sorted, non-overlapping [begin, end) stretches in points.
using Stretches = std::vector<std::pair<int32_t, int32_t>>;

/// Walks sorted stretches ([begin, end) in points) along windows that move to the right.
class StretchCursor
{
public:
    explicit StretchCursor(const Stretches &stretches) : m_stretches(stretches) {}
    /// Whether [a, b) reaches into a stretch; a never less than at the call before.
    bool reaches(int64_t a, int64_t b)
    {
        while (m_next < m_stretches.size() && m_stretches[m_next].second <= a)
            ++m_next;
        return m_next < m_stretches.size() && m_stretches[m_next].first < b;
    }

private:
    const Stretches &m_stretches;
    size_t m_next = 0;
};

} // namespace analysis
