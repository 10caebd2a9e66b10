/*
 * Exchanges bytes with the instrument over a serial link: sends requests, waits for replies and
 * hands on measurement data. Bytes read while a reply was awaited stay in m_input, and m_skip
 * counts the bytes of that reply still to come. awaitReply leaves both behind and readData uses
 * them up, so data close behind a reply is kept and the reply's tail is not taken for data.
 * awaitStop and drain clear both.
 */
#include "instrument/usb/DevCon.h"

#include "instrument/link/SerialLink.h"
#include "instrument/protocol/UsbProtocol.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace
{
constexpr int StopReadChunk = 8192;
constexpr int InputLimit = 65536;  ///< bytes kept while a reply is awaited
constexpr int LoneReplyBytes = 64; ///< a read this short holds no data: a reply may sit inside it
constexpr int PauseSliceMs = 10;
} // namespace

// The steady clock does not jump when the system time is set, so the difference of two readings is
// a true duration.
qint64 DevCon::realMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool DevCon::write(const QByteArray &bytes)
{
    return m_setup.port && m_setup.port->write(bytes) == bytes.size();
}

void DevCon::pause(int ms)
{
    // A stop ends the pause: nothing the pause waits for matters any more.
    const QDeadlineTimer deadline(qMax(0, ms));
    while (!deadline.hasExpired() && !m_userStop.load())
        QThread::msleep(quint64(qBound<qint64>(1, deadline.remainingTime(), PauseSliceMs)));
}

void DevCon::dataArrived()
{
    m_lastDataMs = realMs();
}

bool DevCon::dataSilent() const
{
    return realMs() - m_lastDataMs > m_timings.dataSilenceMs;
}

// Returns once size bytes, counted from the prefix, are buffered, so reply may be shorter than
// replyLength. The buffer is searched before the stop, the link and the deadline are looked at: a
// reply already read counts even with a bound of 0.
DevCon::Wait DevCon::awaitReply(const QByteArray &prefix, int size, int boundMs, QByteArray &reply,
                                int replyLength)
{
    SerialLink &port = *m_setup.port;
    const QDeadlineTimer deadline(qMax(0, boundMs));
    for (;;) {
        const int at = m_input.indexOf(prefix);
        if (at >= 0 && m_input.size() - at >= size) {
            // What came before the reply is not ours; what follows its length is data.
            const int length = qMax(size, replyLength);
            reply = m_input.mid(at, length);
            const int taken = qMin(m_input.size(), at + length);
            // With the prefix at 3, a length of 10 and 9 bytes buffered, 6 reply bytes are taken
            // and m_skip becomes 3 + 10 - 9 = 4.
            m_skip = at + length - taken;
            m_input.remove(0, taken);
            return Wait::Reply;
        }
        if (m_userStop.load())
            return Wait::UserStop;
        if (!port.isPresent())
            return Wait::Gone;
        if (deadline.hasExpired())
            return Wait::Timeout;
        const int slice = int(qMin<qint64>(m_timings.readSliceMs, deadline.remainingTime()));
        if (port.waitReadable(slice)) {
            m_input += port.read(UsbProtocol::ReadChunk);
            if (m_input.size() > InputLimit)
                m_input.remove(0, m_input.size() - InputLimit / 2);
        }
    }
}

// Ignores m_userStop, which would otherwise end the wait before the acknowledgement could come.
// The first request goes out at once because resend starts expired.
DevCon::Wait DevCon::awaitStop(const QByteArray &request, const QByteArray &ack)
{
    SerialLink &port = *m_setup.port;
    m_input.clear();
    m_skip = 0;
    const QDeadlineTimer deadline(qMax(0, m_timings.stopReplyMs));
    QDeadlineTimer resend(0);
    for (;;) {
        if (!port.isPresent())
            return Wait::Gone;
        if (resend.hasExpired()) {
            write(request);
            resend.setRemainingTime(qMax(1, m_timings.stopResendMs));
        }
        const int slice = int(qMin(resend.remainingTime(), deadline.remainingTime()));
        if (port.waitReadable(qMax(0, slice))) {
            const QByteArray chunk = port.read(StopReadChunk);
            // Data still in flight may come first; the acknowledgement then begins a later read.
            if (chunk.startsWith(ack) || (chunk.size() <= LoneReplyBytes && chunk.contains(ack)))
                return Wait::Reply;
        }
        if (deadline.hasExpired())
            return Wait::Timeout;
    }
}

// An empty result with gone false means that nothing came in this slice, or that it was all the
// tail of a reply; such a tail does not restart the silence clock.
QByteArray DevCon::readData(bool &gone)
{
    gone = false;
    SerialLink &port = *m_setup.port;
    QByteArray chunk;
    if (!m_input.isEmpty()) {
        chunk.swap(m_input);
    } else {
        if (!port.isPresent()) {
            gone = true;
            return chunk;
        }
        if (!port.waitReadable(m_timings.readSliceMs))
            return chunk;
        chunk = port.read(UsbProtocol::ReadChunk);
        if (chunk.isEmpty()) {
            gone = !port.isPresent();
            return chunk;
        }
    }
    if (m_skip > 0) {
        const int n = qMin(m_skip, chunk.size());
        chunk.remove(0, n);
        m_skip -= n;
    }
    if (!chunk.isEmpty())
        dataArrived();
    return chunk;
}

// Discards input until the link is quiet for drainQuietMs; the deadline keeps a steady sender from
// holding the loop.
void DevCon::drain()
{
    SerialLink &port = *m_setup.port;
    m_input.clear();
    m_skip = 0;
    const QDeadlineTimer deadline(qMax(0, m_timings.stopReplyMs));
    while (!deadline.hasExpired() && port.waitReadable(m_timings.drainQuietMs)) {
        if (port.read(UsbProtocol::ReadChunk).isEmpty() && !port.isPresent())
            return;
    }
}

QString DevCon::stopFailure() const
{
    return tr("The instrument did not confirm the end of the measurement.");
}
