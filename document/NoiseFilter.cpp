#include "document/NoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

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

} // namespace

int NoiseFilter::halfPulsePoints(int pulseWidthNs, int dataSpacing)
{
    if (pulseWidthNs <= 0 || dataSpacing <= 0)
        return 0;
    // Kept within 16 bits: a wrap-around would pick a short window for a long pulse.
    return static_cast<int>(std::min(65535.0, std::round(pulseWidthNs * 50000.0 / dataSpacing)));
}

TracePoints NoiseFilter::filtered(const TracePoints &raw, int pulseWidthNs, int dataSpacing)
{
    TracePoints f = raw;
    const int h = halfPulsePoints(pulseWidthNs, dataSpacing);
    if (h <= 2) {
        pairAverage(f);
        return f;
    }
    int k = 23, l = 48;
    if (h <= 23) {
        k = 7;
        l = 16;
    } else if (h <= 29) {
        k = 11;
        l = 24;
    } else if (h <= 34) {
        k = 15;
        l = 32;
    } else if (h <= 41) {
        k = 19;
        l = 40;
    }
    smoothWithMedian(f, k, l);
    return f;
}

void NoiseFilter::pairAverage(TracePoints &f)
{
    for (int i = 1; i < f.size(); ++i)
        f[i] = clampSample(std::round((f[i - 1] + f[i]) * 0.5));
}

// The buffer of the smoothing always holds raw samples (each one enters before any write
// reaches its position), so every smoothed value depends on raw samples alone: they are
// computed once per position, and each step takes the median of the last m of them.
void NoiseFilter::smoothWithMedian(TracePoints &f, int k, int l)
{
    const int n = f.size();
    const int m = l - k;
    const std::vector<double> w = smoothingWeights(k);

    // smooth[j]: rounded weighted sum of raw[j .. j+k-1], raised to 0 when negative.
    std::vector<double> smooth(static_cast<size_t>(std::max(0, n - k + 1)));
    for (int j = 0; j + k <= n; ++j) {
        double sum = 0.0;
        for (int i = 0; i < k; ++i)
            sum += w[static_cast<size_t>(i)] * f[j + i];
        smooth[static_cast<size_t>(j)] = std::max(0.0, std::round(sum));
    }

    std::vector<double> window(static_cast<size_t>(m));
    for (int s = 0; s < n; ++s) {
        if (s >= l + 2) {
            // The buffer holds raw[s-l+2 .. s]; its m smoothings start at s-l+2.
            const int first = s - l + 2;
            std::copy(smooth.begin() + first, smooth.begin() + first + m, window.begin());
            std::nth_element(window.begin(), window.begin() + m / 2, window.end());
            f[s - k] = clampSample(window[static_cast<size_t>(m / 2)]);
        }
        if (s >= n - k && s >= 3)
            f[s] = static_cast<quint16>((f[s - 3] + f[s - 2] + f[s - 1]) / 3);
    }
}
