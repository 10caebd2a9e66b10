/*
 * Builds length-prefixed frames and reads them back in pieces. Both encoders hand their payload to
 * framed(), which puts the length in front. On the other side readFrom() is called again as data
 * arrives: it takes the header once through readHeader(), then adds payload until the declared
 * length is reached.
 */
#include "platform/InstanceMessageFrame.h"

#include <QIODevice>
#include <QtEndian>

QByteArray InstanceMessageFrame::encode(const QString &message)
{
    return framed(message.toUtf8());
}

QByteArray InstanceMessageFrame::encodeArguments(const QByteArrayList &arguments)
{
    QByteArray payload(1, '\0');
    for (const QByteArray &argument : arguments) {
        // An argument holding NUL would come back as two, so the whole list is refused. The sum is
        // taken in 64 bits so that it cannot overflow before the comparison.
        if (argument.contains('\0') || qint64(payload.size()) + argument.size() + 1 > qint64(maxPayloadBytes))
            return QByteArray();
        payload.append(argument).append('\0');
    }
    return framed(payload);
}

QByteArray InstanceMessageFrame::framed(const QByteArray &payload)
{
    if (quint32(payload.size()) > maxPayloadBytes)
        return QByteArray();
    QByteArray frame(headerBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

QByteArrayList InstanceMessageFrame::arguments() const
{
    // For the arguments "a" and "bc" the split gives "a", "bc" and an empty piece.
    QByteArrayList result = m_payload.mid(1).split('\0');
    result.removeLast(); // after the last argument's NUL; the whole of an empty list
    return result;
}

InstanceMessageFrame::State InstanceMessageFrame::readFrom(QIODevice &device)
{
    if (m_state != State::Incomplete)
        return m_state;
    if (!m_haveHeader && !readHeader(device))
        return m_state;
    // Grow with what has arrived, never by the declared length alone.
    const qint64 wanted = qint64(m_payloadBytes) - m_payload.size();
    const qint64 available = qMin(wanted, device.bytesAvailable());
    if (available > 0)
        m_payload.append(device.read(available));
    if (quint32(m_payload.size()) == m_payloadBytes)
        m_state = State::Complete;
    return m_state;
}

bool InstanceMessageFrame::readHeader(QIODevice &device)
{
    // A partial header stays in the device until all four bytes are there.
    if (device.bytesAvailable() < headerBytes)
        return false;
    char header[headerBytes];
    if (device.read(header, headerBytes) != headerBytes) {
        m_state = State::Malformed;
        return false;
    }
    m_payloadBytes = qFromBigEndian<quint32>(header);
    m_haveHeader = true;
    if (m_payloadBytes > maxPayloadBytes) {
        m_state = State::Malformed;
        return false;
    }
    return true;
}
