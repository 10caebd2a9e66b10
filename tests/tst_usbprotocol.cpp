/*
 * Checks the byte layer between the program and its USB instruments without a device: requests,
 * reply decoders, the gathering of split reads and the lengths read from HID report descriptors.
 * Tables in the _data slots feed the slots of the same name, one run per row. The remaining slots
 * build replies by hand and alter a byte or the length, so that a failure points at one rule. No
 * state passes from one slot to the next.
 */
#include "instrument/link/HidReportDescriptor.h"
#include "instrument/protocol/UsbProtocol.h"

#include <QtTest>

// The USB framings and decoders alone: requests as the instruments expect them, replies too
// short for their fields refused, and HID report lengths from report descriptors.
using namespace UsbProtocol;

class TestUsbProtocol : public QObject
{
    Q_OBJECT

private slots:
    void requestsAreFramedByType_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        // The explicit lengths keep the zero bytes, at which a plain C string would end. E is
        // written as \x45 because \x13E would be read as one longer hex escape; q, W and M are not
        // hex digits and may follow directly.
        QTest::newRow("type 1 identity") << identityRequest(1) << QByteArray("\x13\x45\0\0\0\0\0\0\0\0", 10);
        QTest::newRow("type 2 identity") << identityRequest(2) << QByteArray("h\0\0\0\0\0\0\0\0\0", 10);
        QTest::newRow("type 3 identity") << identityRequest(3) << QByteArray("\x37\x04\0\0\0\0\0\0\0\0", 10);
        // An empty array is the answer for a request that a type does not have.
        QTest::newRow("no serial identity for type 4") << identityRequest(4) << QByteArray();
        QTest::newRow("options") << optionsRequest() << QByteArray("\x13q\0\0\0\0\0\0\0\0", 10);
        QTest::newRow("calibration") << calibrationRequest()
                                     << QByteArray("\x13W\0\0\0\0\0\0\0\0\0\0\0\0\0", 15);
        QTest::newRow("service, type 1") << serviceRequest(1) << QByteArray("\x13M\0\0", 4);
        QTest::newRow("service, type 3") << serviceRequest(3) << QByteArray("\x37\x02", 2);
        QTest::newRow("service, type 4") << serviceRequest(4, 8) << QByteArray("\0\x02\0\0\0\0\0\0", 8);
        QTest::newRow("no service for type 2") << serviceRequest(2) << QByteArray();
        QTest::newRow("no service for type 5") << serviceRequest(5) << QByteArray();
        QTest::newRow("HID report too short for its bytes") << hidReport(3, 1, {2, 3}) << QByteArray();
    }

    void requestsAreFramedByType()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(request, expected);
    }

    void shortOrForeignRepliesAreRefused()
    {
        QByteArray id1(41, '\0');
        // The shortest reply that decodes: 41 bytes that repeat the request's first two, with a
        // zero after them.
        id1[0] = 0x13;
        id1[1] = 'E';
        QVERIFY(decodeIdentity1(id1));
        QVERIFY(!decodeIdentity1(id1.left(40)));
        // The length is right again here, so the non-zero third byte alone causes the refusal.
        id1[2] = 1;
        QVERIFY(!decodeIdentity1(id1));

        QByteArray id3(38, '\0');
        id3[0] = 0x37;
        QVERIFY(decodeIdentity3(id3));
        QVERIFY(!decodeIdentity3(id3.left(37)));

        QByteArray id2(47, '\0');
        id2[0] = 'h';
        QVERIFY(decodeIdentity2(id2));
        QVERIFY(!decodeIdentity2(id2.left(46)));

        QVERIFY(decodeOptions(QByteArray("\x13q\0\0\x02", 5)));
        QVERIFY(!decodeOptions(QByteArray("\x13q\0\0", 4)));
        // Case counts in the second byte: Q does not answer q.
        QVERIFY(!decodeOptions(QByteArray("\x13Q\0\0\x02", 5)));

        // The fourth byte carries the confirmation: 0xAA passes, 0xAB does not, and a reply that
        // stops before it counts as unconfirmed.
        QVERIFY(isCalibrationConfirmed(QByteArray("\x13W\0\xAA", 4)));
        QVERIFY(!isCalibrationConfirmed(QByteArray("\x13W\0\xAB", 4)));
        QVERIFY(!isCalibrationConfirmed(QByteArray("\x13W\0", 3)));
    }

    void hidIdentityStaysInsideTheReport()
    {
        QByteArray report(30, '\0');
        report[8] = 5; // name of 5: the model byte at 29, the report's last
        report[29] = 1;
        const auto identity = decodeHidIdentity(report);
        QVERIFY(identity);
        QCOMPARE(identity->model, QStringLiteral("Tx1"));
        // The model byte lies at 24 plus the name's length: 5 gives index 29, but 6 gives 30, one
        // past the end.
        report[8] = 6;
        QVERIFY(!decodeHidIdentity(report));
        // Eight bytes stop at index 7, before the length byte itself.
        QVERIFY(!decodeHidIdentity(report.left(8)));
    }

    void replyShapesGrow()
    {
        const ReplyShape shape = identityReplyShape(1);
        QVERIFY(shape.mayBecome(QByteArray("\x13", 1)));
        QVERIFY(shape.mayBecome(QByteArray("\x13\x45\0\x01", 4)));
        QVERIFY(!shape.mayBecome(QByteArray("\x13q", 2)));
        QVERIFY(!shape.isComplete(QByteArray("\x13\x45\0", 3)));
    }

    void replyCollectorGathersReads()
    {
        const QByteArray reply = QByteArray("\x13W\0\xAA", 4) + QByteArray(6, '\0');
        // In pieces, after a read that is not the reply.
        ReplyCollector collector(calibrationReplyShape());
        QVERIFY(!collector.add(QByteArray("junk")));
        QVERIFY(!collector.add(reply.left(1)));
        // An empty read neither completes the reply nor drops the byte already held; the next read
        // brings the other nine.
        QVERIFY(!collector.add(QByteArray()));
        QVERIFY(collector.add(reply.mid(1)));
        QCOMPARE(collector.reply(), reply);
        // A read that does not go on with the reply drops what came before it.
        ReplyCollector broken(calibrationReplyShape());
        QVERIFY(!broken.add(reply.left(2)));
        QVERIFY(!broken.add(QByteArray("x")));
        // These eight bytes would complete the reply if the first two were still held.
        QVERIFY(!broken.add(reply.mid(2)));
        QVERIFY(broken.reply().isEmpty());
        // A flood of bytes ends the wait.
        ReplyCollector flooded(calibrationReplyShape());
        // Runs once more than the whole chunks in the limit, so the total passes the limit with or
        // without a remainder.
        for (int i = 0; i <= ReplyByteLimit / ReadChunk; ++i)
            flooded.add(QByteArray(ReadChunk, 'x'));
        QVERIFY(flooded.isExhausted());
        QVERIFY(!flooded.add(reply));
    }

    void measurementWaveCodes()
    {
        Identity id;
        id.deviceType = 1;
        id.wavelength = 1625;
        QCOMPARE(measurementWaveCode(id, 0), 0);
        id.wavelength = 1550;
        QCOMPARE(measurementWaveCode(id, 0), 1);
        id.deviceType = 2;
        id.waveCodes = {3, 7};
        // Type 2 takes the code from waveCodes by index; an index outside the list, 2 or -1 here,
        // gives 0.
        QCOMPARE(measurementWaveCode(id, 1), 7);
        QCOMPARE(measurementWaveCode(id, 2), 0);
        QCOMPARE(measurementWaveCode(id, -1), 0);
        // The wavelength and waveCodes stay set, so the zeros for types 3 and 4 show that neither
        // is used.
        id.deviceType = 3;
        QCOMPARE(measurementWaveCode(id, 0), 0);
        id.deviceType = 4;
        QCOMPARE(measurementWaveCode(id, 0), 0);
    }

    void hidReportLengths_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("numbered");
        const QByteArray vendor =
            QByteArray::fromHex("0600ff0901a101150026ff00750896400809018102954009019102c0");
        // The count 0x0840 is 2112 input bytes and 0x40 is 64 output bytes. Each length has one
        // more byte for the report number, even when reports are not numbered.
        QTest::newRow("the instrument's") << vendor << 2113 << 65 << false;
        // Inputs of 8 and 16 bytes give 16 + 1: the longest report counts, not the sum.
        QTest::newRow("numbered reports")
            << QByteArray::fromHex("8501750895088102850295108102850395049102") << 17 << 5 << true;
        // 32 bits with size 16 pushed over size 8, then 4 x 8 bits after the pop.
        QTest::newRow("push and pop")
            << QByteArray::fromHex("750895ffa4751095028102b495048102") << 9 << 0 << false;
        // Sixteen bytes end inside the report count item, before any input or output item.
        QTest::newRow("cut short") << vendor.left(16) << 0 << 0 << false;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << false;
        // Size and count are both 0xFFFFFFFF, whose product does not fit 32 bits; the length is
        // held at 2097152 + 1.
        QTest::newRow("huge counts are held")
            << QByteArray::fromHex("77ffffffff97ffffffff8102") << 2097153 << 0 << false;
        // The prefix fe starts a long item whose size byte 02 covers aa and bb; the two 8-bit
        // fields after it give 2 + 1.
        QTest::newRow("long item passed over")
            << QByteArray::fromHex("fe0200aabb750895028102") << 3 << 0 << false;
    }

    void hidReportLengths()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(bool, numbered);
        const HidReportLengths lengths = HidReportLengths::fromDescriptor(descriptor);
        QCOMPARE(lengths.input, input);
        QCOMPARE(lengths.output, output);
        QCOMPARE(lengths.numbered, numbered);
    }
};

QTEST_GUILESS_MAIN(TestUsbProtocol)
#include "tst_usbprotocol.moc"
