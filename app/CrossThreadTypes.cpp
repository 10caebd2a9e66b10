/*
 * Registers by name the argument types of signals that cross threads: a queued connection stores
 * copies of its arguments in an event, and Qt can copy only types its meta-type system knows.
 */
#include "app/CrossThreadTypes.h"

#include "document/MeasuredBlock.h"
#include "document/MeasurementParameters.h"
#include "instrument/protocol/UsbProtocol.h"

#include <QList>
#include <QMetaType>
#include <QVector>

void CrossThreadTypes::registerAll()
{
    qRegisterMetaType<MeasurementParameters>("MeasurementParameters");
    qRegisterMetaType<QList<short>>("QList<short>");
    qRegisterMetaType<QList<unsigned char>>("QList<unsigned char>");
    // Measurement blocks cross as values.
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
    qRegisterMetaType<MeasuredBlock>("MeasuredBlock");
    qRegisterMetaType<UsbProtocol::Identity>("UsbProtocol::Identity");
}
