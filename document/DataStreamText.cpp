/*
 * Peeks at the big-endian length prefix without consuming it, so that an acceptable text is still
 * read whole, prefix included, by the stream's own operator.
 */
#include "document/DataStreamText.h"

#include <QIODevice>
#include <QtEndian>

namespace DataStreamText
{

void read(QDataStream &in, QString &text)
{
    constexpr quint32 nullText = 0xFFFFFFFF;
    QIODevice *device = in.device();
    if (in.status() == QDataStream::Ok && device) {
        const QByteArray length = device->peek(4);
        if (length.size() == 4) {
            const quint32 bytes = qFromBigEndian<quint32>(length.constData());
            // The peeked prefix still counts as available, hence the 4: with 14 bytes left a
            // length of 10 passes and 11 fails.
            if (bytes != nullText && qint64(bytes) > device->bytesAvailable() - 4) {
                text.clear();
                device->skip(device->bytesAvailable());
                in.setStatus(QDataStream::ReadPastEnd);
                return;
            }
        }
    }
    in >> text;
}

} // namespace DataStreamText
