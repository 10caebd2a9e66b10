#pragma once

#include <QByteArray>
#include <QString>

// One open serial link to a USB instrument (device types 1 to 3), in the instrument's line
// settings: raw bytes, 240000 baud, 8 data bits, no parity, one stop bit. The real link works on
// the port's device node; the tests drive the same code through pseudo-terminals.
//
// Threads: used by one thread at a time: the device manager's (GUI) thread, or the USB
// measurement worker while it owns the port. Owned by the device manager.
class SerialLink
{
public:
    virtual ~SerialLink() = default;

    /// The device node (e.g. /dev/ttyACM12).
    virtual QString portName() const = 0;

    /// Writes all bytes within a bound of 1000 ms; returns the bytes written, 0 when the write
    /// failed or no byte went out in time.
    virtual int write(const QByteArray &bytes) = 0;
    /// Returns at once with what has arrived, at most maxBytes; empty when nothing has.
    virtual QByteArray read(int maxBytes) = 0;
    /// Waits at most timeoutMs until a read would return something (or the link has hung up);
    /// false when the time passed without that.
    virtual bool waitReadable(int timeoutMs) = 0;
    /// Drops what waits in both directions.
    virtual void purge() = 0;
    /// True while the device node still exists, is the device that was opened, and the link
    /// has not hung up. Opens nothing.
    virtual bool isPresent() const = 0;
    virtual void close() = 0;
};
