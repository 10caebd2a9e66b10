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

} // namespace EventValueText
