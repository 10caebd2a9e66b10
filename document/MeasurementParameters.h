#pragma once

#include <QMetaType>
#include <QtGlobal>

// The eight choice bytes of one measurement. Travels by value between the trace, the
// parameters window and the measurement workers (queued signals across threads).
struct MeasurementParameters {
    quint8 wavelengthIndex = 0;
    quint8 rangeIndex = 0;
    quint8 pulseIndex = 0;
    quint8 resolutionIndex = 0;
    quint8 averagingIndex = 0; ///< 0 live; 1..7 = 15, 30, 60, 120, 180, 300, 600 s
    quint8 autoMeasurement = 0;
    quint8 checkConnectionQuality = 0;
    quint8 checkActiveFiber = 0;
};

Q_DECLARE_METATYPE(MeasurementParameters)
