/*
 * Keeps the nodes a test exposes, leaves out those whose instrument is unplugged, and opens a node
 * through the termios link, counting failed attempts too.
 */
#include "sim/SimSerialPorts.h"

#include "instrument/link/TermiosSerialLink.h"
#include "sim/SimSerialInstrument.h"

void SimSerialPorts::add(const SimSerialInstrument &sim)
{
    ports.append({sim.node(), sim.deviceType()});
    m_presence.insert(sim.node(), sim.presence());
}

void SimSerialPorts::listOnly(const SimSerialInstrument &sim)
{
    ports.clear();
    m_presence.clear();
    add(sim);
}

QList<SerialCandidate> SimSerialPorts::candidates() const
{
    QList<SerialCandidate> listed;
    for (const SerialCandidate &port : ports) {
        // A node put into ports directly has no presence flag; the lookup then gives null and the
        // node stays listed.
        const auto present = m_presence.value(port.node);
        if (!present || present->load())
            listed.append(port);
    }
    return listed;
}

std::unique_ptr<SerialLink> SimSerialPorts::open(const QString &node, QString *error)
{
    ++opens;
    return TermiosSerialLink::open(node, error);
}
