/*
 * Collects the serial nodes that may hold an instrument, from the USB ids of the system's ports
 * and from a node list in an environment variable, and opens a chosen one as a termios link. Both
 * sources give a node with its device type.
 */
#include "instrument/link/SerialPortSource.h"

#include "instrument/link/TermiosSerialLink.h"
#include "instrument/protocol/UsbProtocol.h"

#include <QSerialPortInfo>

QList<SerialCandidate> SystemSerialPorts::candidates() const
{
    // The order matters: the device manager takes the last candidate, so a node from the
    // environment wins over an enumerated one.
    return enumerated() + fromEnvironment();
}

std::unique_ptr<SerialLink> SystemSerialPorts::open(const QString &node, QString *error)
{
    return TermiosSerialLink::open(node, error);
}

QList<SerialCandidate> SystemSerialPorts::enumerated()
{
    QList<SerialCandidate> found;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        if (!port.hasVendorIdentifier() || !port.hasProductIdentifier())
            continue;
        const int type = UsbProtocol::serialDeviceType(port.vendorIdentifier(), port.productIdentifier());
        if (type != UsbProtocol::NoDevice)
            found.append({port.systemLocation(), type});
    }
    return found;
}

QList<SerialCandidate> SystemSerialPorts::fromEnvironment()
{
    const QString text = qEnvironmentVariable(EnvironmentVariable);
    QStringList rejected;
    const QList<SerialCandidate> nodes = parseNodeList(text, &rejected);
    // The search runs every few seconds: a wrong entry is told once.
    static QString told;
    // Keyed on the whole text, so a changed variable with a wrong entry is reported again.
    if (!rejected.isEmpty() && told != text) {
        told = text;
        for (const QString &entry : rejected)
            qWarning("%s: \"%s\" is not a device node with a type 1 to 3 (node:type)", EnvironmentVariable,
                     qPrintable(entry));
    }
    return nodes;
}

QList<SerialCandidate> SystemSerialPorts::parseNodeList(const QString &text, QStringList *rejected)
{
    QList<SerialCandidate> nodes;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = entry.trimmed();
        // Splitting at the last colon lets the node contain colons itself: /dev/a:b:2 gives node
        // /dev/a:b and type 2. An entry with no colon, or with nothing before it, leaves ok false
        // and is rejected.
        const int colon = trimmed.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int type = colon > 0 ? trimmed.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || type < UsbProtocol::UsbCdc || type > UsbProtocol::UsbCdcH) {
            if (rejected)
                rejected->append(trimmed);
            continue;
        }
        nodes.append({trimmed.left(colon), type});
    }
    return nodes;
}
