/*
 * Talks to a serial device through a non-blocking descriptor that holds a lock on the node while
 * it is open. open() is the only way to get a link, and it hands one out once the node has passed
 * the device check, the lock and the line settings. The byte methods then work on m_fd and wait
 * with poll against a deadline. An m_fd below 0 means closed: the methods test for it and return
 * an empty result or do nothing.
 */
#include "instrument/link/TermiosSerialLink.h"

#include "instrument/link/SerialLineSettings.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// The descriptor passes to the link straight after ::open, so each later early return closes it
// through the destructor. The reason is built from errno before that return, since closing could
// overwrite errno.
std::unique_ptr<TermiosSerialLink> TermiosSerialLink::open(const QString &node, QString *error)
{
    // Without O_NONBLOCK a read could wait for bytes. O_CLOEXEC keeps a started child program from
    // inheriting the descriptor and, with it, the lock.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(error, reasonOf(errno));
        return nullptr;
    }
    std::unique_ptr<TermiosSerialLink> link(new TermiosSerialLink(fd, node));
    struct stat info {
    };
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(fd)) {
        setError(error, QStringLiteral("not a serial device"));
        return nullptr;
    }
    // Kept for isPresent(), which compares them with whatever the path names later.
    link->m_device = info.st_rdev;
    link->m_inode = info.st_ino;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setError(error, errno == EWOULDBLOCK ? QStringLiteral("in use by another program") : reasonOf(errno));
        return nullptr;
    }
    if (!SerialLineSettings::apply(fd, Baud)) {
        setError(error, reasonOf(errno));
        return nullptr;
    }
    link->purge();
    return link;
}

TermiosSerialLink::TermiosSerialLink(int fd, const QString &node) : m_fd(fd), m_node(node) {}

TermiosSerialLink::~TermiosSerialLink()
{
    close();
}

// Returns how many bytes the driver took, which may be fewer than given: if 4 of 10 go out and the
// queue then stays full, the result is 4 after about 1000 ms.
int TermiosSerialLink::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return 0;
    const QDeadlineTimer deadline(WriteBoundMs);
    int written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLOUT, 0};
        if (poll(&p, 1, int(left)) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
    }
    return written;
}

QByteArray TermiosSerialLink::read(int maxBytes)
{
    QByteArray bytes;
    if (m_fd < 0 || maxBytes <= 0)
        return bytes;
    bytes.resize(maxBytes);
    int got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(m_fd, bytes.data() + got, size_t(maxBytes - got));
        if (n > 0) {
            got += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // nothing more has arrived (EAGAIN), or the line hung up
    }
    bytes.truncate(got);
    return bytes;
}

bool TermiosSerialLink::waitReadable(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    // A negative time-out becomes 0, because -1 would mean waiting for ever. After a signal, poll
    // resumes with the time left, not the full time-out.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        const int n = poll(&p, 1, int(deadline.remainingTime()));
        if (n > 0)
            return true; // data, or a hang-up that the presence check will see
        if (n == 0 || errno != EINTR)
            return false;
    }
}

void TermiosSerialLink::purge()
{
    if (m_fd >= 0)
        tcflush(m_fd, TCIOFLUSH);
}

bool TermiosSerialLink::isPresent() const
{
    if (m_fd < 0)
        return false;
    struct stat info {
    };
    if (stat(QFile::encodeName(m_node).constData(), &info) != 0 || !S_ISCHR(info.st_mode) ||
        info.st_rdev != m_device || info.st_ino != m_inode)
        return false;
    // A node of the same name and number may belong to a device plugged in since: the open
    // descriptor tells whether the device it reaches has hung up.
    pollfd p{m_fd, POLLIN, 0};
    // An interrupted poll tells nothing about the device, so it still counts as present.
    if (poll(&p, 1, 0) < 0)
        return errno == EINTR;
    return !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void TermiosSerialLink::close()
{
    if (m_fd < 0)
        return;
    purge();
    ::close(m_fd); // also releases the lock
    m_fd = -1;
}

unsigned TermiosSerialLink::baud() const
{
    return m_fd < 0 ? 0 : SerialLineSettings::baud(m_fd);
}
