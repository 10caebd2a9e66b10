// Whether the processor has the 256-bit vector unit the quick paths are compiled for.

#ifndef OVIX_VECTOR_UNIT_H
#define OVIX_VECTOR_UNIT_H

namespace VectorUnit
{

/// AVX2 on x86; elsewhere the quick paths use the compiler's generic vectors and always run.
inline bool present()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return true;
#endif
}

} // namespace VectorUnit

#endif // OVIX_VECTOR_UNIT_H
