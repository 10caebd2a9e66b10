#include "document/TraceUnits.h"
#include "instrument/link/TermiosSerialLink.h"
#include "instrument/protocol/UsbProtocol.h"
#include "instrument/usb/TraceLibrary.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "support/TestTime.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <vector>

// The simulated USB instruments speak the measurement exchanges of their device types, byte for
// byte, through the program's own link; their data are the simulated fibre's.
namespace
{
const int Bound = TestTime::deadlineMs(3000); ///< ms: every answer comes well within this

QByteArray request(std::initializer_list<quint8> bytes, int size = 10)
{
    return UsbProtocol::request(bytes, size);
}

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

/// Reads from the link until `bytes` have come; what came.
QByteArray readBytes(SerialLink &link, int bytes)
{
    QByteArray got;
    const bool complete = QTest::qWaitFor(
        [&] {
            got += link.read(UsbProtocol::ReadChunk);
            return got.size() >= bytes;
        },
        Bound);
    Q_UNUSED(complete); // the caller compares what came
    return got;
}
} // namespace

class TestSimUsbInstruments : public QObject
{
    Q_OBJECT

private slots:
    void type1MeasurementExchange()
    {
        auto config = SimSerialInstrument::type1();
        config.pointsPerBlock = 2500;
        SimSerialInstrument sim(config);
        sim.fibre().endMetres = 5000; // within the 2500 raw values of 2.55 m: a dark tail
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        // The parameter register, one byte per field: range code 5, pulse code 3, phase 0,
        // channel 0, as a 50-byte request.
        link->write(request({0x13, 'I', 0, 0, 5, 3, 0, 0, 0, 0, 0, 2}, 50));
        QVERIFY(QTest::qWaitFor([&] { return sim.count("\x13I") == 1; }, Bound));
        QCOMPARE(sim.lastRegister(), (QList<int>{5, 3, 0, 0, 0}));
        link->write(request({0x13, '>'}));
        const QByteArray dimension = readBytes(*link, 10);
        QCOMPARE(dimension.left(3), QByteArray("\x13>\0", 3));
        QCOMPARE(u32(dimension, 3), 2500u);
        // Start: the acknowledgement, then a block: the wavelength and 2500 raw values.
        link->write(request({0x13, 'C', 0, 0}));
        const QByteArray started = readBytes(*link, 10 + 2 + 4 * 2500);
        QCOMPARE(started.left(3), QByteArray("\x13<\0", 3));
        QCOMPARE(started.size(), 10 + 2 + 4 * 2500);
        QCOMPARE(u16(started, 10), quint16(1310));
        // More passes, each asked for with 'D'; their sums give the fibre through the library.
        std::vector<uint64_t> sums(2500, 0);
        auto add = [&](const QByteArray &block) {
            for (int i = 0; i < 2500; ++i)
                sums[size_t(i)] += u32(block, 2 + 4 * i);
        };
        add(started.mid(10));
        for (int pass = 1; pass < 16; ++pass) {
            link->write(request({0x13, 'D'}, 16));
            const QByteArray block = readBytes(*link, 2 + 4 * 2500);
            QCOMPARE(block.size(), 2 + 4 * 2500);
            add(block);
        }
        link->write(request({0x13, 'A', 0, 0}));
        QCOMPARE(readBytes(*link, 10).left(4), QByteArray("\x13\x41\0\x02", 4));
        QVERIFY(!sim.isStreaming());

        TraceLibrary library;
        QVERIFY(library.entries().canProcess());
        std::vector<quint16> levels(2500);
        library.entries().logsx(sums.data(), levels.data(), 2500, 40, 0);
        // Beyond the launch's reflection and away from the events the levels are the fibre's.
        for (int i : {20, 300, 1000, 1500}) {
            const double truth = sim.fibre().trueLevel(i * SimFibre::metresPerPoint(1250000)); // 40 MHz
            QVERIFY2(std::abs(levels[size_t(i)] - truth) < 100,
                     qPrintable(QStringLiteral("%1: %2 for %3").arg(i).arg(levels[size_t(i)]).arg(truth)));
        }
    }

    void type1ChecksAndFaults()
    {
        auto config = SimSerialInstrument::type1();
        config.lightOnFibre = true;
        config.extended = true;
        config.answersOptions = false;
        config.pointsPerBlock = 2500;
        SimSerialInstrument sim(config);
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        link->write(request({0x13, 'Y'}));
        QCOMPARE(readBytes(*link, 10).left(4), QByteArray("\x13Y\0\x10", 4));
        // The register of an extended instrument: R0..R3 as bytes 3 to 6. Range code 1, pulse
        // code 2, fine phase 1 (bit 6 of R1), phase 3, channel 15.
        link->write(request({0x13, 'I', 0, 0x10, 0x42, 0x03, 0x2F}, 16));
        QVERIFY(QTest::qWaitFor([&] { return sim.count("\x13I") == 1; }, Bound));
        QCOMPARE(sim.lastRegister(), (QList<int>{1, 2, 3, 1, 15}));
        // A block three values too long; without the options there is no wavelength before it.
        sim.setBlockSizeError(3);
        link->write(request({0x13, 'C', 0, 'S'}));
        const QByteArray got = readBytes(*link, 10 + 4 * 2503);
        QCOMPARE(got.size(), 10 + 4 * 2503);
        link->write(request({0x13, 'W', 0}, 15));
        QCOMPARE(readBytes(*link, 10).left(4), QByteArray("\x13W\0\xAA", 4));
        link->write(request({0x13, 'M', 0, 0}, 4));
        QVERIFY(QTest::qWaitFor([&] { return sim.count("\x13M") == 1; }, Bound));
        QTest::qWait(50);
        QVERIFY(link->read(UsbProtocol::ReadChunk).isEmpty()); // the service command has no answer
    }

