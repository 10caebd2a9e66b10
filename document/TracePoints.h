#pragma once

#include <QVector>

/// Samples of a trace, one per data point: levels in 0.001 dB below zero (bigger is lower).
using TracePoints = QVector<quint16>;
