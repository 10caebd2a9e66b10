/*
 * Checks the wire format and the small rules of the UDP instrument protocol against bytes written
 * out by hand, which holds encoders and decoders to one fixed layout. Several checks are table
 * driven: a slot ending in _data fills the rows, and QtTest runs the slot of the same name once
 * for each row. recordBytes() builds the device record that the description checks share; some of
 * them shorten or overwrite it before decoding. Nothing is sent over a network.
 */
#include "instrument/protocol/AutoRange.h"
#include "instrument/protocol/DroppedBlocks.h"
#include "instrument/protocol/UdpProtocol.h"

#include <QtTest>

using namespace UdpProtocol;

namespace
{
QByteArray hex(const char *text)
{
    // fromHex() skips characters that are not hex digits, so the spaces in the rows below only set
    // the fields apart.
    return QByteArray::fromHex(text);
}

/// A 52-byte record: controller 192.168.1.20, port 5000, the given description.
QByteArray recordBytes(quint8 flags, quint16 hardware, quint8 variant,
                       std::array<quint16, 4> waves = {{1310, 1550, 0, 1625}})
{
    std::array<char, DeviceInfoRecordSize> r{};
    r[0] = char(flags);
    r[1] = char(192);
    r[2] = char(168);
    r[3] = 1;
    r[4] = 20;
    qToLittleEndian<quint16>(5000, r.data() + 5);
    // The description starts at byte 7, after a flags byte, four address bytes and a two-byte
    // port, and fills the remaining 45 bytes. Bytes not set here stay 0, which also ends the
    // 7-byte name inside its 14-byte field.
    char *d = r.data() + 7;
    d[0] = char(variant);
    qToLittleEndian<quint32>(3000000001u, d + 1);
    qToLittleEndian<quint16>(hardware, d + 7);
    memcpy(d + 9, "OTDR-\xd0\x9c", 7); // "OTDR-М", UTF-8
    // A used slot i gets code 10 + i and an empty one gets 0. The default waves give the codes 10,
    // 11, 0, 13, so a decoder that lost the pairing of wavelength and code would show it.
    for (int i = 0; i < 4; ++i) {
        qToLittleEndian<quint16>(waves[i], d + 23 + 2 * i);
        d[31 + i] = waves[i] ? char(10 + i) : char(0);
    }
    d[44] = 3;
    return QByteArray(r.data(), int(r.size()));
}
} // namespace

class TestUdpProtocol : public QObject
{
    Q_OBJECT

private slots:
    // The word at the end of a measurement says why its blocks were dropped, causes in a fixed order.
    void droppedBlocksNameTheirCauses()
    {
        DroppedBlocks dropped;
        QCOMPARE(dropped.text(), QString());
        // The causes are added in the opposite order to the one expected in the text, so the order
        // cannot come from the calls.
        dropped.add(DroppedBlocks::OutOfOrder);
        for (int i = 0; i < 3; ++i)
            dropped.add(DroppedBlocks::WrongSize);
        QCOMPARE(dropped.total(), 4);
        QCOMPARE(dropped.text(), QString("Unusable blocks dropped: 4 (wrong size: 3; out of order: 1)."));
        dropped.clear();
        QCOMPARE(dropped.text(), QString());
    }

    void messageHeaderBytes()
    {
        // The second byte holds the type in its upper seven bits and the flag in the lowest: type
        // 100 with the flag set is 100 * 2 + 1 = 201 = c9. Then come the id, the payload length
        // (four bytes each) and the packet index (two), low byte first, so 0x01020304 goes out as
        // 04 03 02 01.
        QCOMPARE(encodeMessage(CommandMessage, 0x01020304, true, "ab"), hex("01c9040302010200000000006162"));
        QCOMPARE(encodeMessage(DisconnectMessage, 7, false, QByteArray()), hex("01fe070000000000000000 00"));
        QCOMPARE(encodeMessage(DiscoveryMessage, 0, false, discoveryPayload()).mid(HeaderSize),
                 QByteArray("?OVIX?"));
    }

    void decodeDatagrams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("packetIndex");