    void type2MeasurementExchange()
    {
        auto config = SimSerialInstrument::type2();
        config.pointsPerBlock = 2500;
        SimSerialInstrument sim(config);
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        link->write(request({'g'}));
        QCOMPARE(readBytes(*link, 10).left(3), QByteArray("g\0\x01", 3));
        link->write(QByteArray("f\0\x03\x00\x05\x03\x01", 7));
        const QByteArray parameters = readBytes(*link, 10);
        QCOMPARE(parameters.left(2), QByteArray("f\0", 2));
        QCOMPARE(u32(parameters, 2), 2500u);
        QVERIFY(QTest::qWaitFor([&] { return sim.count("f") == 1; }, Bound));
        QCOMPARE(sim.requests().last(), QByteArray("f\0\x03\x00\x05\x03\x01", 7));
        link->write(request({'j', 0, 1}, 3));
        QCOMPARE(readBytes(*link, 10).left(2), QByteArray("j\0", 2));
        // The quality test: an acknowledgement first, then the quality.
        link->write(request({'i'}));
        const QByteArray quality = readBytes(*link, 20);
        QCOMPARE(quality.left(2), QByteArray("i\x01", 2));
        QCOMPARE(quality.mid(10, 3), QByteArray("i\0\0", 3));
        // Start: packets 'd', a byte, the block number, levels.
        link->write(request({'d'}));
        QCOMPARE(readBytes(*link, 10).left(2), QByteArray("d\0", 2));
        // 2500 levels in packets of 1024, 1024 and 452, then the next block.
        const int full = 4 + 2 * 1024;
        const int blockBytes = 2 * full + 4 + 2 * 452;
        QByteArray stream;
        QVERIFY(QTest::qWaitFor(
            [&] {
                stream += link->read(UsbProtocol::ReadChunk);
                return stream.size() >= blockBytes + full;
            },
            Bound));
        for (int at : {0, full, 2 * full})
            QCOMPARE(QByteArray(1, stream[at]) + char(u16(stream, at + 2)), QByteArray("d\0", 2));
        QCOMPARE(stream[blockBytes], 'd');
        QCOMPARE(u16(stream, blockBytes + 2), quint16(1));
        // Range index 4 of the extended list at "0.2 m" of variant 1.
        const double truth =
            sim.fibre().trueLevel(100 * SimFibre::metresPerPoint(TraceUnits::dataSpacingFor(4, 1, true, 1)));
        QVERIFY(std::abs(u16(stream, 4 + 2 * 100) - truth) < 100);
        link->write(request({'e'}));
        QVERIFY(QTest::qWaitFor([&] { return !sim.isStreaming(); }, Bound));
    }

    void type3MeasurementExchange()
    {
        auto config = SimSerialInstrument::type3();
        config.pointsPerBlock = 2500;
        SimSerialInstrument sim(config);
        auto link = TermiosSerialLink::open(sim.node());
        QVERIFY(link);
        link->write(request({0x37, 0x01, 0, 1, 4, 3, 0}, 7));
        const QByteArray reply = readBytes(*link, 10);
        QCOMPARE(reply.left(2), QByteArray("\x37\x01", 2));
        QCOMPARE(u32(reply, 2), 2500u);
        // The first block comes unasked, the next on 0x37 0x05.
        const QByteArray first = readBytes(*link, 2 * 2500);
        QCOMPARE(first.size(), 2 * 2500);
        link->write(request({0x37, 0x05}, 16));
        QCOMPARE(readBytes(*link, 2 * 2500).size(), 2 * 2500);
        QCOMPARE(sim.blocksSent(), 2);
        link->write(request({0x37, 0x00}));
        QCOMPARE(readBytes(*link, 10).left(2), QByteArray("\x37\x00", 2));
        link->write(request({0x37, 0x02}, 2));
        QVERIFY(QTest::qWaitFor([&] { return sim.count(QByteArray("\x37\x02", 2)) == 1; }, Bound));
    }

    void type4MeasurementExchange()
    {
        SimHidInstrument sim;
        QByteArray start(65, '\0');
        start[1] = 1;
        start[2] = 0;
        start[4] = 3;
        start[5] = 2;
        QVERIFY(sim.write(start));
        // Four input reports make one block of 4096 levels, of which 4096 - c are points.
        QByteArray buffer(2108 + 3 * 2111, '\0');
        for (int packet = 0; packet < 4; ++packet) {
            QByteArray report;
            QCOMPARE(int(sim.read(report, Bound)), int(HidDevice::ReadResult::Report));
            QCOMPARE(report.size(), 2113);
            QCOMPARE(int(report[1]), packet);
            if (packet == 0) {
                QCOMPARE(int(quint8(report[4])), 4096 - 3918); // 10 km of 2.55 m
                buffer.replace(0, 2108, report.mid(5, 2108));
            } else {
                buffer.replace(2108 + (packet - 1) * 2111, 2111, report.mid(2, 2111));
            }
        }
        const QVector<quint16> block = sim.lastBlock();
        for (int i = 0; i < 4096; ++i)
            QCOMPARE(u16(buffer, 2 * i), block[i]);
        QByteArray stop(65, '\0');
        QVERIFY(sim.write(stop));
        QVERIFY(!sim.isStreaming());
        sim.unplug();
        QByteArray report;
        QCOMPARE(int(sim.read(report, 10)), int(HidDevice::ReadResult::Gone));
        QVERIFY(!sim.write(stop));
    }
};

QTEST_GUILESS_MAIN(TestSimUsbInstruments)
#include "tst_simusbinstruments.moc"
