#pragma once

#include "document/TracePoints.h"

// The smoothing that builds a trace's filtered samples: a running pair average for short
// pulses, otherwise quadratic smoothing with a median over a window that grows with the
// pulse length in points. Pure; runs on every change of the raw samples.
class NoiseFilter
{
public:
    /// Half the pulse length in data points; 0 when the pulse width or spacing cannot be used.
    static int halfPulsePoints(int pulseWidthNs, int dataSpacing);

    /// The filtered copy of raw samples for a pulse width (ns) and data spacing (100 ps per
    /// 10000 points). Results stay within 0..65535.
    static TracePoints filtered(const TracePoints &raw, int pulseWidthNs, int dataSpacing);

    /// How many points before a sharp change of the raw samples the filtered ones may already
    /// show it (a reflection's rise comes a few points early): half the smoothing window, 0 for
    /// the pair average, which looks back only.
    static int leadPoints(int pulseWidthNs, int dataSpacing);

private:
    /// Lengths of the quadratic smoothing and of its buffer; a smoothing of 0 means the pair average.
    struct Windows {
        int smoothing;
        int buffer;
    };
    static Windows windowsFor(int pulseWidthNs, int dataSpacing);

    static void pairAverage(TracePoints &f);
    static void smoothWithMedian(TracePoints &f, int smoothingLength, int bufferLength);
};
