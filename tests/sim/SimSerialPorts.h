#pragma once

#include "instrument/SerialPortSource.h"

#include <QList>

// The serial ports a test lets the device manager see: a fixed list of (usually simulated)
// nodes, opened with the program's own termios link. Counts the opens.
class SimSerialPorts : public SerialPortSource
{
public:
    QList<SerialCandidate> ports;
    int opens = 0;

    QList<SerialCandidate> candidates() const override { return ports; }
    std::unique_ptr<SerialLink> open(const QString &node, QString *error) override;
};
