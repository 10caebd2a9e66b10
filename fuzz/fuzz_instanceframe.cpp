// Any bytes as what a later start of the program sends on the local socket, arriving in pieces
// of sizes drawn from the input: the frame reader never takes more than its frame, refuses a
// declared length above its limit, and a complete message framed again reads back the same.
//
// The frame is the one thing here that depends on the wire format: readFrame() and the checks
// in checkFrame() are what to change when the format changes.
#include "FuzzSupport.h"

#include "platform/InstanceMessageFrame.h"

#include <QIODevice>

using FuzzSupport::check;

namespace
{

/// A device that lets its bytes become readable a few at a time, as a socket does.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(const QByteArray &bytes) : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_arrived - m_read; }
    /// Makes count more bytes readable; false once everything has arrived.
    bool arrive(qint64 count)
    {
        if (m_arrived >= m_bytes.size())
            return false;
        m_arrived = qMin<qint64>(m_bytes.size(), m_arrived + qMax<qint64>(count, 1));
        return true;
    }
    qint64 consumed() const { return m_read; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, m_arrived - m_read);
        memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_arrived = 0;
    qint64 m_read = 0;
};

/// Feeds the bytes in pieces until the frame is complete or malformed, or the bytes run out.
InstanceMessageFrame readFrame(TrickleDevice &device, FuzzSupport::Draw &draw)
{
    InstanceMessageFrame frame;
    while (device.arrive(1 + draw.below(64)))
        if (frame.readFrom(device) != InstanceMessageFrame::State::Incomplete)
            break;
    return frame;
}

quint32 declaredLength(const QByteArray &bytes)
{
    quint32 length = 0;
    for (int i = 0; i < InstanceMessageFrame::headerBytes; ++i)
        length = (length << 8) | quint8(bytes.at(i));
    return length;
}

void checkFrame(const QByteArray &bytes, const InstanceMessageFrame &frame, qint64 consumed)
{
    const int header = InstanceMessageFrame::headerBytes;
    switch (frame.state()) {
    case InstanceMessageFrame::State::Complete: {
        const quint32 length = declaredLength(bytes);
        check(length <= InstanceMessageFrame::maxPayloadBytes);
        check(consumed == header + qint64(length)); // nothing after the frame is taken
        // The text framed again is read back unchanged.
        const QString message = frame.message();
        TrickleDevice again(InstanceMessageFrame::encode(message));
        again.arrive(1 << 30);
        InstanceMessageFrame second;
        check(second.readFrom(again) == InstanceMessageFrame::State::Complete);
        check(second.message() == message);
        break;
    }
    case InstanceMessageFrame::State::Malformed:
        check(bytes.size() >= header && declaredLength(bytes) > InstanceMessageFrame::maxPayloadBytes);
        check(consumed == header); // refused before anything of the payload is read
        break;
    case InstanceMessageFrame::State::Incomplete:
        check(bytes.size() < header || qint64(declaredLength(bytes)) > bytes.size() - header);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    FuzzSupport::Draw draw(data, size);
    TrickleDevice device(bytes);
    InstanceMessageFrame frame = readFrame(device, draw);
    checkFrame(bytes, frame, device.consumed());

    // A finished frame reads nothing more.
    if (frame.state() != InstanceMessageFrame::State::Incomplete) {
        const qint64 before = device.consumed();
        device.arrive(1 << 30);
        frame.readFrom(device);
        check(device.consumed() == before);
    }
    return 0;
}
