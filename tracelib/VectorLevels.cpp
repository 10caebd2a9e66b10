/*
 * Turns summed raw values into 16-bit levels four at a time in AVX2 registers, with glibc's vector
 * logarithm. fill() must run only where available() returns true, since its instructions need
 * AVX2. It takes whole groups of four and hands a group to fillOneByOne(), which asks
 * LevelScale::levelOf(), when a sum is too large or a level too near a rounding boundary. Where
 * the vector logarithm is not compiled in, available() returns false and fill() writes nothing and
 * returns 0, so the caller's own loop can start from the returned count either way.
 */
#include "VectorLevels.h"
#include "VectorUnit.h"

#if defined(__x86_64__) && defined(__GLIBC__) && !defined(OVIX_NO_VECTOR_LOG)
#define OVIX_VECTOR_LOG 1
#include <immintrin.h>

/// glibc's vector logarithm (libmvec), four doubles in an AVX2 register: within 4 units in the
/// last place, far closer than the rounding of a level needs (see LevelScale::NearHalf).
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_log(__m256d);
#endif

namespace VectorLevels
{

#ifndef OVIX_VECTOR_LOG

bool available()
{
    return false;
}

int32_t fill(const LevelScale &, const uint64_t *, uint16_t *, int32_t, uint16_t &)
{
    return 0;
}

#else

bool available()
{
    return VectorUnit::present();
}

namespace
{

/// The four points from sums[0] one by one, as the definition has them.
uint16_t fillOneByOne(const LevelScale &scale, const uint64_t *sums, uint16_t *levels)
{
    uint16_t largest = 0;
    for (int l = 0; l < 4; ++l) {
        levels[l] = scale.levelOf(sums[l]);
        largest = std::max(largest, levels[l]);
    }
    return largest;
}

} // namespace

__attribute__((target("avx2"))) int32_t fill(const LevelScale &scale, const uint64_t *sums, uint16_t *levels,
                                             int32_t points, uint16_t &largest)
{
    // A sum below 2^52 becomes a double exactly by taking it as the mantissa of 2^52.
    const __m256i twoTo52Bits = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    const __m256i from52 = _mm256_set1_epi64x(int64_t(0xFFF0000000000000));
    const __m256d darkMean = _mm256_set1_pd(scale.darkMean);
    const __m256d floor = _mm256_set1_pd(scale.floor);
    const __m256d fullScaleLevel = _mm256_set1_pd(scale.fullScaleLevel);
    const __m256d levelsPerNeper = _mm256_set1_pd(LevelScale::LevelsPerNeper);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d nearHalf = _mm256_set1_pd(LevelScale::NearHalf);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d offset = _mm256_set1_pd(double(scale.offset));
    const __m256d weakest = _mm256_set1_pd(OVIX_LEVEL_MAX);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    __m128i largestSoFar = _mm_setzero_si128();
    const int32_t groups = points / 4;
    for (int32_t g = 0; g < groups; ++g) {
        const uint64_t *group = sums + 4 * g;
        uint16_t *out = levels + 4 * g;
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(group));
        // The top twelve bits must be zero, that is the sum below 2^52, or the mantissa trick
        // below would corrupt the exponent. One such lane sends all four points to the exact path.
        if (!_mm256_testz_si256(raw, from52)) {
            largest = std::max(largest, fillOneByOne(scale, group, out));
            continue;
        }
        const __m256d sum = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(raw, twoTo52Bits)), twoTo52);
        // With darkMean 1000 and floor 5, a sum of 900 gives -100 and is raised to 5, so the
        // logarithm gets no negative number.
        const __m256d signal = _mm256_max_pd(floor, _mm256_sub_pd(sum, darkMean));
        const __m256d quick =
            _mm256_sub_pd(fullScaleLevel, _mm256_mul_pd(_ZGVdN4v_log(signal), levelsPerNeper));
        const __m256d below = _mm256_floor_pd(quick);
        const __m256d fraction = _mm256_sub_pd(quick, below);
        // Clearing the sign bit gives |fraction - 0.5|. Within nearHalf, the logarithm's small
        // error could tip the rounding; an exact half lands here too, so the strict comparison
        // below never decides a tie.
        const __m256d fromHalf = _mm256_andnot_pd(signBit, _mm256_sub_pd(fraction, half));
        if (_mm256_movemask_pd(_mm256_cmp_pd(fromHalf, nearHalf, _CMP_LE_OQ))) {
            largest = std::max(largest, fillOneByOne(scale, group, out));
            continue;
        }
        const __m256d up = _mm256_and_pd(_mm256_cmp_pd(fraction, half, _CMP_GT_OQ), one);
        // Rounding down and adding the carry works below zero as well: -0.3 has floor -1 and
        // fraction 0.7, which gives 0. The offset comes before the clamp, so the final level is
        // what is held in range.
        __m256d level = _mm256_add_pd(_mm256_add_pd(below, up), offset);
        level = _mm256_min_pd(_mm256_max_pd(level, _mm256_setzero_pd()), weakest);
        const __m128i whole = _mm_packus_epi32(_mm256_cvttpd_epi32(level), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), whole);
        // The upper four lanes of whole are zero and cannot affect the maximum.
        largestSoFar = _mm_max_epu16(largestSoFar, whole);
    }
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), largestSoFar);
    for (uint16_t lane : lanes)
        largest = std::max(largest, lane);
    // For 10 points this is 8: the last two remain for the caller.
    return 4 * groups;
}

#endif

} // namespace VectorLevels