        const int message = Datagram::Message;
        const int malformed = Datagram::Malformed;
        // Below the 12 header bytes the length alone decides: exactly 4 bytes is a keep-alive
        // answer, the other short rows are malformed.
        QTest::newRow("empty") << QByteArray() << malformed << QByteArray() << 0 << 0;
        QTest::newRow("3 bytes") << hex("010203") << malformed << QByteArray() << 0 << 0;
        QTest::newRow("4 bytes: keep-alive answer")
            << hex("01020304") << int(Datagram::KeepAliveAnswer) << QByteArray() << 0 << 0;
        QTest::newRow("5 bytes") << hex("0102030405") << malformed << QByteArray() << 0 << 0;
        QTest::newRow("11 bytes") << hex("01c8000000000000000000") << malformed << QByteArray() << 0 << 0;
        QTest::newRow("header only") << hex("01c80100000000000000 0300") << message << QByteArray() << 100
                                     << 3;
        QTest::newRow("payload as announced")
            << hex("01c801000000 02000000 0500 6500") << message << hex("6500") << 100 << 5;
        QTest::newRow("announced beyond the datagram")
            << hex("01c801000000 05000000 0000 650000") << malformed << QByteArray() << 0 << 0;
        // Adding the 12 header bytes to ffffffff in 32 bits would wrap round to 11, which these 13
        // bytes would seem to satisfy. The length check must not fall for that sum.
        QTest::newRow("huge announced length")
            << hex("01c801000000 ffffffff 0000 65") << malformed << QByteArray() << 0 << 0;
        QTest::newRow("bytes beyond the announced length are left out")
            << hex("01fe01000000 01000000 0000 00ffff") << message << hex("00") << 127 << 0;
    }

    void decodeDatagrams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        const Datagram d = decodeDatagram(bytes);
        QCOMPARE(int(d.kind), kind);
        // The last three columns are only fillers in rows that are not messages.
        if (d.kind != Datagram::Message)
            return;
        QTEST(d.payload, "payload");
        QTEST(int(d.header.messageType), "type");
        QTEST(int(d.header.packetIndex), "packetIndex");
        QCOMPARE(d.header.id, 1u);
    }

    void deviceInfoRecord()
    {
        const auto record = decodeDeviceInfoRecord(recordBytes(0xFF, 160, 1));
        QVERIFY(record);
        QVERIFY(record->controlledElsewhere);
        QCOMPARE(record->port, quint16(5000));
        QCOMPARE(record->busyText(), QStringLiteral("Прибор управляется с ПК ip:192.168.1.20 порт:5000"));
        const DeviceDescription &d = record->description;
        QCOMPARE(d.serialText(), QStringLiteral("3000000001"));
        QCOMPARE(d.name, QStringLiteral("OTDR-М"));
        // The empty third slot is left out together with its code, so 1625 still stands beside its
        // code 13.
        QCOMPARE(d.wavelengths, (QList<short>{1310, 1550, 1625}));
        QCOMPARE(d.waveCodes, (QList<unsigned char>{10, 11, 13}));
        QCOMPARE(d.wavelengthText(), QStringLiteral("1310/1550/1625"));
        QCOMPARE(d.wavelength(), short(1310));
        QCOMPARE(d.modelText(), QStringLiteral("Tx0+"));
        QVERIFY(d.extendedRanges());
        QCOMPARE(int(d.samplingVariant()), 2);

        // The encoder of the simulated instruments gives the same bytes back (for a record
        // without gaps between its wavelengths).
        const QByteArray packed = recordBytes(0x01, 160, 1, {{1310, 1550, 1625, 0}});
        // The comparison covers flags, address, port and the description up to byte 50. The model
        // code at byte 51 is outside it.
        QCOMPARE(encodeDeviceInfoRecord(*decodeDeviceInfoRecord(packed)).left(51), packed.left(51));
    }

    void deviceInfoRecordSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("none") << 0;
        QTest::newRow("one short") << 51;
        QTest::newRow("one long") << 53;
        QTest::newRow("header-sized") << 12;
    }

    void deviceInfoRecordSizes()
    {
        QFETCH(int, size);
        QByteArray bytes = recordBytes(0, 100, 0);
        bytes.resize(size);
        QVERIFY(!decodeDeviceInfoRecord(bytes));
        // The offset leaves too little room for the 45 description bytes in each row: 51 - 7 and
        // 53 - 9 both give 44, 12 - 7 gives 5, and for size 0 the offset lies past the end.
        QVERIFY(!decodeDeviceDescription(bytes, 7 + qMax(0, size - 51))); // never past the end
    }

    void descriptionRules_data()
    {
        QTest::addColumn<int>("hardware");
        QTest::addColumn<int>("variantFlag");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("variant");
        // The rows sit at the edges of the hardware number ranges. The variant starts at 1 for 154
        // and at 3 for 165, and a flag other than 0 adds one whatever its value: 165 with flag 7
        // gives 3 + 1 = 4. At 153 the flag has no effect.
        QTest::newRow("128") << 128 << 1 << false << 0;
        QTest::newRow("153") << 153 << 1 << true << 0;
        QTest::newRow("154 f0") << 154 << 0 << true << 1;
        QTest::newRow("160 f1") << 160 << 1 << true << 2;
        QTest::newRow("164 f1") << 164 << 1 << true << 2;
        QTest::newRow("165 f0") << 165 << 0 << true << 3;
        QTest::newRow("165 f7") << 165 << 7 << true << 4;
    }

    void descriptionRules()
    {
        QFETCH(int, hardware);
        QFETCH(int, variantFlag);
        const auto record = decodeDeviceInfoRecord(recordBytes(0, quint16(hardware), quint8(variantFlag)));
        QVERIFY(record);
        QTEST(record->description.extendedRanges(), "extended");
        QTEST(int(record->description.samplingVariant()), "variant");
        QVERIFY(!record->controlledElsewhere);
    }

    void descriptionEdges()
    {
        // No wavelength at all; a name filling its 14 bytes without a 0; an unknown model.
        QByteArray bytes = recordBytes(0, 100, 0, {{0, 0, 0, 0}});
        // The name field is bytes 16 to 29. With no 0 in it the decoder has to stop at the field's
        // width, or it would run into the wavelength slots that start at byte 30.
        memcpy(bytes.data() + 7 + 9, "ABCDEFGHIJKLMN", 14);
        bytes[7 + 44] = 9;
        const auto record = decodeDeviceInfoRecord(bytes);
        QVERIFY(record);
        QVERIFY(record->description.wavelengths.isEmpty());
        QCOMPARE(record->description.wavelength(), short(0));
        QCOMPARE(record->description.wavelengthText(), QString());
        QCOMPARE(record->description.name, QStringLiteral("ABCDEFGHIJKLMN"));
        QCOMPARE(record->description.modelText(), QStringLiteral("---"));
    }

    void informationReply()
    {
        // The reply carries the same 45 description bytes as the record, behind two bytes of its
        // own instead of the seven of flags, address and port.
        const QByteArray description = recordBytes(0, 160, 1).mid(7);
        QVERIFY(decodeInformationReply(QByteArray("h\x01", 2) + description));
        QVERIFY(!decodeInformationReply(QByteArray("h\x01", 2) + description.left(44)));
        QVERIFY(!decodeInformationReply(QByteArray("g\x01", 2) + description));
    }

    void connectReply_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("largestPayload");
        // The last two bytes are the largest datagram, low byte first: 00 04 is 1024, and less the
        // 12 header bytes that leaves 1012. The first byte tells a refusal, and the second may be
        // aa without harm to the result.
        QTest::newRow("1024 bytes") << hex("00aa0004") << true << true << 1012;
        QTest::newRow("refused") << hex("01000004") << true << false << 1012;
        // A level takes two bytes. 0d is 13, which leaves 1 after the header, so no whole level
        // fits; 0e is 14 and leaves 2. A size of 5 has to give 0 too, not a negative or wrapped
        // number.
        QTest::newRow("no room for a level") << hex("00000d00") << true << true << 0;
        QTest::newRow("smaller than a header") << hex("00000500") << true << true << 0;
        QTest::newRow("just one level") << hex("00000e00") << true << true << 2;
        QTest::newRow("3 bytes") << hex("000004") << false << false << 0;
        QTest::newRow("5 bytes") << hex("0000040000") << false << false << 0;
    }

    void connectReply()
    {
        QFETCH(QByteArray, payload);
        const auto reply = decodeConnectReply(payload);
        QTEST(bool(reply), "valid");
        if (!reply)
            return;
        QTEST(reply->accepted, "accepted");
        QTEST(int(reply->largestPayload()), "largestPayload");
    }

    void commandBytes()
    {
        // The length is given because the second byte is 0, and a plain C string would end before
        // it.
        QCOMPARE(stopCommand().encode(), QByteArray("e\0", 2));
        QCOMPARE(informationCommand().encode(), QByteArray("h\0", 2));
        ParameterCommand f;
        f.waveCode = 7;
        f.averagingIndex = 2;
        f.rangeIndex = 9;
        f.pulseIndex = 3;
        f.resolutionIndex = 4;
        // Range and pulse go out one higher than their index, 9 as 0a and 3 as 04, and decode()
        // takes the one off again. The other fields go out as they are.
        QCOMPARE(f.encode(), hex("660007020a0404"));
        const auto back = ParameterCommand::decode(f.encode());
        QVERIFY(back);
        QCOMPARE(int(back->rangeIndex), 9);
        QCOMPARE(int(back->pulseIndex), 3);
        QVERIFY(!ParameterCommand::decode(f.encode().left(6)));
    }

    void commandReplies()
    {
        // In the third byte 0 means true and 1 means false. Comparing with a filled optional keeps
        // the answer false apart from no answer at all.
        QCOMPARE(decodeActiveFibreReply(hex("670000")), std::optional<bool>(true));
        QCOMPARE(decodeActiveFibreReply(hex("670001")), std::optional<bool>(false));
        QVERIFY(!decodeActiveFibreReply(hex("6700")));   // cut before the answer byte
        QVERIFY(!decodeActiveFibreReply(hex("670100"))); // second byte not 0
        QCOMPARE(decodeParameterReply(hex("6600c4090000")), std::optional<quint32>(2500));
        QVERIFY(!decodeParameterReply(hex("6600c40900")));
        QVERIFY(!decodeParameterReply(hex("6500c4090000")));
        QCOMPARE(decodeQualityReply(hex("690005")), std::optional<char>(5));
        QVERIFY(!decodeQualityReply(hex("69")));
        QVERIFY(isReplyTo(hex("6500"), 'e'));
        QVERIFY(!isReplyTo(hex("65"), 'e'));
    }

    void blockLayout_data()
    {
        QTest::addColumn<quint32>("points");
        QTest::addColumn<int>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("lastBytes");
        // Points count levels of two bytes. 1012 points are 2024 bytes, two packets of 1012; 2500
        // points are 5000 bytes, of which four full packets take 4048 and the fifth the last 952.
        QTest::newRow("two full packets") << 1012u << 1012 << true << 2 << 1012;
        QTest::newRow("one short packet more") << 2500u << 1012 << true << 5 << 952;
        QTest::newRow("smaller than one packet") << 100u << 1012 << true << 1 << 200;
        QTest::newRow("odd payload: levels would straddle packets") << 10u << 3 << false << 0 << 0;
        QTest::newRow("no points") << 0u << 1012 << false << 0 << 0;
        QTest::newRow("no payload") << 100u << 0 << false << 0 << 0;
        QTest::newRow("too many points") << (MaxPointsPerBlock + 1) << 1012 << false << 0 << 0;
        // With 2 bytes in a packet each level needs a packet of its own. The header's two-byte
        // packet index can number 65536 of them and not one more.
        QTest::newRow("too many packets") << 65537u << 2 << false << 0 << 0;
        QTest::newRow("most packets") << 65536u << 2 << true << 65536 << 2;
    }

    void blockLayout()
    {
        QFETCH(quint32, points);
        QFETCH(int, payload);
        const auto layout = BlockLayout::make(points, payload);
        QTEST(bool(layout), "valid");
        if (!layout)
            return;
        QTEST(layout->packets, "packets");
        QTEST(layout->lastPacketBytes, "lastBytes");
        // The packets cover the block exactly, so no level is read from outside a packet.
        const int last = layout->packets - 1;
        // For 2500 points the last packet, 4, starts at level 4 * 506 = 2024, and 2 * 2024 + 952 =
        // 5000.
        QCOMPARE(2 * layout->firstLevel(last) + layout->packetBytes(last), int(2 * points));
    }

    void packetBitmap()
    {
        PacketMap map;
        map.reset(16);
        for (int i = 0; i < 16; ++i) {
            if (i != 3 && i != 9)
                QVERIFY(map.markReceived(i));
        }
        // A set bit means a missing packet, lowest bit first: packet 3 is bit 3 of the first byte
        // (08), packet 9 is bit 1 of the second (02).
        QCOMPARE(map.bitmap(), hex("0802"));
        QVERIFY(!map.markReceived(0));  // counted once
        QVERIFY(!map.markReceived(16)); // outside
        QVERIFY(!map.markReceived(-1));
        QCOMPARE(map.receivedCount(), 14);
        QVERIFY(!map.complete());
        map.markAllReceived();
        QVERIFY(map.complete());
        QCOMPARE(map.bitmap(), hex("0000"));

        map.reset(10); // not a multiple of 8: the last packets still have their bits
        map.markReceived(0);
        // Packets 1 to 9 are missing: fe stands for 1 to 7 and 03 for 8 and 9. The six bits past
        // the tenth packet stay 0, so they name no packet that does not exist.
        QCOMPARE(map.bitmap(), hex("fe03"));
    }

    void addressPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("loopback") << "127.0.0.1:4000" << true << "127.0.0.1" << 4000;
        QTest::newRow("no port") << "127.0.0.1" << false << "" << 0;
        QTest::newRow("port 0") << "127.0.0.1:0" << false << "" << 0;
        // Cut to 16 bits 65536 would become 0, so the range has to be checked on the wider number.
        QTest::newRow("port too big") << "127.0.0.1:65536" << false << "" << 0;
        QTest::newRow("no address") << ":4000" << false << "" << 0;
    }

    void addressPort()
    {
        QFETCH(QString, text);
        const auto parsed = parseAddressPort(text);
        QTEST(bool(parsed), "valid");
        if (!parsed)
            return;
        QTEST(parsed->first, "address");
        QTEST(int(parsed->second), "port");
    }

    void discoveryTargetFromEnvironment()
    {
        // The variable belongs to the whole process, so its value is put back at the end. A null
        // array means that it was not set, and then it stays unset.
        const QByteArray saved = qgetenv(DiscoveryTargetVariable);
        qputenv(DiscoveryTargetVariable, "127.0.0.1:4321");
        QCOMPARE(discoveryTarget(), std::make_pair(QStringLiteral("127.0.0.1"), quint16(4321)));
        qunsetenv(DiscoveryTargetVariable);
        QCOMPARE(discoveryTarget(), std::make_pair(QStringLiteral("255.255.255.255"), quint16(50006)));
        if (!saved.isNull())
            qputenv(DiscoveryTargetVariable, saved);
    }

    void autoRange_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("edge"); ///< first level above the noise; -1 none
        QTest::addColumn<int>("range");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("rangeAfter");
        // The edge is judged by its share of the points: 60 / 200 = 0.30 takes the range one step
        // down and returns false, 70 / 200 = 0.35 leaves it alone.
        QTest::newRow("edge at 0.3: steps down") << 200 << 60 << 5 << false << 4;
        QTest::newRow("edge at 0.35: kept") << 200 << 70 << 5 << true << 5;
        QTest::newRow("no room to search: kept") << 100 << -1 << 5 << true << 5;
        QTest::newRow("no edge: kept") << 400 << -1 << 5 << true << 5;
        // The step from 1 ends at 0, where no further step is possible, so this result is accepted
        // although the range changed.
        QTest::newRow("down to range 0: kept") << 200 << 60 << 1 << true << 0;
        QTest::newRow("already at range 0") << 200 << 60 << 0 << true << 0;
        QTest::newRow("too short to judge") << 30 << -1 << 3 << true << 3;
    }

    void autoRange()
    {
        QFETCH(int, points);
        QFETCH(int, edge);
        QFETCH(int, range);
        QVector<quint16> levels(points, 20000);
        // The edge is a single level of 20001, just above the 20000 that the last 50 levels hold
        // as noise. With edge -1 the whole trace stays at 20000, and nothing rises above the
        // noise.
        for (int i = 0; i < points && edge >= 0; ++i)
            levels[i] = i == edge ? 20001 : 19000;
        for (int i = qMax(0, points - 50); i < points; ++i)
            levels[i] = 20000;
        MeasurementParameters mp;
        mp.rangeIndex = quint8(range);
        QTEST(AutoRange::checkNoiseRange(levels, mp, 5, false, 0), "accepted");
        QTEST(int(mp.rangeIndex), "rangeAfter");
    }
};

// This main function needs no display. The class is declared in a .cpp file, so its moc output has
// to be included after it.
QTEST_GUILESS_MAIN(TestUdpProtocol)
#include "tst_udpprotocol.moc"
