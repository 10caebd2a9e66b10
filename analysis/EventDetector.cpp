#include "EventDetector.h"

#include <cmath>

namespace analysis
{

namespace
{

/// Collects runs of a significant statistic, keeping the strongest point of each.
class RunTracker
{
public:
    RunTracker(bool peak, std::vector<Candidate> &out) : peak_(peak), out_(out) {}
    void add(int32_t i, double strength, bool significant)
    {
        if (significant) {
            if (!open_) {
                open_ = true;
                current_ = Candidate{i, strength, peak_, i, i + 1};
            } else if (strength > current_.strength) {
                current_.index = i;
                current_.strength = strength;
            }
            current_.runEnd = i + 1;
        } else {
            close();
        }
    }
    void close()
    {
        if (open_)
            out_.push_back(current_);
        open_ = false;
    }

private:
    bool peak_;
    bool open_ = false;
    Candidate current_;
    std::vector<Candidate> &out_;
};

} // namespace

void detectCandidates(const SearchContext &ctx, int32_t lo, int32_t hi, std::vector<Candidate> &out)
{
    const double minStep = 0.5 * ctx.params().lossThreshold;
    const double minPeak = 2.0;
    RunTracker steps(false, out), peaks(true, out);
    // A reflection stands out over a whole pulse and a step over a window: looking every quarter
    // pulse finds both; the locators place them to the point.
    const int32_t stride = std::max(1, ctx.scales().pulse / 4);
    for (int32_t i = lo; i < hi; i += stride) {
        const PointStatistics st = ctx.statisticsAt(i, lo, hi);
        if (!st.valid) {
            steps.close();
            peaks.close();
            continue;
        }
        const double zs = std::abs(st.step) / st.stepNoise;
        steps.add(i, zs, zs >= StepSignificance && std::abs(st.step) >= minStep);
        const double zp = st.peak / st.peakNoise;
        peaks.add(i, zp, zp >= PeakSignificance && st.peak >= minPeak);
    }
    steps.close();
    peaks.close();
}

} // namespace analysis
