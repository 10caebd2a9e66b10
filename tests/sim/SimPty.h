#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A pseudo-terminal whose master side a simulated serial instrument serves on a thread of its
// own, so that the program's termios link on the slave side (its device node) is what the tests
// drive, and so that the instrument answers while the program's thread waits for it.
class SimPty
{
public:
    /// Called on the pty's thread with the bytes the program wrote.
    using BytesHandler = std::function<void(const QByteArray &)>;
    /// Called on the pty's thread about every millisecond, for what the instrument does by itself.
    using TickHandler = std::function<void()>;

    SimPty();
    ~SimPty();
    SimPty(const SimPty &) = delete;
    SimPty &operator=(const SimPty &) = delete;

    bool isValid() const { return m_master >= 0; }
    /// The device node the program opens (/dev/pts/N).
    QString node() const { return m_node; }

    void start(BytesHandler onBytes, TickHandler onTick);
    /// Writes to the program; from the pty's thread (the handlers). False once unplugged.
    bool send(const QByteArray &bytes);
    /// Closes the master side, as a cable pulled out: the program's side hangs up and the node
    /// goes. Waits until it is done. Any thread but the pty's.
    void unplug();
    bool isPlugged() const { return !m_unplugged.load(); }
    /// True while the master side is open: outlives the pty, for those who list its node.
    std::shared_ptr<const std::atomic<bool>> presence() const { return m_present; }

private:
    void run();
    void closeMaster();

    int m_master = -1;
    QString m_node;
    BytesHandler m_onBytes;
    TickHandler m_onTick;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_unplugRequested{false};
    std::atomic<bool> m_unplugged{false};
    std::shared_ptr<std::atomic<bool>> m_present = std::make_shared<std::atomic<bool>>(false);
};
