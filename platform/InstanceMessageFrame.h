#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class QIODevice;

// Wire format between two starts of the program on one local socket: a 4-byte big-endian
// length, then that many bytes of payload; the receiver answers with one acknowledgement byte.
// The payload is a start's arguments, each carried byte for byte (quotes, newlines and names
// that are not valid text included): a NUL byte, then every argument followed by a NUL byte,
// which no argument can hold. A payload that does not start with NUL is one message of UTF-8
// text, as older starts send it.
// The reader takes a message that arrives in pieces and refuses a declared length above the
// limit before it allocates anything. Plain value code: runs on whichever thread owns the device.
class InstanceMessageFrame
{
public:
    static constexpr int headerBytes = 4;
    static constexpr quint32 maxPayloadBytes = 16u * 1024u * 1024u; ///< bytes of UTF-8
    static constexpr char acknowledgement = '\x06';

    enum class State { Incomplete, Complete, Malformed };

    /// The framed message; empty when its UTF-8 is longer than the limit.
    static QByteArray encode(const QString &message);
    /// The framed arguments; empty when they are longer than the limit.
    static QByteArray encodeArguments(const QByteArrayList &arguments);

    /// Takes from the device only the bytes this frame still needs; anything after the
    /// frame stays unread. Once Complete or Malformed, further calls read nothing.
    State readFrom(QIODevice &device);

    State state() const { return m_state; }
    /// Whether the complete payload holds arguments rather than a text message.
    bool carriesArguments() const { return m_payload.startsWith('\0'); }
    /// The arguments; valid when the state is Complete and carriesArguments().
    QByteArrayList arguments() const;
    /// The decoded text; valid when the state is Complete and not carriesArguments().
    QString message() const { return QString::fromUtf8(m_payload); }

private:
    static QByteArray framed(const QByteArray &payload);
    bool readHeader(QIODevice &device);

    State m_state = State::Incomplete;
    bool m_haveHeader = false;
    quint32 m_payloadBytes = 0; ///< declared length, bytes
    QByteArray m_payload;
};
