#pragma once

#include "document/MeasurementParameters.h"
#include "document/TracePoints.h"

#include <QMetaType>

/// One finished block of a running measurement, as a worker reports it: from the worker's
/// thread through the device manager and the main window to the measurement window. A value:
/// each block holds its own (implicitly shared) copy of the levels, so the worker may refill its
/// buffers at once and the receivers may read the block after the worker has gone on.
struct MeasuredBlock {
    TracePoints levels;               ///< 0.001 dB below zero; at least `points` of them
    int points = 0;                   ///< the levels that make up the trace
    quint16 smallest = 0;             ///< the smallest of the levels
    quint16 largest = 0;              ///< the largest of the levels
    MeasurementParameters parameters; ///< the worker's at that moment (an automatic choice may change them)
    int seconds = -1;                 ///< since the averaging began; -1 for a live measurement
    int percent = -1;                 ///< of the averaging time; -1 for a live measurement
    short wavelength = 0;             ///< nm of a two-wavelength block; 0 for a single wavelength
};

Q_DECLARE_METATYPE(MeasuredBlock)
