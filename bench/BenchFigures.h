#pragma once

// Small helpers the benchmark programs print their figures with.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

namespace BenchFigures
{

/// The system's load average over the last minute: the figures mean little on a busy machine.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

/// The middle value of a non-empty set of timings.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace BenchFigures
