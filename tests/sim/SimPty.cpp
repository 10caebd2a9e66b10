/*
 * Serves the master side of a pseudo-terminal, whose node a program opens like a serial port. The
 * constructor opens the master, start launches a thread that passes incoming bytes and ticks to
 * the handlers, and send writes back. Atomic flags carry stop and unplug requests to that thread.
 */
#include "sim/SimPty.h"

#include <QThread>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

SimPty::SimPty()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        closeMaster();
        return;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        closeMaster();
        return;
    }
    m_node = QString::fromLocal8Bit(name);
    m_present->store(true);
    // Raw until the program sets its own line settings: no echo, no translation.
    termios t{};
    if (tcgetattr(m_master, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
    }
}

SimPty::~SimPty()
{
    // The thread must have ended before the descriptor it polls is closed.
    m_running.store(false);
    if (m_thread.joinable())
        m_thread.join();
    closeMaster();
}

void SimPty::start(BytesHandler onBytes, TickHandler onTick)
{
    m_onBytes = std::move(onBytes);
    m_onTick = std::move(onTick);
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void SimPty::closeMaster()
{
    m_present->store(false);
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void SimPty::run()
{
    QByteArray buffer(65536, '\0');
    while (m_running.load()) {
        // While the thread runs, it closes the master itself, so the descriptor cannot vanish
        // under its poll or read.
        if (m_unplugRequested.load() && !m_unplugged.load()) {
            closeMaster();
            m_unplugged.store(true);
        }
        if (m_master < 0) {
            QThread::msleep(2);
            continue;
        }
        pollfd p{m_master, POLLIN, 0};
        // The 1 ms timeout keeps ticks coming when no bytes arrive; after an unplug they stop.
        const int ready = poll(&p, 1, 1);
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer.data(), size_t(buffer.size()));
            if (n > 0)
                m_onBytes(buffer.left(int(n)));
        } else if (ready > 0 && (p.revents & POLLHUP)) {
            QThread::msleep(1); // no program has the node open
        }
        m_onTick();
    }
}

bool SimPty::send(const QByteArray &bytes)
{
    int sent = 0;
    // The master is non-blocking, so a full buffer gives EAGAIN and this condition is tested
    // again. Stopping or unplugging midway returns false with part of the bytes written.
    while (sent < bytes.size() && m_master >= 0 && m_running.load() && !m_unplugRequested.load()) {
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += int(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            QThread::usleep(200); // the program has not read yet
        } else {
            return false;
        }
    }
    return sent == bytes.size();
}

void SimPty::unplug()
{
    m_unplugRequested.store(true);
    if (!m_thread.joinable()) {
        closeMaster();
        m_unplugged.store(true);
        return;
    }
    // Waits for the thread to close the master, so a handler, which runs on that thread, must not
    // call this.
    while (!m_unplugged.load())
        QThread::msleep(1);
}
