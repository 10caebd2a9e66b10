#pragma once

#include <QtGlobal>

// Where the fibre under test starts on a trace. The times of key events and of their markers
// count from there: SR-4731 puts the start (user offset + front panel offset) after data
// point 0, both in 100 ps; our own instruments write both as 0. Every conversion between a
// stored time and a sample position, and every distance shown to the user, uses this one
// origin. Offsets that would put the start outside the trace count as 0 (the file keeps
// them). A small value; any thread.
class FibreStart
{
public:
    FibreStart() = default;
    /// dataSpacing: 100 ps per 10000 points; pointCount: samples of the trace.
    FibreStart(qint32 userOffset, qint32 frontPanelOffset, qint32 dataSpacing, int pointCount);

    /// 100 ps from data point 0; the two offsets' sum may pass 32 bits.
    qint64 time() const { return m_time; }
    /// Data-point position (fractional).
    double point() const;
    /// Position of a stored event or marker time; 0 without a usable data spacing.
    double timeToPoint(double storedTime) const;
    /// Stored time of a position, rounded half away from zero and kept within 32 bits; 0
    /// without a usable data spacing.
    qint32 pointToTime(double position) const;

private:
    qint64 m_time = 0;
    qint32 m_dataSpacing = 0;
};
