// Any datagram through the decoders of the network instruments' protocol: a decoder answers
// nothing or a value that encodes back to what it read, the block layout of any announced
// point count places every packet inside the block, and the packet map stays consistent
// whatever indices arrive.
#include "FuzzSupport.h"

#include "instrument/protocol/UdpProtocol.h"

using FuzzSupport::check;
using namespace UdpProtocol;

namespace
{

void checkDescription(const DeviceDescription &d)
{
    check(d.wavelengths.size() <= 4 && d.wavelengths.size() == d.waveCodes.size());
    for (short nm : d.wavelengths)
        check(nm != 0);
    check(d.samplingVariant() <= 4);
    check(decodeDeviceDescription(encodeDeviceDescription(d), 0).has_value());
    check(!d.modelText().isEmpty() && !d.serialText().isEmpty());
    d.wavelengthText();
}

void checkDatagram(const QByteArray &bytes)
{
    const Datagram datagram = decodeDatagram(bytes);
    switch (datagram.kind) {
    case Datagram::KeepAliveAnswer:
        check(bytes.size() == KeepAliveAnswerSize);
        break;
    case Datagram::Malformed:
        check(bytes.size() != KeepAliveAnswerSize);
        check(bytes.size() < HeaderSize ||
              datagram.header.payloadLength > quint32(bytes.size() - HeaderSize));
        break;
    case Datagram::Message: {
        check(quint32(datagram.payload.size()) == datagram.header.payloadLength);
        // The header encodes back to the bytes it came from, but for the first (constant) byte.
        const QByteArray again = encodeDatagram(datagram.header, datagram.payload);
        check(again.mid(1) == bytes.mid(1, again.size() - 1));
        break;
    }
    }
}

void checkReplies(const QByteArray &payload)
{
    if (const auto record = decodeDeviceInfoRecord(payload)) {
        checkDescription(record->description);
        check(decodeDeviceInfoRecord(encodeDeviceInfoRecord(*record))->port == record->port);
        record->busyText();
    }
    if (const auto description = decodeInformationReply(payload))
        checkDescription(*description);
    if (const auto reply = decodeConnectReply(payload))
        check(reply->largestPayload() == 0 || reply->largestPayload() + HeaderSize == reply->largestDatagram);
    if (const auto command = ParameterCommand::decode(payload)) {
        const auto again = ParameterCommand::decode(command->encode());
        check(again && again->rangeIndex == command->rangeIndex && again->pulseIndex == command->pulseIndex);
    }
    decodeActiveFibreReply(payload);
    decodeQualityReply(payload);
    parseAddressPort(QString::fromLatin1(payload));
}

/// The layout of a block as the worker places its packets: every level of every packet lands
/// inside the block, and the packets cover it exactly.
void checkBlock(quint32 points, int largestPayload, FuzzSupport::Draw &draw)
{
    const auto layout = BlockLayout::make(points, largestPayload);
    if (!layout)
        return;
    check(layout->packets >= 1 && layout->packets <= MaxPacketsPerBlock);
    check(layout->lastPacketBytes > 0 && layout->lastPacketBytes <= layout->largestPayload);
    check(layout->lastPacketBytes % 2 == 0);
    const int last = layout->packets - 1;
    check(qint64(layout->firstLevel(last)) + layout->packetBytes(last) / 2 == qint64(points));

    PacketMap map;
    map.reset(layout->packets);
    check(map.bitmap().size() == (layout->packets + 7) / 8);
    for (int i = 0; i < 64; ++i) {
        const int index = int(draw.below(unsigned(layout->packets) + 4)) - 2;
        const bool wasMissing = map.isMissing(index);
        check(map.markReceived(index) == wasMissing);
        check(!map.isMissing(index));
    }
    check(map.receivedCount() <= map.packets());
    map.markAllReceived();
    check(map.complete() && map.bitmap() == QByteArray(map.bitmap().size(), '\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    FuzzSupport::Draw draw(data, size);
    checkDatagram(bytes);
    const Datagram datagram = decodeDatagram(bytes);
    checkReplies(datagram.kind == Datagram::Message ? datagram.payload : bytes);
    for (int offset : {0, 1, 2, 7})
        if (const auto description = decodeDeviceDescription(bytes, offset))
            checkDescription(*description);

    // A parameter reply announces the points per block; a connect reply the largest payload.
    const auto points = decodeParameterReply(datagram.payload);
    const int largestPayload = int(draw.below(70000));
    checkBlock(points ? *points : quint32(draw.below(MaxPointsPerBlock + 2)), largestPayload, draw);
    return 0;
}
