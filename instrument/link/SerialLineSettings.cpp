/*
 * Switches an open serial device to raw bytes at a freely chosen baud rate and reads the rate
 * back, asking the kernel afresh on each call.
 */
#include "instrument/link/SerialLineSettings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace SerialLineSettings
{

bool apply(int fd, unsigned baud)
{
    struct termios2 t {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // BOTHER makes the kernel take the rate from c_ospeed, and its shifted copy from c_ispeed,
    // instead of a coded standard rate. CLOCAL ignores the modem control lines.
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    // A read returns at once with what has arrived, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

unsigned baud(int fd)
{
    struct termios2 t {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return t.c_ospeed;
}

} // namespace SerialLineSettings
