#pragma once

#include <QVector>

// Two traces of the standard simulated fibre (splices of 0.3 dB at 5 km and 0.2 dB at 14 km, a
// reflective connector of 0.5 dB at 9 km, the end at 18 km) as the simulators gave them before
// they sampled at the spacing chosen: next to no noise, and events narrower than the pulse.
namespace NoiseFreeTraces
{

/// Device type 1, automatic measurement: 625 points at the spacing of "10 m", 300 ns; the
/// fibre's metres stand at 64 m a point (the end at point 281).
QVector<quint16> type1Automatic();

/// Device type 2: 2500 points at the spacing of "2.5 m", 300 ns; the fibre's metres stand at
/// 16 m a point (the end at point 1125).
QVector<quint16> type2();

} // namespace NoiseFreeTraces
