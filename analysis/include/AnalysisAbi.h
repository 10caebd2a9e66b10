#ifndef OVIX_ANALYSIS_ABI_H
#define OVIX_ANALYSIS_ABI_H

/* The C interface of libAnalysis.so, the automatic event search. The program loads the library
 * at run time and looks up DoAutoanalysis by name. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AnalysisEvent {
    int32_t time;          /* propagation time, 100 ps, from data point 0             */
    int32_t reflectance;   /* 0.001 dB; negative for a reflective event, else 0; INT32_MIN: not set (its peak
                              lies in "no data" samples) */
    int32_t markers[5];    /* 100 ps: left section start, left end, right start,
                              right end, event position                                */
    uint16_t attenuation;  /* 0.001 dB/km, of the section before the event              */
    int16_t loss;          /* 0.001 dB                                                  */
    const char *code;      /* 6 characters + NUL, Windows-1251, e.g. "1F9999"           */
    const char *technique; /* 2 characters + NUL, e.g. "LS"                             */
    const char *comment;   /* NUL-terminated, may be ""                                 */
} AnalysisEvent;

/* Room the caller provides in `out`. */
#define ANALYSIS_MAX_EVENTS 100

/* Finds the key events of a trace. Returns the number of records filled from out[0] on (0 to 100,
 * in order of distance, the fibre end last when found), or a negative value when the input is
 * unusable (no records written). The strings stay valid until the next call. */
int16_t DoAutoanalysis(int32_t n, const uint16_t *samples, /* raw samples, 0.001 dB below zero */
                       uint16_t lossThreshold,             /* 0.001 dB */
                       uint16_t reflectanceThreshold,      /* magnitude, 0.001 dB */
                       uint16_t endOfFibreThreshold,       /* 0.001 dB */
                       int16_t backscatterCoefficient,     /* magnitude, 0.1 dB */
                       int16_t pulseWidthNs, int32_t acquisitionOffset, int32_t userOffset,
                       int32_t dataSpacing, /* 100 ps per 10000 points */
                       int32_t groupIndex,  /* x 100000 */
                       AnalysisEvent *out); /* room for 100 records */

typedef int16_t (*DoAutoanalysisFunction)(int32_t, const uint16_t *, uint16_t, uint16_t, uint16_t, int16_t,
                                          int16_t, int32_t, int32_t, int32_t, int32_t, AnalysisEvent *);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(AnalysisEvent) == 56, "AnalysisEvent is 56 bytes on LP64");
#else
static_assert(sizeof(AnalysisEvent) == 44, "AnalysisEvent is 44 bytes on 32-bit targets");
#endif
#else
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
_Static_assert(sizeof(AnalysisEvent) == 56, "AnalysisEvent is 56 bytes on LP64");
#else
_Static_assert(sizeof(AnalysisEvent) == 44, "AnalysisEvent is 44 bytes on 32-bit targets");
#endif
#endif

#endif /* OVIX_ANALYSIS_ABI_H */
