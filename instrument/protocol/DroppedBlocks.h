#pragma once

#include <QString>

#include <array>

// The blocks of one measurement that could not be used, counted by why, so that the word at the
// end of the measurement can say what went wrong. Plain value; the worker's thread.
class DroppedBlocks
{
public:
    enum Cause {
        WrongSize,  ///< more or fewer bytes than the block's points, or a header that names none
        OutOfOrder, ///< a packet out of its place: the half block cannot be completed
        Incomplete, ///< given up by the instrument before all its packets came
        CauseCount
    };

    void add(Cause cause) { ++m_counts[cause]; }
    void clear() { m_counts.fill(0); }
    int total() const;
    /// "Unusable blocks dropped: 4 (wrong size: 3; out of order: 1)."; empty when none was.
    QString text() const;

private:
    std::array<int, CauseCount> m_counts{};
};
