#pragma once

#include "instrument/link/SerialLink.h"

#include <memory>

#include <sys/types.h>

// The serial link on a device node with termios: raw mode at 240000 baud, reads that return at
// once, writes bounded by 1000 ms, purge. The node is held exclusively (an advisory lock that
// other programs honour, and the terminal's exclusive mode) so that no other program talks to
// the instrument while the link is open. QtCore only.
class TermiosSerialLink : public SerialLink
{
public:
    static constexpr unsigned Baud = 240000;
    static constexpr int WriteBoundMs = 1000;

    /// Opens and sets up the node; nullptr, with the reason in error, when that fails (no such
    /// node, not a terminal device, held by another program, settings refused).
    static std::unique_ptr<TermiosSerialLink> open(const QString &node, QString *error = nullptr);

    ~TermiosSerialLink() override;
    TermiosSerialLink(const TermiosSerialLink &) = delete;
    TermiosSerialLink &operator=(const TermiosSerialLink &) = delete;

    QString portName() const override { return m_node; }
    int write(const QByteArray &bytes) override;
    QByteArray read(int maxBytes) override;
    bool waitReadable(int timeoutMs) override;
    void purge() override;
    bool isPresent() const override;
    void close() override;

    /// The baud rate the device holds (for tests; 0 when closed).
    unsigned baud() const;

private:
    TermiosSerialLink(int fd, const QString &node);

    int m_fd = -1;
    QString m_node;
    dev_t m_device = 0; ///< device number of the node that was opened
    ino_t m_inode = 0;
};
