#include "NoiseProfile.h"

#include <algorithm>
#include <cmath>

namespace analysis {

double medianInPlace(double *v, int64_t count)
{
    if (count <= 0)
        return 0.0;
    double *mid = v + count / 2;
    std::nth_element(v, mid, v + count);
    return *mid;
}

namespace {

double robustSpread(double *v, int64_t count)
{
    const double med = medianInPlace(v, count);
    for (int64_t i = 0; i < count; ++i)
        v[i] = std::abs(v[i] - med);
    return 1.4826 * medianInPlace(v, count);
}

} // namespace

void NoiseProfile::buildSpread(const double *values, int32_t begin, int32_t end, int32_t blockSize, double floor,
                               std::vector<double> &scratch)
{
    centres_.clear();
    values_.clear();
    if (end <= begin || blockSize <= 0)
        return;
    for (int32_t a = begin; a < end; a += blockSize) {
        int32_t b = std::min(end, a + blockSize);
        if (end - b < blockSize / 2)  // a short tail joins the last block
            b = end;
        scratch.assign(values + a, values + b);
        centres_.push_back((a + b - 1) / 2.0);
        values_.push_back(std::max(floor, robustSpread(scratch.data(), b - a)));
        if (b == end)
            break;
    }
    smoothAcrossBlocks();
}

void NoiseProfile::buildMedian(const double *values, int32_t begin, int32_t end, int32_t blockSize,
                               std::vector<double> &scratch)
{
    centres_.clear();
    values_.clear();
    if (end <= begin || blockSize <= 0)
        return;
    for (int32_t a = begin; a < end; a += blockSize) {
        int32_t b = std::min(end, a + blockSize);
        if (end - b < blockSize / 2)
            b = end;
        scratch.assign(values + a, values + b);
        centres_.push_back((a + b - 1) / 2.0);
        values_.push_back(medianInPlace(scratch.data(), b - a));
        if (b == end)
            break;
    }
    smoothAcrossBlocks();
}

void NoiseProfile::buildSampleNoise(const uint16_t *samples, int32_t n, int32_t blockSize,
                                    std::vector<double> &scratch)
{
    centres_.clear();
    values_.clear();
    if (n < 3 || blockSize <= 0)
        return;
    for (int32_t a = 0; a + 1 < n; a += blockSize) {
        int32_t b = std::min(n - 1, a + blockSize);
        if (n - 1 - b < blockSize / 2)
            b = n - 1;
        scratch.resize(static_cast<size_t>(b - a));
        for (int32_t i = a; i < b; ++i)
            scratch[i - a] = std::abs(static_cast<double>(samples[i + 1]) - samples[i]);
        const double sigma = 1.4826 * medianInPlace(scratch.data(), b - a) / std::sqrt(2.0);
        centres_.push_back((a + b) / 2.0);
        values_.push_back(std::max(0.5, sigma));
        if (b == n - 1)
            break;
    }
    smoothAcrossBlocks();
}

void NoiseProfile::smoothAcrossBlocks()
{
    // A block full of events reads too noisy, one right after a fibre end too quiet: the median of
    // three neighbours keeps one odd block from steering the detection.
    if (values_.size() < 3)
        return;
    std::vector<double> out(values_.size());
    out.front() = values_.front();
    out.back() = values_.back();
    for (size_t i = 1; i + 1 < values_.size(); ++i) {
        double t[3] = {values_[i - 1], values_[i], values_[i + 1]};
        std::sort(t, t + 3);
        out[i] = t[1];
    }
    values_.swap(out);
}

double NoiseProfile::at(double position, double fallback) const
{
    if (centres_.empty())
        return fallback;
    if (position <= centres_.front())
        return values_.front();
    if (position >= centres_.back())
        return values_.back();
    const auto it = std::upper_bound(centres_.begin(), centres_.end(), position);
    const size_t hi = static_cast<size_t>(it - centres_.begin());
    const size_t lo = hi - 1;
    const double f = (position - centres_[lo]) / (centres_[hi] - centres_[lo]);
    return values_[lo] + f * (values_[hi] - values_[lo]);
}

} // namespace analysis
