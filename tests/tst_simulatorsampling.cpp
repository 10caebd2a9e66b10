/*
 * Sends simulated instruments their measurement commands over a serial link, a HID report or a UDP
 * socket, reads the point count from the reply, and multiplies it by the metres per point. The
 * product must match the range within 1 percent. Index limits and spacings come from the program's
 * own tables, while the lengths in metres are listed here, so a disagreement between simulator and
 * program shows up as a wrong length. The loops ask for one range and resolution at a time and
 * read its reply before the next request.
 */
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/link/TermiosSerialLink.h"
#include "instrument/protocol/UdpProtocol.h"
#include "instrument/protocol/UsbProtocol.h"
#include "instrument/usb/DevConPasses.h"
#include "platform/TraceMath.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimNetworkInstrument.h"
#include "sim/SimSerialInstrument.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// Every simulated instrument sends, for every range and resolution it offers, as many points as
// cover the range at the spacing the program gives that choice: points x spacing = range.
namespace
{
// Milliseconds allowed for one reply.
constexpr int Bound = 3000;
constexpr int GroupIndex = 146830; ///< a new measurement's

double metresPerPoint(int dataSpacing)
{
    // A failed conversion gives 0 m, which makes the covered length 0 and so fails the comparison
    // with the range.
    return TraceMath::pointsToKilometres(1.0, dataSpacing, GroupIndex).value_or(0) * 1000.0;
}

double rangeMetres(int deviceType, bool extended, int rangeIndex)
{
    // Without the short ranges the index starts two entries later: index 0 is 1200 m and index 7
    // is 160000 m. With them index 0 is 300 m and index 9 is 160000 m. Types 3 and 4 use the later
    // start even when extended is true.
    static const double metres[] = {300, 600, 1200, 2500, 5000, 10000, 20000, 40000, 80000, 160000};
    const bool shortRanges = extended && deviceType != 3 && deviceType != 4;
    return metres[rangeIndex + (shortRanges ? 0 : 2)];
}

QByteArray readBytes(SerialLink &link, int bytes)
{
    // A reply may arrive in pieces, so they are gathered until enough bytes are there. The result
    // is shorter than asked after a timeout and can be longer when more was waiting.
    QByteArray got;
    // The caller checks how much came.
    (void)QTest::qWaitFor(
        [&] {
            got += link.read(UsbProtocol::ReadChunk);
            return got.size() >= bytes;
        },
        Bound);
    return got;
}

QString covering(double points, double spacing, double range)
{
    return QStringLiteral("%1 points of %2 m for %3 m").arg(points).arg(spacing).arg(range);
}
} // namespace

