#include "document/NoiseFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

quint16 clampSample(double value)
{
    return static_cast<quint16>(std::min(65535.0, std::max(0.0, value)));
}

/// Quadratic smoothing weights for k points (k odd).
std::vector<double> smoothingWeights(int k)
{
    const int m = (k - 1) / 2;
    const double denominator = double(2 * m + 3) * (2 * m + 1) * (2 * m - 1);
    std::vector<double> w(static_cast<size_t>(k));
    for (int i = -m; i <= m; ++i)
        w[static_cast<size_t>(i + m)] = (3.0 * (3 * m * m + 3 * m - 1) - 15.0 * i * i) / denominator;
    return w;
}

/// The last m smoothed values in sorted order.
class SortedWindow
{
public:
    static constexpr int largest = 25; ///< the widest median window of the filter

    SortedWindow(const int *first, int m) : m_size(m)
    {
        Q_ASSERT(m > 0 && m <= largest);
        std::copy(first, first + m, m_values.begin());
        std::sort(m_values.begin(), m_values.begin() + m);
    }

    int median() const { return m_values[static_cast<size_t>(m_size / 2)]; }

    /// Replaces one value by another, keeping the order. The new value moves to its place
    /// by swaps with its neighbours: few for a smooth trace, and no library call for any.
    void replace(int leaving, int entering)
    {
        int *w = m_values.data();
        const int out = placeOf(leaving); // the first of the values equal to leaving
        const int in = placeOf(entering) - (leaving < entering ? 1 : 0); // once leaving is gone
        w[out] = entering;
        for (int i = out; i < in; ++i)
            std::swap(w[i], w[i + 1]);
        for (int i = out; i > in; --i)
            std::swap(w[i], w[i - 1]);
    }

private:
    /// Number of values below value: its place in sorted order. Branch-free, so noisy
    /// traces cost no mispredictions.
    int placeOf(int value) const
    {
        int place = 0;
        for (int i = 0; i < m_size; ++i)
            place += m_values[static_cast<size_t>(i)] < value ? 1 : 0;
        return place;
    }

    int m_size;
    std::array<int, largest> m_values{};
};

} // namespace

int NoiseFilter::halfPulsePoints(int pulseWidthNs, int dataSpacing)
{
    if (pulseWidthNs <= 0 || dataSpacing <= 0)
        return 0;
    // Kept within 16 bits: a wrap-around would pick a short window for a long pulse.
    return static_cast<int>(std::min(65535.0, std::round(pulseWidthNs * 50000.0 / dataSpacing)));
}

NoiseFilter::Windows NoiseFilter::windowsFor(int pulseWidthNs, int dataSpacing)
{
    const int h = halfPulsePoints(pulseWidthNs, dataSpacing);
    if (h <= 2)
        return {0, 0};
    if (h <= 23)
        return {7, 16};
    if (h <= 29)
        return {11, 24};
    if (h <= 34)
        return {15, 32};
    if (h <= 41)
        return {19, 40};
    return {23, 48};
}

TracePoints NoiseFilter::filtered(const TracePoints &raw, int pulseWidthNs, int dataSpacing)
{
    TracePoints f = raw;
    const Windows windows = windowsFor(pulseWidthNs, dataSpacing);
    if (windows.smoothing == 0)
        pairAverage(f);
    else
        smoothWithMedian(f, windows.smoothing, windows.buffer);
    return f;
}

int NoiseFilter::leadPoints(int pulseWidthNs, int dataSpacing)
{
    // The running pair average only looks back; the smoothing looks half its window ahead.
    const int smoothing = windowsFor(pulseWidthNs, dataSpacing).smoothing;
    return smoothing > 0 ? (smoothing - 1) / 2 : 0;
}

void NoiseFilter::pairAverage(TracePoints &f)
{
    for (int i = 1; i < f.size(); ++i)
        f[i] = clampSample(std::round((f[i - 1] + f[i]) * 0.5));
}

// The buffer of the smoothing always holds raw samples (each one enters before any write
// reaches its position), so every smoothed value depends on raw samples alone: they are
// computed once per position, and each step takes the median of the last m of them, kept
// sorted as the window slides. The sums run in blocks, term by term in the same order as a
// plain loop, so the compiler can vectorise them without changing a single result.
void NoiseFilter::smoothWithMedian(TracePoints &f, int k, int l)
{
    const int n = f.size();
    const int m = l - k;
    const std::vector<double> w = smoothingWeights(k);

    // smooth[j]: rounded weighted sum of raw[j .. j+k-1], raised to 0 when negative.
    const int count = std::max(0, n - k + 1);
    std::vector<int> smooth(static_cast<size_t>(count));
    constexpr int blockLength = 256;
    double sums[blockLength];
    for (int j0 = 0; j0 < count; j0 += blockLength) {
        const int length = std::min(blockLength, count - j0);
        std::fill(sums, sums + length, 0.0);
        for (int i = 0; i < k; ++i) {
            const double weight = w[static_cast<size_t>(i)];
            const quint16 *raw = f.constData() + j0 + i;
            for (int j = 0; j < length; ++j)
                sums[j] += weight * raw[j];
        }
        for (int j = 0; j < length; ++j)
            smooth[static_cast<size_t>(j0 + j)] = static_cast<int>(std::max(0.0, std::round(sums[j])));
    }

    std::unique_ptr<SortedWindow> window; // smooth[s-l+2 .. s-k+1]
    quint16 *out = f.data();              // detached once, not at every write
    for (int s = 0; s < n; ++s) {
        if (s >= l + 2) {
            const int first = s - l + 2;
            if (!window)
                window = std::make_unique<SortedWindow>(smooth.data() + first, m);
            else
                window->replace(smooth[static_cast<size_t>(first - 1)],
                                smooth[static_cast<size_t>(first + m - 1)]);
            out[s - k] = clampSample(window->median());
        }
        // The tail reads its three samples before the medians reach them.
        if (s >= n - k && s >= 3)
            out[s] = static_cast<quint16>((out[s - 3] + out[s - 2] + out[s - 1]) / 3);
    }
}
