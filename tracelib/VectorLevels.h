// Levels of summed raw values four at a time, with the C library's vector logarithm.

#ifndef OVIX_VECTOR_LEVELS_H
#define OVIX_VECTOR_LEVELS_H

#include "LevelScale.h"

#include <cstdint>

namespace VectorLevels
{

/// Whether the processor and the C library have what fill() needs (AVX2, glibc's libmvec).
bool available();

/// Writes levels[0 .. n - 1] as LevelScale::levelOf() has them for as many whole groups of four
/// points as there are, raises largest to the largest of them and returns n.
int32_t fill(const LevelScale &scale, const uint64_t *sums, uint16_t *levels, int32_t points,
             uint16_t &largest);

} // namespace VectorLevels

#endif // OVIX_VECTOR_LEVELS_H
