#pragma once

#include <QString>

// The texts of an event's stored values as the table, the plot labels and the report show them:
// the value in the general format with 6 significant digits, or "---" for a value not set (one
// that no honest measurement gave). Any thread.
namespace EventValueText
{

/// Loss field (0.001 dB), in dB.
QString loss(qint16 stored);
/// Attenuation field (0.001 dB/km, read as signed), in dB/km.
QString attenuation(quint16 stored);
/// Reflectance field (0.001 dB), in dB.
QString reflectance(qint32 stored);
/// A distance in km as the event table shows it (6 significant digits).
QString kilometres(double metres);
/// The same distance in metres, with exactly the digits kilometres() shows: 3.73442 km is
/// "3734.42", 0.150315 km "150.315".
QString metres(double metres);

} // namespace EventValueText
