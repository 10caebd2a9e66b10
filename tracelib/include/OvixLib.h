#ifndef OVIX_LIB_H
#define OVIX_LIB_H

/* The C interface of libovix_lib.so, the trace-processing library. The program loads it at run
 * time by absolute path from its own folder and looks the four entries up by name; the USB
 * measurement worker calls them on finished blocks. The library keeps no state between calls
 * and may be called from any one thread at a time.
 *
 * Levels are unsigned 16-bit values in 0.001 dB below the detector's full scale, one-way
 * (5 log10 of a power ratio): a larger level is a weaker signal.
 *
 * Raw detector values. Every raw value of the instrument is the detector's dark pedestal
 * (OVIX_RAW_PEDESTAL counts) plus the signal plus noise; a signal of OVIX_RAW_FULL_SCALE counts
 * is 0 dB. The worker adds the raw values of many passes into 64-bit sums. The last points of a
 * block lie beyond the fibre and hold no signal: their mean is the dark level of the sums, and
 * dark level / OVIX_RAW_PEDESTAL is the number of passes in them, so the levels do not depend
 * on how long the instrument averaged. The pedestal is far above the detector's noise, so the
 * number of passes comes out whole and exact. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OVIX_RAW_PEDESTAL 1048576u    /* dark level of one raw value, counts */
#define OVIX_RAW_FULL_SCALE 16777216u /* signal of one raw value at 0 dB, counts */
#define OVIX_LEVEL_MAX 65535u         /* the weakest level */
#define OVIX_JOIN_SPAN 32             /* points after the join over which LogsSH aligns */

/* Levels of summed raw values.
 *   dark    = mean of the last tailPoints sums (no dark level when tailPoints <= 0)
 *   noise   = root mean square of those sums around the dark level
 *   passes  = dark / OVIX_RAW_PEDESTAL rounded to a whole number, at least 1
 *   signal  = sums[i] - dark, raised to max(1, noise) (a sum at or below the dark level shows
 *             the noise floor)
 *   levels[i] = round(5000 log10(passes x OVIX_RAW_FULL_SCALE / signal)) + levelOffset,
 *               held within 0 .. OVIX_LEVEL_MAX
 * Returns the largest level; 0 when points <= 0 or a pointer is null (nothing written). */
uint16_t Logsx(const uint64_t *sums, uint16_t *levels, int32_t points, int32_t tailPoints,
               int32_t levelOffset);

/* Levels of a long-pulse stage joined to the first stage's levels. The long stage is strong far
 * out but saturates near the instrument; the first stage holds the near part.
 *   levels = Logsx(sums, ...) of the long stage;
 *   joinPoint <= 0: nothing more;
 *   otherwise levels[i] = firstStage[i] for i < joinPoint, and from joinPoint on the long
 *   stage's levels are moved by the rounded mean of (firstStage - levels) over the
 *   OVIX_JOIN_SPAN points from joinPoint (fewer at the end of the block), held within
 *   0 .. OVIX_LEVEL_MAX.
 * Returns the largest level written; 0 when points <= 0 or a pointer is null. */
uint16_t LogsSH(const uint64_t *sums, uint16_t *levels, const uint16_t *firstStage, int32_t points,
                int32_t tailPoints, int32_t levelOffset, uint16_t joinPoint);

/* Smooths levels without moving events: a mean along the local trend that never reaches across
 * an edge. For each point i of original (o):
 *   i < eventSpan: left as it is (the launch and its reflection keep their shape);
 *   h = window / 2 (window below 3 counts as 3), 2h where o[i] >= noiseMean > 0 (the noise
 *   floor is smoothed harder);
 *   the steps d[j] = o[j+1] - o[j] over i - r .. i + r, r = max(h, 8), within the block, give
 *   slope = median(d) (of an even count, the mean of the middle two);
 *   threshold = strength x the noise of o[i] (a strength below 0 counts as 0): with
 *   noiseMean > 0 the noise that a signal has when the noise floor lies at noiseMean,
 *   (5000 / ln 10) x 10^((o[i] - noiseMean) / 5000); otherwise the noise seen in the steps,
 *   median(|d[j] - slope|);
 *   t[j] = o[j] - slope x (j - i) for j in i - h .. i + h within the block: each level carried
 *   along the trend to i; m = the lower median of these t[j];
 *   levels[i] = round(mean of the t[j] with |t[j] - m| <= threshold), held within 0 .. 65535;
 *   then, with noiseMean > 0, levels[i] = o[i] where o[i] lies above it (a smaller level) by
 *   more than both 1000 and 2 x strength x the noise at levels[i]: a reflection narrower than
 *   the window (a short pulse) is no spike of noise and keeps its shape.
 * Beside an edge (a splice, a reflection, the fibre end), i's own side holds the larger part of
 * the window, so m lies on it and the other side, beyond the threshold, is never averaged in:
 * the edge stays where it was. A lone spike of noise is left out of its own mean; a straight
 * slope stays straight. levels and original may be the same array. */
void NoiseFilter(uint16_t *levels, const uint16_t *original, int32_t strength, int32_t window,
                 int32_t eventSpan, int32_t points, int32_t noiseMean);

/* NoiseFilter in place with no launch span and no noise floor: kept for the instruments'
 * older software; the program does not call it. */
void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window);

typedef uint16_t (*LogsxFunction)(const uint64_t *, uint16_t *, int32_t, int32_t, int32_t);
typedef uint16_t (*LogsSHFunction)(const uint64_t *, uint16_t *, const uint16_t *, int32_t, int32_t, int32_t,
                                   uint16_t);
typedef void (*NoiseFilterFunction)(uint16_t *, const uint16_t *, int32_t, int32_t, int32_t, int32_t,
                                    int32_t);
typedef void (*FilterNoiseE1Function)(uint16_t *, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif

#endif /* OVIX_LIB_H */
