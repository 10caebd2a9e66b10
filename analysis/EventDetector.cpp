#include "EventDetector.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

namespace
{

/// Collects runs of a significant statistic, keeping the strongest point of each.
class RunTracker
{
public:
    RunTracker(bool peak, std::vector<Candidate> &out, int32_t window = 0, bool tight = false)
        : m_peak(peak), m_window(window), m_tight(tight), m_out(out)
    {
    }
    void add(int32_t i, double strength, bool significant, double step = 0)
    {
        if (significant) {
            if (!m_open) {
                m_open = true;
                m_current = Candidate{i, strength, m_peak, i, i + 1, m_window, m_tight, step};
            } else if (strength > m_current.strength) {
                m_current.index = i;
                m_current.strength = strength;
                m_current.step = step;
            }
            m_current.runEnd = i + 1;
        } else {
            close();
        }
    }
    void close()
    {
        if (m_open)
            m_out.push_back(m_current);
        m_open = false;
    }

private:
    bool m_peak;
    int32_t m_window;
    bool m_tight;
    bool m_open = false;
    Candidate m_current;
    std::vector<Candidate> &m_out;
};

/// The point of a long-window candidate, to the point: the statistic was looked at every few points.
void pinDown(const SearchContext &ctx, Candidate &c, int32_t stride, int32_t lo, int32_t hi)
{
    for (int32_t i = std::max(lo, c.index - stride + 1); i < std::min(hi, c.index + stride); ++i) {
        const LineStep st = ctx.lineStepAt(i, lo, hi, c.window, c.tight);
        if (st.valid && std::abs(st.step) / st.noise > c.strength) {
            c.strength = std::abs(st.step) / st.noise;
            c.index = i;
            c.step = st.step;
        }
    }
}

} // namespace

void detectLineSteps(const SearchContext &ctx, int32_t lo, int32_t hi, int32_t window,
                     std::vector<Candidate> &out, bool tight)
{
    const double minStep = 0.5 * ctx.params().lossThreshold;
    const size_t first = out.size();
    RunTracker steps(false, out, window, tight);
    const int32_t stride = std::max(1, window / 8);
    for (int32_t i = lo; i < hi; i += stride) {
        const LineStep st = ctx.lineStepAt(i, lo, hi, window, tight);
        if (!st.valid) {
            steps.close();
            continue;
        }
        const double z = std::abs(st.step) / st.noise;
        steps.add(i, z, z >= LineStepSignificance && std::abs(st.step) >= minStep, st.step);
    }
    steps.close();
    for (size_t k = first; k < out.size(); ++k)
        pinDown(ctx, out[k], stride, lo, hi);
    // A step inside a line fit reads at most a third of itself, the other way, at the fit's end.
    const int32_t reach = window + (tight ? ctx.scales().ramp : ctx.scales().gap);
    auto isEcho = [&](const Candidate &c) {
        return std::any_of(out.begin() + first, out.end(), [&](const Candidate &k) {
            return k.step * c.step < 0 && std::abs(k.step) >= 2 * std::abs(c.step) &&
                   std::abs(k.index - c.index) <= reach;
        });
    };
    std::vector<char> echo(out.size() - first);
    for (size_t k = first; k < out.size(); ++k)
        echo[k - first] = isEcho(out[k]);
    size_t kept = first;
    for (size_t k = first; k < out.size(); ++k)
        if (!echo[k - first])
            out[kept++] = out[k];
    out.resize(kept);
}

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
