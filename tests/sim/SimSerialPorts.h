#pragma once

#include "instrument/link/SerialPortSource.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <memory>

class SimSerialInstrument;

// The serial ports a test lets the device manager see (usually simulated nodes), opened with the
// program's own termios link. Counts the opens.
//
// A simulated instrument's node is listed only while the instrument is plugged in, as the system
// lists a USB port: once its pseudo-terminal is closed, the number goes back to the system and
// the next pseudo-terminal made anywhere on the machine (another test's instrument) may get it.
// A search that went on opening the old node would take that one.
class SimSerialPorts : public SerialPortSource
{
public:
    /// Nodes listed as they stand (an instrument of another process, a node that is not one).
    QList<SerialCandidate> ports;
    int opens = 0;

    /// Lists the instrument's node, with its device type, while it is plugged in.
    void add(const SimSerialInstrument &sim);
    /// Lists this instrument alone.
    void listOnly(const SimSerialInstrument &sim);

    QList<SerialCandidate> candidates() const override;
    std::unique_ptr<SerialLink> open(const QString &node, QString *error) override;

private:
    QHash<QString, std::shared_ptr<const std::atomic<bool>>> m_presence;
};