// Each test builds its own simulator and opens its own link or socket, so a setting left by one
// test cannot affect another.
class TestSimulatorSampling : public QObject
{
    Q_OBJECT

private slots:
    void type1CoversEveryRange_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::newRow("eight ranges") << false;
        QTest::newRow("ten ranges, fine resolutions") << true;
    }

    // Raw values per pass by the range code, put together by the program's passes.
    void type1CoversEveryRange()
    {
        QFETCH(bool, extended);
        auto config = SimSerialInstrument::type1();
        config.extended = extended;
        SimSerialInstrument sim(config);
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        // The same flag sets the simulator's configuration, the resolution limits and the spacing;
        // the three must agree for the lengths to match.
        const int variant = extended ? 1 : 0;
        int pairs = 0;
        for (int range = 0; range <= myutils::lastRangeIndex(1, extended); ++range) {
            for (int res = myutils::firstResolutionIndex(1, extended, variant, range);
                 res <= myutils::lastResolutionIndex(1, extended, variant, range); ++res) {
                DevConPasses::Register reg;
                reg.rangeCode = DevConPasses::rangeCode(extended, range);
                reg.pulseCode = 2;
                // The register carries the range code, so it goes out before the request for the
                // count.
                link->write(DevConPasses::registerRequest(reg, extended, 50));
                link->write(UsbProtocol::request({0x13, '>'}, 10));
                const QByteArray reply = readBytes(*link, 10);
                // The explicit length keeps the zero byte, which a plain string literal would end
                // at. The count follows as four bytes, lowest first, from offset 3.
                QCOMPARE(reply.left(3), QByteArray("\x13>\0", 3));
                const qint64 k = qFromLittleEndian<quint32>(reply.constData() + 3);
                // The reply counts the values of one pass. The program's pass mode for this
                // resolution and range code turns them into the points of the complete set.
                const int mode = DevConPasses::passMode(extended, res, reg.rangeCode);
                qint64 points = DevConPasses::setPoints(mode, reg.rangeCode, k);
                // The two shortest ranges are a part of what the set covers: 1200 m divided by 4
                // gives 300 m, and divided by 2 gives 600 m.
                if (extended && range == 0)
                    points /= 4;
                else if (extended && range == 1)
                    points /= 2;
                const double spacing =
                    metresPerPoint(TraceUnits::dataSpacingFor(range, res, extended, variant));
                const double metres = rangeMetres(1, extended, range);
                QVERIFY2(std::abs(points * spacing - metres) <= 0.01 * metres,
                         qPrintable(covering(points, spacing, metres)));
                ++pairs;
            }
        }
        // Guards against loops that run too few times and so pass without checking much: 32 pairs
        // over eight ranges, 48 over ten.
        QCOMPARE(pairs, extended ? 48 : 32);
    }

    void type2CoversEveryRange()
    {
        const SimSerialInstrument::Config config = SimSerialInstrument::type2();
        // Taken from the simulator's description, so the loops below follow whatever ranges and
        // resolutions it announces.
        const bool extended = config.description.extendedRanges();
        const int variant = config.description.samplingVariant();
        SimSerialInstrument sim(config);
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        for (int range = 0; range <= myutils::lastRangeIndex(2, extended); ++range) {
            for (int res = myutils::firstResolutionIndex(2, extended, variant, range);
                 res <= myutils::lastResolutionIndex(2, extended, variant, range); ++res) {
                QByteArray command("f\0", 2);
                command += char(3);
                command += char(0);
                // The range is sent as its index plus one, so index 0 goes out as 1; the
                // resolution is sent as its plain index.
                command += char(range + 1);
                command += char(3);
                command += char(res);
                link->write(command);
                const QByteArray reply = readBytes(*link, 10);
                QCOMPARE(reply.left(2), QByteArray("f\0", 2));
                // Here the count starts at offset 2, right after the two echoed command bytes.
                const double points = qFromLittleEndian<quint32>(reply.constData() + 2);
                const double spacing =
                    metresPerPoint(TraceUnits::dataSpacingFor(range, res, extended, variant));
                const double metres = rangeMetres(2, extended, range);
                QVERIFY2(std::abs(points * spacing - metres) <= 0.01 * metres,
                         qPrintable(covering(points, spacing, metres)));
            }
        }
    }

    // Types 3 and 4 sample by the range alone.
    void types3And4CoverEveryRange_data()
    {
        QTest::addColumn<int>("range");
        for (int range = 0; range <= 7; ++range)
            QTest::newRow(qPrintable(QString::number(range))) << range;
    }

    void types3And4CoverEveryRange()
    {
        QFETCH(int, range);
        // One spacing and one length serve both halves of this test, the serial type 3 and the HID
        // instrument.
        const double spacing = metresPerPoint(TraceUnits::dataSpacingByRange(range));
        const double metres = rangeMetres(3, false, range);

        SimSerialInstrument sim(SimSerialInstrument::type3());
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        link->write(UsbProtocol::request({0x37, 0x01, 0, 0, quint8(range), 3, 0}, 7));
        const QByteArray reply = readBytes(*link, 10);
        QCOMPARE(reply.left(2), QByteArray("\x37\x01", 2));
        const double points = qFromLittleEndian<quint32>(reply.constData() + 2);
        QVERIFY2(std::abs(points * spacing - metres) <= 0.01 * metres,
                 qPrintable(covering(points, spacing, metres)));
        link->write(UsbProtocol::request({0x37, 0x00}, 10));

        // The HID block holds 3841 to 4096 points: the short ranges get more than they need.
        SimHidInstrument hid;
        // The report is built by hand: byte 4 carries the range index, and the bytes not set here
        // stay zero.
        QByteArray start(65, '\0');
        start[1] = 1;
        start[4] = char(range);
        start[5] = 3;
        QVERIFY(hid.write(start));
        QByteArray report;
        QCOMPARE(hid.read(report, Bound), HidDevice::ReadResult::Report);
        QCOMPARE(int(report[1]), 0);
        // Byte 4 of the reply says how many points the block falls short of 4096. It must be read
        // as unsigned: 200 gives 3896 points, but as a signed char it would be -56 and give 4152.
        const double hidPoints = 4096 - quint8(report[4]);
        QVERIFY2(hidPoints * spacing >= 0.99 * metres, qPrintable(covering(hidPoints, spacing, metres)));
        // At 3841 the byte is at its largest, 255, and the block cannot get shorter, so only the
        // lower limit applies. Above that the count is free to fit the range and is checked on
        // both sides.
        if (hidPoints > 3841)
            QVERIFY2(std::abs(hidPoints * spacing - metres) <= 0.01 * metres,
                     qPrintable(covering(hidPoints, spacing, metres)));
    }

    void networkCoversEveryRange()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        const UdpProtocol::DeviceDescription &d = sim.config().description;
        const bool extended = d.extendedRanges();
        const int variant = d.samplingVariant();
        QUdpSocket socket;
        // The socket needs a port of its own on the loopback address to receive the replies.
        QVERIFY(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
        int pairs = 0;
        for (int range = 0; range <= myutils::lastRangeIndex(5, extended); ++range) {
            for (int res = myutils::firstResolutionIndex(5, extended, variant, range);
                 res <= myutils::lastResolutionIndex(5, extended, variant, range); ++res) {
                UdpProtocol::ParameterCommand command;
                command.rangeIndex = quint8(range);
                command.pulseIndex = 3;
                command.resolutionIndex = quint8(res);
                // The running pair number is passed with each datagram, so no two requests carry
                // the same one.
                socket.writeDatagram(SimNetworkInstrument::datagram(UdpProtocol::CommandMessage,
                                                                    quint32(pairs), command.encode()),
                                     QHostAddress(sim.address()), sim.port());
                QVERIFY(QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, Bound));
                const UdpProtocol::Datagram reply =
                    UdpProtocol::decodeDatagram(socket.receiveDatagram().data());
                QCOMPARE(reply.payload.left(2), QByteArray("f\0", 2));
                const double points = qFromLittleEndian<quint32>(reply.payload.constData() + 2);
                const double spacing =
                    metresPerPoint(TraceUnits::dataSpacingFor(range, res, extended, variant));
                const double metres = rangeMetres(5, extended, range);
                QVERIFY2(std::abs(points * spacing - metres) <= 0.01 * metres,
                         qPrintable(covering(points, spacing, metres)));
                ++pairs;
            }
        }
        // A lower limit, so that the test cannot pass with empty or nearly empty loops.
        QVERIFY(pairs >= 30);
    }
};

QTEST_MAIN(TestSimulatorSampling)
#include "tst_simulatorsampling.moc"
