#pragma once

// The instrument's line settings on an open serial device: raw bytes, 8 data bits, no parity,
// one stop bit, no flow control, reads that return at once, and a baud rate that need not be
// one of the standard ones (240000). Kept apart because the kernel's termios2 interface cannot
// share a translation unit with the C library's termios header.
namespace SerialLineSettings
{

/// Applies the settings; false (errno set) when the device refuses them.
bool apply(int fd, unsigned baud);

/// The output baud rate the device holds now; 0 when it cannot be read.
unsigned baud(int fd);

} // namespace SerialLineSettings
