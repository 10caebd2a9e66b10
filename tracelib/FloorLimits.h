// The smoothing threshold of a level when the noise floor of the block is known.

#ifndef OVIX_FLOOR_LIMITS_H
#define OVIX_FLOOR_LIMITS_H

#include <cstdint>
#include <vector>

/// floor(2 x strength x the noise of a level), the noise being that of a signal whose noise floor
/// lies at noiseMean: (5000 / ln 10) x 10^((level - noiseMean) / 5000). In half units of a level,
/// so that it compares exactly with twice the levels.
class FloorLimits
{
public:
    FloorLimits(int32_t strength, int32_t noiseMean);

    /// Every level below this one has the limit 0.
    int32_t zeroBelowLevel() const { return m_zeroBelow; }

    int64_t of(uint16_t level)
    {
        if (level < m_zeroBelow)
            return 0;
        Known &known = m_recent[level % RecentLevels];
        if (known.level != level) {
            known.level = level;
            known.limit = computed(level);
        }
        return known.limit;
    }

private:
    int64_t computed(uint16_t level) const;
    int32_t firstLevelAboveZero() const;

    struct Known {
        int32_t level = -1;
        int64_t limit = 0;
    };
    /// Kept for the levels met lately: a small table, as a large one would cost more to clear on
    /// every call than it saves.
    static constexpr int32_t RecentLevels = 4096;

    int32_t m_strength;
    int32_t m_noiseMean;
    int32_t m_zeroBelow = 0; ///< every level below this one has the limit 0
    std::vector<Known> m_recent;
};

#endif // OVIX_FLOOR_LIMITS_H
