/*
 * Turns a trace, or figures measured along it, into a short list of block centres with one noise
 * or median figure each, which at() interpolates. A build clears the old profile, then handles the
 * points before and after the split separately: it reduces each block to a figure, smooths these
 * by medians of three, and lets closeSide pin the figures to the split. Smoothing must come before
 * pinning, or the repeated edge figures would count as neighbours. Centres stay in ascending
 * order, which at() relies on.
 */
#include "NoiseProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace analysis
{

// For an even count this picks the upper of the two middle values: of 4 values, the third
// smallest. NaN must be removed beforehand, since it breaks the ordering nth_element needs.
double medianInPlace(double *v, int64_t count)
{
    if (count <= 0)
        return 0.0;
    double *mid = v + count / 2;
    std::nth_element(v, mid, v + count);
    return *mid;
}

namespace
{

// Overwrites v with the deviations, so callers pass a copy. The factor 1.4826 makes the result
// match the standard deviation for Gaussian noise, while a few outliers hardly move it.
double robustSpread(double *v, int64_t count)
{
    const double med = medianInPlace(v, count);
    for (int64_t i = 0; i < count; ++i)
        v[i] = std::abs(v[i] - med);
    return 1.4826 * medianInPlace(v, count);
}

} // namespace

// Reads samples[b] as well, so b may be at most the index of the last sample.
double medianStepIn(const uint16_t *samples, int32_t a, int32_t b, std::vector<double> &scratch)
{
    if (b <= a)
        return 0.0;
    // The steps are whole numbers, mostly small: counting them is quicker than selecting.
    constexpr int32_t Counted = 1024;
    std::array<int32_t, Counted> counts{};
    for (int32_t i = a; i < b; ++i) {
        const int32_t step = std::abs(int32_t(samples[i + 1]) - int32_t(samples[i]));
        // The last bin gathers every step of 1023 or more. The loop below stops short of it,
        // because its exact values are lost.
        ++counts[static_cast<size_t>(std::min(step, Counted - 1))];
    }
    const int32_t rank = (b - a) / 2; // the element medianInPlace picks
    int32_t below = 0;
    for (int32_t v = 0; v + 1 < Counted; ++v) {
        below += counts[static_cast<size_t>(v)];
        if (below > rank)
            return v;
    }
    // Very noisy: the median lies among the large steps.
    scratch.resize(static_cast<size_t>(b - a));
    for (int32_t i = a; i < b; ++i)
        scratch[i - a] = std::abs(static_cast<double>(samples[i + 1]) - samples[i]);
    return medianInPlace(scratch.data(), b - a);
}

template <typename Reduce>
void NoiseProfile::buildBlocks(const std::vector<double> &values, int32_t begin, int32_t stride,
                               int32_t blockSize, std::vector<double> &scratch, Reduce reduce, int32_t split)
{
    m_centres.clear();
    m_values.clear();
    const int64_t count = static_cast<int64_t>(values.size());
    const int64_t perBlock = std::max<int64_t>(1, blockSize / std::max(1, stride));
    if (count == 0)
        return;
    // Rounded up: with begin 100, stride 4 and split 110, the values at 100, 104 and 108 lie
    // before it, so (10 + 3) / 4 = 3.
    stride = std::max(1, stride);
    // values[k] with begin + k x stride below the split lie before it
    const int64_t before =
        split <= begin ? 0 : std::min<int64_t>(count, (int64_t(split) - begin + stride - 1) / stride);
    auto side = [&](int64_t from, int64_t to) {
        const size_t first = m_centres.size();
        for (int64_t a = from; a < to; a += perBlock) {
            int64_t b = std::min(to, a + perBlock);
            // With 16 values per block and 39 in all, the blocks are [0, 16) and [16, 39), as the
            // 7 left over are fewer than 8.
            if (to - b < perBlock / 2) // a short tail joins the last block
                b = to;
            // Values left out (NaN: they reached into a saturated stretch) do not count; a block
            // of nothing else takes its figure from its neighbours.
            scratch.clear();
            std::copy_if(values.begin() + a, values.begin() + b, std::back_inserter(scratch),
                         [](double v) { return !std::isnan(v); });
            if (!scratch.empty()) {
                // The centre is the middle of the block's first and last point, left-out values
                // included: begin 100, stride 4 and 16 values give 130.
                m_centres.push_back(begin + stride * (a + b - 1) / 2.0);
                m_values.push_back(reduce(scratch.data(), static_cast<int64_t>(scratch.size())));
            }
            if (b == to)
                break;
        }
        smoothAcrossBlocks(first);
        // Without values on both sides there is no split to guard, and at() holds the end figures
        // constant anyway.
        if (before > 0 && before < count)
            closeSide(first, begin + double(stride) * from, begin + double(stride) * (to - 1));
    };
    side(0, before);
    side(before, count);
}

// Repeats the side's first and last figure at its outermost points, so that interpolation changes
// from one side's level to the other's between these points instead of between distant block
// centres. A side whose values were all left out has no blocks and stays empty.
void NoiseProfile::closeSide(size_t first, double firstPoint, double lastPoint)
{
    if (first >= m_centres.size())
        return;
    if (firstPoint < m_centres[first]) {
        m_centres.insert(m_centres.begin() + first, firstPoint);
        m_values.insert(m_values.begin() + first, m_values[first]);
    }
    if (lastPoint > m_centres.back()) {
        m_centres.push_back(lastPoint);
        m_values.push_back(m_values.back());
    }
}

void NoiseProfile::buildSpread(const std::vector<double> &values, int32_t begin, int32_t stride,
                               int32_t blockSize, double floor, std::vector<double> &scratch, int32_t split)
{
    buildBlocks(
        values, begin, stride, blockSize, scratch,
        [floor](double *v, int64_t count) { return std::max(floor, robustSpread(v, count)); }, split);
}

void NoiseProfile::buildMedian(const std::vector<double> &values, int32_t begin, int32_t stride,
                               int32_t blockSize, std::vector<double> &scratch, int32_t split)
{
    buildBlocks(values, begin, stride, blockSize, scratch, medianInPlace, split);
}

void NoiseProfile::buildSampleNoise(const uint16_t *samples, int32_t n, int32_t blockSize,
                                    std::vector<double> &scratch, int32_t split)
{
    m_centres.clear();
    m_values.clear();
    if (n < 3 || blockSize <= 0)
        return;
    // Blocks run over steps between neighbours, of which there are n - 1. The default split
    // therefore becomes n - 1 and leaves the second side empty.
    const int32_t cut = std::clamp(split, 0, n - 1);
    auto side = [&](int32_t from, int32_t to) {
        const size_t first = m_centres.size();
        for (int32_t a = from; a < to; a += blockSize) {
            int32_t b = std::min(to, a + blockSize);
            if (to - b < blockSize / 2)
                b = to;
            // The difference of two independent samples spreads sqrt(2) times as much as one
            // sample. Neighbours share nearly the same fibre level, so the slope hardly counts.
            const double sigma = 1.4826 * medianStepIn(samples, a, b, scratch) / std::sqrt(2.0);
            m_centres.push_back((a + b) / 2.0);
            m_values.push_back(std::max(0.5, sigma));
            if (b == to)
                break;
        }
        smoothAcrossBlocks(first);
        // Both sides get a centre exactly at the cut, which at() treats as a jump.
        if (cut > 0 && cut < n - 1)
            closeSide(first, from, to);
    };
    side(0, cut);
    side(cut, n - 1);
}

void NoiseProfile::smoothAcrossBlocks(size_t first)
{
    // A block full of events reads too noisy, one right after a fibre end too quiet: the median of
    // three neighbours keeps one odd block from steering the detection.
    if (m_values.size() < first + 3)
        return;
    // Medians go into a copy so that each sees unsmoothed neighbours: 2, 9, 3 turns the 9 into 3.
    // The first and last block keep their figures.
    std::vector<double> out(m_values.begin() + first, m_values.end());
    for (size_t i = first + 1; i + 1 < m_values.size(); ++i) {
        double t[3] = {m_values[i - 1], m_values[i], m_values[i + 1]};
        std::sort(t, t + 3);
        out[i - first] = t[1];
    }
    std::copy(out.begin(), out.end(), m_values.begin() + first);
}

} // namespace analysis
