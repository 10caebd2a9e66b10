#pragma once

#include <QDataStream>
#include <QString>

// Texts of the settings files that are Qt data streams (template.cf, operators.cf).
namespace DataStreamText
{

/// Reads a QString like `in >> text`, but refuses a declared length that the bytes left cannot
/// hold (status ReadPastEnd) before Qt sets memory aside for it: a damaged file costs no large
/// allocation. The stream must read from a device that can peek (a buffer or a file).
void read(QDataStream &in, QString &text);

} // namespace DataStreamText
