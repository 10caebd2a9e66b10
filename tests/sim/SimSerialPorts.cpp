#include "sim/SimSerialPorts.h"

#include "instrument/TermiosSerialLink.h"

std::unique_ptr<SerialLink> SimSerialPorts::open(const QString &node, QString *error)
{
    ++opens;
    return TermiosSerialLink::open(node, error);
}
