#pragma once

#include <QList>
#include <QString>
#include <QVector>

/// A stretch of an older-format trace with its own shortening coefficient: one sample in it
/// covers (distance step / coefficient) metres. Samples are indices into the trace.
struct ShorteningSegment {
    qint32 end = 0;          ///< sample index where the segment ends (the next one starts there)
    qint32 start = 0;        ///< sample index where it begins
    float coefficient = 0.f; ///< 1..4 when entered by the user; always a positive finite number
    QString name;            ///< comment; " " for none
};

using ShorteningSegmentList = QList<ShorteningSegment>;

/// Samples of an older-format trace, sign as shown (the negative of the V1.x file's values).
using TzkSamples = QVector<qint16>;

/// Everything an older-format (.tzk) file holds, as the reader gives it and the writer takes it.
struct TzkTraceData {
    quint32 serialNumber = 0;
    quint8 extraByte1 = 0;  ///< meaning unknown; written back unchanged
    quint8 extraByte2 = 0;  ///< meaning unknown; written back unchanged
    quint16 rvx = 0;        ///< 35..350 in every readable file
    float shortening = 0.f; ///< the file's coefficient; equals the only segment's when there is one
    quint8 param0 = 0;      ///< written back unchanged
    quint8 pulseIndex = 0;  ///< 0..12
    quint8 rangeIndex = 0;  ///< 0..9; selects the distance step
    quint8 averages = 0;
    quint8 param4 = 0;    ///< written back unchanged
    quint8 filter = 0;    ///< 1 on, anything else off
    quint8 inputMode = 0; ///< 0..4; 3 carries a second trace
    quint8 param7 = 0;    ///< written back unchanged
    TzkSamples samples;   ///< first trace
    TzkSamples samplesB;  ///< second trace, input mode 3 only
    ShorteningSegmentList segments;
    bool isVersion13 = false; ///< V1.3 range texts; written as a V1.3 file

    static constexpr quint8 twoTraceMode = 3;
    static constexpr int lastPulseIndex = 12;
    static constexpr int lastRangeIndex = 9;
    static constexpr int lastInputMode = 4;
    static constexpr int minimumSamples = 100;
    static constexpr int maximumSamples = 16500;
    static constexpr int oldestVariantSamples = 320;
    static constexpr int minimumRvx = 35;
    static constexpr int maximumRvx = 350;

    bool hasSecondTrace() const { return inputMode == twoTraceMode; }
};
