#pragma once

#include "instrument/link/SerialLink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// A serial port that may lead to a USB instrument, with the device type its ids give.
struct SerialCandidate {
    QString node; ///< device node, e.g. /dev/ttyACM0
    int deviceType = 0;
    bool operator==(const SerialCandidate &o) const { return node == o.node && deviceType == o.deviceType; }
};

// Where the device manager finds and opens serial instruments. GUI thread.
class SerialPortSource
{
public:
    virtual ~SerialPortSource() = default;
    /// The candidate ports in the order enumerated.
    virtual QList<SerialCandidate> candidates() const = 0;
    /// Opens a port in the instrument's line settings; nullptr with the reason when it fails.
    virtual std::unique_ptr<SerialLink> open(const QString &node, QString *error) = 0;
};

// The machine's serial ports: those whose USB ids are an instrument's (vendor 0, products 2, 3
// and 4), followed by the nodes named in the environment variable OVIX_SERIAL_DEVICES; opened
// with termios.
class SystemSerialPorts : public SerialPortSource
{
public:
    static constexpr const char *EnvironmentVariable = "OVIX_SERIAL_DEVICES";

    QList<SerialCandidate> candidates() const override;
    std::unique_ptr<SerialLink> open(const QString &node, QString *error) override;

    /// The ports with an instrument's ids, as the system lists them.
    static QList<SerialCandidate> enumerated();
    /// The nodes of the environment variable; an entry that is not of the form is told once on
    /// standard error and left out.
    static QList<SerialCandidate> fromEnvironment();
    /// Parses "node:type" entries separated by ';' (type 1, 2 or 3); entries that are not of
    /// this form are left out (and listed in rejected).
    static QList<SerialCandidate> parseNodeList(const QString &text, QStringList *rejected = nullptr);
};
