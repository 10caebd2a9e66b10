/*
 * Drives the network worker against simulated instruments on the loopback address and checks what
 * it reports, in what order, and which commands reach the instrument. The worker runs its loop on
 * a pool thread, while the simulators, relays and the report log live on the test's thread and act
 * only while that thread runs its event loop, so the tests wait by spinning the loop. A test
 * builds its simulator, starts the worker with timings that suit the case, connects, and then
 * compares the log's lists with the simulator's own counters and levels. The report counts add up
 * over a whole test, so a later wait has to ask for the total so far plus what is new. The loop
 * must be stopped before the log and the worker go away.
 */
#include "app/CrossThreadTypes.h"
#include "instrument/network/Ethernet.h"
#include "sim/SimDiscoveryHub.h"
#include "sim/SimNetworkInstrument.h"
#include "support/FastInstrumentTimings.h"
#include "support/TestTime.h"
#include "support/UdpRelay.h"

#include <QtTest>

#include <memory>

namespace
{
// The instrument's time constants shortened about thirtyfold; the proportions stay.
EthernetTimings fastTimings()
{
    // Keep-alives soon and often; the link is lost only after a silence that a loaded machine's
    // pauses never reach.
    return FastInstrumentTimings::ethernetMeasuring(300, 60, TestTime::deadlineMs(2500));
}

const int Bound = TestTime::deadlineMs(5000); ///< ms: every expected report comes well within this

// Records the worker's reports on the test's thread, in the order they arrive (queued).
class WorkerLog : public QObject
{
public:
    // The worker must exist before the log, and the log must be connected before the loop starts,
    // or an early report would be missed.
    explicit WorkerLog(Ethernet *worker)
    {
        // Giving this object as the context makes Qt queue a signal emitted on the worker's thread
        // to the thread of the log. The lambdas therefore run on the test's thread only, and the
        // lists need no lock.
        connect(worker, &Ethernet::Stopped, this, [this] { events << "Stopped"; });
        connect(worker, &Ethernet::DeviceDisconnected, this, [this] { events << "DeviceDisconnected"; });
        connect(worker, &Ethernet::UnableToConnect, this, [this] { events << "UnableToConnect"; });
        connect(worker, &Ethernet::FiberIsActive, this, [this] { events << "FiberIsActive"; });
        connect(worker, &Ethernet::FiberQualitySignal, this, [this](int q) {
            events << "FiberQuality";
            quality = q;
        });
        // The address and port are kept as reported, so that a test can hand them straight to
        // RequestTakeOver.
        connect(worker, &Ethernet::ReconnectRequest, this, [this](QString text, QString ip, ushort port) {
            events << "ReconnectRequest";
            busyText = text;
            busyAddress = ip;
            busyPort = port;
        });
        // Each row keeps the order of the signal's arguments: address with port, index,
        // wavelengths, serial number, name, model. Tests compare whole rows, so a change of this
        // order breaks them.
        connect(
            worker, &Ethernet::DeviceDetected, this,
            [this](QString ipport, int index, QString waves, QString serial, QString name, QString model) {
                events << "DeviceDetected";
                detected << QStringList{ipport, QString::number(index), waves, serial, name, model};
            });
        connect(worker, &Ethernet::DeviceConnected, this,
                [this](bool ext, uchar variant, short nw, ushort nwl, QList<short> waves,
                       QList<unsigned char> codes, QString serial, QString name, QString model) {
                    // Overwritten by every DeviceConnected, so it describes the latest one. Of the
                    // two lists only the sizes are kept, and the serial number sits at index 6,
                    // where the test of the information request reads it.
                    events << "DeviceConnected";
                    identity = QStringList{QString::number(ext),
                                           QString::number(variant),
                                           QString::number(nw),
                                           QString::number(nwl),
                                           QString::number(waves.size()),
                                           QString::number(codes.size()),
                                           serial,
                                           name,
                                           model};
                });
        // One entry goes into each of the seven lists per block, so the same index in all of them
        // belongs to the same block.
        connect(worker, &Ethernet::ChangeProgress, this, [this](MeasuredBlock block) {
            events << "ChangeProgress";
            blocks << block.levels;
            pointCounts << block.points;
            minima << block.smallest;
            maxima << block.largest;
            params << block.parameters;
            times << block.seconds;
            percents << block.percent;
        });
        connect(worker, &Ethernet::MeasurementProblem, this, [this](QString reason) {
            events << "MeasurementProblem";
            problems << reason;
        });
    }

    // Counts since the log was made; nothing resets it between two measurements of one test.
    int count(const QString &name) const { return events.count(name); }
    // Waits until the report has come n times in total, not n more times. A report that came
    // before the call counts too, so the wait may end at once. To wait for one more, pass the
    // current count plus one, as stopAtAnyMoment does.
    bool waitFor(const QString &name, int n = 1, int ms = Bound)
    {
        return QTest::qWaitFor([&] { return count(name) >= n; }, TestTime::deadlineMs(ms));
    }

    // One name per report from all the signals together; this is the only list that shows the
    // order between different kinds of report.
    QStringList events;
    QList<QStringList> detected;
    QStringList identity;
    QString busyText;
    QString busyAddress;
    ushort busyPort = 0;
    // Starts at -2 because the quality test expects 5, 0 and also -1; a report that never came
    // cannot be mistaken for one of them.
    int quality = -2;
    QList<QVector<quint16>> blocks;
    QList<int> pointCounts;
    QList<ushort> minima;
    QList<ushort> maxima;
    QList<MeasurementParameters> params;
    QList<int> times;
    QList<int> percents;
    QStringList problems;
};

// Sets only the indices a measurement needs and leaves the rest at the defaults, so the
// measurement runs until it is stopped. Tests that need a timed one set averagingIndex to 1. The
// default wavelength index 1 is the second wavelength of the instrument, not the first.
MeasurementParameters liveParameters(quint8 wavelengthIndex = 1)
{
    MeasurementParameters mp;
    mp.wavelengthIndex = wavelengthIndex;
    mp.rangeIndex = 4;
    mp.pulseIndex = 2;
    mp.resolutionIndex = 1;
    return mp;
}

/// The link outlives a 1 s outage, as the instrument's own 20 s do; the worker asks again for
/// what it lacks within a few hundred ms; a second of averaging lasts 200 ms.
EthernetTimings outageTimings()
{
    // Against a cut of 1000 ms, the 300 ms block limit runs out about three times while the 5000
    // ms silence limit stays out of reach. The worker thus has to recover by asking again and has
    // no ground to end the measurement.
    EthernetTimings t = FastInstrumentTimings::ethernetMeasuring(2000, 200, 5000);
    t.blockTimeoutMs = 300;
    t.dataSilenceMs = 5000;
    // Makes the timed measurement of 15 s last 15 * 200 = 3000 ms, long enough for the outage to
    // fall inside it.
    t.averagingSecondMs = 200;
    return t;
}

/// The worker's own pace rules: a late block is asked for after 1 s at the least; the link and
/// the measurement outlive the 2.5 s between an averaging instrument's blocks.
EthernetTimings pacedTimings()
{
    // The block limit of 1000 ms is shorter than the 2500 ms interval of the slowest simulated
    // instrument. A worker that went by this limit alone, and not by the pace of the blocks, would
    // ask too early and be caught.
    EthernetTimings t = FastInstrumentTimings::ethernetMeasuring(300, 60, TestTime::deadlineMs(8000));
    t.blockTimeoutMs = 1000;
    // Takes the first block's limit from default timings, so that this one field is not shortened
    // with the others.
    t.firstBlockTimeoutMs = EthernetTimings().firstBlockTimeoutMs;
    t.dataSilenceMs = TestTime::deadlineMs(10000);
    return t;
}

/// A data packet of a block, as the instrument sends it (message 100 with its block id given).
bool isDataPacket(const QByteArray &datagram)
{
    // The size is tested first, so the second byte is read only from a datagram longer than a
    // header. That byte holds the message number shifted left by one, with the flag for a given id
    // in bit 0: 100 gives 200 + 1 = 201. Replies, keep-alives and messages without content do not
    // match, so a relay using this as its filter lets them through.
    return datagram.size() > UdpProtocol::HeaderSize &&
           quint8(datagram[1]) == ((UdpProtocol::CommandMessage << 1) | 1);
}

// Sends junk datagrams to a port as fast as the test's event loop allows.
class Flood : public QObject
{
public:
    // Starts sending as soon as it is made, so the port must already be the worker's bound one.
    // Ids run from 0 to 6 and packet numbers from 0 to 4, which lets some of the junk pose as
    // packets of blocks the worker is collecting; only the sender tells them apart.
    explicit Flood(quint16 port)
    {
        // Port 0 lets the system pick a free one, which differs from the instrument's. A
        // constructor has no result to report a failure with, so the run is aborted.
        if (!m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
            qFatal("cannot bind the flood's socket");
        connect(&m_timer, &QTimer::timeout, this, [this, port] {
            for (int i = 0; i < 5; ++i, ++sent) {
                const QByteArray junk(1012, char(sent));
                m_socket.writeDatagram(SimNetworkInstrument::datagram(UdpProtocol::CommandMessage,
                                                                      quint32(sent % 7), junk,
                                                                      quint16(sent % 5), true),
                                       QHostAddress::LocalHost, port);
            }
        });
        // Five datagrams per shot at 1 ms make up to 5000 a second; a busy event loop sends fewer.
        m_timer.start(1);
    }
    int sent = 0;

private:
    QUdpSocket m_socket;
    QTimer m_timer;
};
} // namespace

class TestEthernet : public QObject
{
    Q_OBJECT

private:
    // Made in the order hub, worker, log: the worker is given the hub's address, and the log
    // connects to the worker's signals.
    std::unique_ptr<SimDiscoveryHub> hub;
    std::unique_ptr<Ethernet> worker;
    std::unique_ptr<WorkerLog> log;

    // Sets the discovery target and connects the log before the loop starts, so that no discovery
    // goes elsewhere and no report is missed. The port turns non-zero once the worker has bound
    // its socket on its own thread; tests read it straight afterwards as a target for foreign
    // datagrams, hence the wait.
    void startWorker(EthernetTimings timings = fastTimings())
    {
        worker = std::make_unique<Ethernet>(timings);
        worker->setDiscoveryTarget(hub->address(), hub->port());
        log = std::make_unique<WorkerLog>(worker.get());
        worker->startOnPool();
        QVERIFY(QTest::qWaitFor([&] { return worker->localPort() != 0; }, Bound));
    }

    /// Connects to the instrument by address; true once DeviceConnected has come.
    bool connectTo(SimNetworkInstrument &sim)
    {
        // The request only reaches the worker's thread; the answer comes from the simulator while
        // waitFor spins the loop. As the count is cumulative, the result means something for the
        // first connection of a test only.
        worker->RequestConnectAddress(sim.address(), sim.port());
        return log->waitFor("DeviceConnected");
    }

    // A final report can arrive before the worker is back in its idle state, so tests wait for
    // this before they look for surplus reports or check that nothing more happened.
    bool waitIdle()
    {
        return QTest::qWaitFor([&] { return worker->state() == Ethernet::Idle; }, Bound);
    }

private slots:
    void initTestCase()
    {
        // Queued signals carry copies of their arguments, and Qt can copy only types it knows by
        // then, so this comes before any worker exists.
        CrossThreadTypes::registerAll();
        // Whatever a test forgets, discovery never leaves the machine.
        qputenv(UdpProtocol::DiscoveryTargetVariable, "127.0.0.1:9");
    }

    // Qt Test calls this for every data row as well as every plain test, so instruments added to
    // the hub in one row are gone in the next.
    void init() { hub = std::make_unique<SimDiscoveryHub>(); }

    // Also runs after a test that failed half way, and after the one that releases the worker
    // itself, so the worker may be null. The simulators are locals of the test and already
    // destroyed here; the stop must finish without an answer from them.
    void cleanup()
    {
        if (worker) {
            worker->StopThread();
            QVERIFY(!worker->isLoopRunning());
        }
        // By now the loop has ended, so no new report can be emitted while these go.
        log.reset();
        worker.reset();
        hub.reset();
    }

    void discoveryListsEveryInstrumentAndConnectsByIndex()
    {
        SimNetworkInstrument first(SimNetworkInstrument::defaultConfig());
        auto config = SimNetworkInstrument::defaultConfig();
        // A serial number and wavelength list of its own let the reports show which of the two
        // instruments was meant.
        config.description.serialNumber = 77;
        config.description.wavelengths = {1310, 1550, 1625};
        config.description.waveCodes = {1, 2, 3};
        SimNetworkInstrument second(config);
        // The order of adding is the order the test expects in the list: the first gets index 0,
        // the second index 1.
        hub->add(&first);
        hub->add(&second);
        startWorker();

        worker->RequestDiscovery();
        QVERIFY(log->waitFor("DeviceDetected", 2));
        const QString firstText = QStringLiteral("127.0.0.1:%1").arg(first.port());
        const QString secondText = QStringLiteral("127.0.0.1:%1").arg(second.port());
        QCOMPARE(log->detected[0], (QStringList{firstText, "0", "1310/1550", "4021", "Sim-OTDR", "Tx1"}));
        QCOMPARE(log->detected[1], (QStringList{secondText, "1", "1310/1550/1625", "77", "Sim-OTDR", "Tx1"}));
        QVERIFY(waitIdle());

        worker->RequestConnect(1);
        QVERIFY(log->waitFor("DeviceConnected"));
        // The instrument that was chosen must have the worker's port as its controller, and the
        // other must have none; the report alone would not prove that the request went to the
        // right one.
        QCOMPARE(second.controllerPort, worker->localPort());
        QVERIFY(first.controller.isNull());
        // extended, variant 2 (hardware 160, flag 1), 1310 nm, three wavelengths and codes.
        QCOMPARE(log->identity, (QStringList{"1", "2", "1310", "3", "3", "3", "77", "Sim-OTDR", "Tx1"}));
        QCOMPARE(log->count("DeviceDetected"), 2); // chosen from the list: not announced again

        // A new discovery does not list the instrument this program controls.
        worker->RequestDiscovery();
        // Two entries came from the first discovery, so the third is the first of the second.
        // Waiting for idle afterwards lets that discovery end, so that a surplus fourth entry
        // would show.
        QVERIFY(log->waitFor("DeviceDetected", 3));
        QVERIFY(waitIdle());
        QCOMPARE(log->count("DeviceDetected"), 3);
        QCOMPARE(log->detected[2].mid(0, 2), (QStringList{firstText, "0"}));
        // The list was replaced, not extended. Index 0 is now its only entry, and the old index 1
        // no longer stands for anything.
        QCOMPARE(worker->foundDevices().size(), 1);

        // An index outside the list cannot connect.
        worker->RequestConnect(5);
        QVERIFY(log->waitFor("UnableToConnect"));
    }

    void typedAddressConnectsAndIsAnnounced()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        startWorker();
        QVERIFY(connectTo(sim));
        QVERIFY(log->waitFor("DeviceDetected"));
        // An instrument reached by address is announced after the connection, with index -1
        // because it has no place in the discovery list.
        QCOMPARE(log->events.mid(0, 2), (QStringList{"DeviceConnected", "DeviceDetected"}));
        QCOMPARE(log->detected[0], (QStringList{QStringLiteral("127.0.0.1:%1").arg(sim.port()), "-1",
                                                "1310/1550", "4021", "Sim-OTDR", "Tx1"}));
        QVERIFY(worker->isConnected());

        // The information request reads the description again.
        sim.config().description.serialNumber = 99;
        // The serial number is changed while the link is up. A second DeviceConnected carrying 99
        // shows that the worker asked the instrument again and did not repeat what it had stored.
        worker->RequestInformation();
        QVERIFY(log->waitFor("DeviceConnected", 2));
        QCOMPARE(log->identity.at(6), QStringLiteral("99"));

        worker->RequestDisconnect();
        QVERIFY(log->waitFor("DeviceDisconnected"));
        QCOMPARE(sim.disconnectsReceived, 1);
        QVERIFY(!worker->isConnected());
    }

    // The numbers only choose the set-up in the test: 0 makes the instrument answer with a
    // refusing status, 1 makes it mute, 3 aims at a port beside its own.
    void connectFailures_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("refused") << 0;
        QTest::newRow("no answer") << 1;
        QTest::newRow("nobody at the address") << 3;
    }

    void connectFailures()
    {
        QFETCH(int, failure);
        auto config = SimNetworkInstrument::defaultConfig();
        config.connectStatus = failure == 0 ? 1 : 0;
        SimNetworkInstrument sim(config);
        sim.setMuted(failure == 1);
        startWorker();
        // Port 65535 has no successor: 65536 cut to 16 bits would be 0, which is no port to send
        // to, so 1 is used there.
        const quint16 port = failure == 3 ? quint16(sim.port() == 65535 ? 1 : sim.port() + 1) : sim.port();
        worker->RequestConnectAddress(sim.address(), port);
        QVERIFY(log->waitFor("UnableToConnect"));
        QCOMPARE(log->count("DeviceConnected"), 0);
        QVERIFY(!worker->isConnected());
    }

    // A level takes two bytes, so the smallest datagram of use is 14 bytes, the header and one
    // level. At 1025 the part after the header is odd and a level would be split between packets.
    // The two sizes above the buffer are even, so only their length can be the reason for the
    // refusal.
    void datagramSizeIsCheckedAtConnect_data()
    {
        QTest::addColumn<int>("largestDatagram");
        QTest::addColumn<bool>("receivable");
        QTest::newRow("no room for a level") << 13 << false;
        QTest::newRow("one level") << 14 << true;
        QTest::newRow("odd: levels would straddle packets") << 1025 << false;
        QTest::newRow("the receive buffer exactly") << UdpProtocol::ReceiveBufferSize << true;
        QTest::newRow("just above the receive buffer") << UdpProtocol::ReceiveBufferSize + 2 << false;
        QTest::newRow("the largest a UDP datagram holds") << 65534 << false;
    }

    // An instrument whose packets the worker could not take whole is refused (and released) at
    // connect time; one at the limits connects and its blocks arrive whole.
    void datagramSizeIsCheckedAtConnect()
    {
        QFETCH(int, largestDatagram);
        QFETCH(bool, receivable);
        auto config = SimNetworkInstrument::defaultConfig();
        config.largestDatagram = quint16(largestDatagram);
        config.pointsPerBlock = largestDatagram == 14 ? 40 : 20000; // 40 packets, or 2 of up to 32756 bytes
        SimNetworkInstrument sim(config);
        startWorker();
        // The log does not record this signal. The spy is set up before the request so that the
        // refusal cannot come first.
        QSignalSpy refused(worker.get(), &Ethernet::DatagramSizeRefused);
        worker->RequestConnectAddress(sim.address(), sim.port());
        if (!receivable) {
            // The message must be announced before it is printed, and the test fails if it does
            // not come. It cannot have come yet: the worker learns the size from the instrument's
            // answer, and that needs the event loop which the next wait runs.
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("datagrams of %1 bytes.*not connected").arg(largestDatagram)));
            QVERIFY(log->waitFor("UnableToConnect"));
            QCOMPARE(log->count("DeviceConnected"), 0);
            QVERIFY(!worker->isConnected());
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.at(0).at(0).toInt(), largestDatagram);
            // The release is a datagram of its own and may reach the simulator after the report
            // has reached the log.
            QVERIFY(QTest::qWaitFor([&] { return sim.disconnectsReceived == 1; }, Bound));
            QVERIFY(sim.controller.isNull());
            return;
        }
        QVERIFY(log->waitFor("DeviceConnected"));
        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 2));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        // With 14 bytes a block of 40 levels takes 40 packets; with the full buffer 20000 levels
        // take 2. Comparing every level shows that both were put together in the right order.
        QCOMPARE(log->blocks[0], sim.blockLevels(0));
        QCOMPARE(log->blocks[1], sim.blockLevels(1));
        QCOMPARE(refused.count(), 0);
    }

    void busyInstrumentIsTakenOver()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.controlledElsewhere = true;
        SimNetworkInstrument sim(config);
        startWorker();

        worker->RequestConnectAddress(sim.address(), sim.port());
        QVERIFY(log->waitFor("ReconnectRequest"));
        QCOMPARE(log->busyText,
                 QStringLiteral("Прибор управляется с ПК ip:192.168.1.20 порт:%1").arg(sim.port()));
        // The report names the PC that holds the instrument in its text only; the address and port
        // beside it are the instrument's own, so they can be used for the take-over.
        QCOMPARE(log->busyAddress, sim.address());
        QCOMPARE(log->busyPort, sim.port());
        QVERIFY(waitIdle());
        QCOMPARE(log->count("DeviceConnected"), 0);

        worker->RequestTakeOver(log->busyAddress, log->busyPort);
        QVERIFY(log->waitFor("DeviceConnected"));
        QCOMPARE(sim.takeOversReceived, 1);
        QCOMPARE(sim.controllerPort, worker->localPort());
    }

    void takeOverRefused()
    {
        // The instrument is held by another PC and does not let go, so the take-over must end as a
        // failed connection and not as a further question.
        auto config = SimNetworkInstrument::defaultConfig();
        config.controlledElsewhere = true;
        config.releaseOnTakeOver = false;
        SimNetworkInstrument sim(config);
        startWorker();
        worker->RequestTakeOver(sim.address(), sim.port());
        QVERIFY(log->waitFor("UnableToConnect"));
        QCOMPARE(log->count("DeviceConnected"), 0);
    }

    void repliesFromAnotherSenderAreIgnored_data()
    {
        QTest::addColumn<QString>("rogueAddress");
        QTest::newRow("same address, other port") << "127.0.0.1";
        QTest::newRow("other address") << "127.0.0.2";
    }

    void repliesFromAnotherSenderAreIgnored()
    {
        QFETCH(QString, rogueAddress);
        QUdpSocket rogue;
        if (!rogue.bind(QHostAddress(rogueAddress), 0))
            QSKIP("cannot bind the second loopback address here");
        auto config = SimNetworkInstrument::defaultConfig();
        config.connectStatus = 1; // the real instrument refuses, a little late
        // The delay leaves a gap for the forgeries: 30 ms of waiting and three sendings 10 ms
        // apart take about 60 ms, well before the real answer at 150 ms.
        config.connectReplyDelayMs = 150;
        SimNetworkInstrument sim(config);
        startWorker();

        worker->RequestConnectAddress(sim.address(), sim.port());
        // A forged reply counts as a trial only while the worker is waiting for a reply, hence the
        // wait for this state.
        QVERIFY(QTest::qWaitFor([&] { return worker->state() == Ethernet::Connecting; }, Bound));
        QTest::qWait(30);
        // A forged acceptance, and a forged record, from a sender the worker does not talk to.
        QByteArray accept("\0\0\0\4", 4);
        for (int i = 0; i < 3; ++i) {
            rogue.writeDatagram(SimNetworkInstrument::datagram(UdpProtocol::ConnectMessage, 1, accept),
                                QHostAddress::LocalHost, worker->localPort());
            QTest::qWait(10);
        }
        // The only genuine answer is a refusal. Had the worker taken a forged one, a
        // DeviceConnected would have come instead.
        QVERIFY(log->waitFor("UnableToConnect"));
        QCOMPARE(log->count("DeviceConnected"), 0);
    }

    void measurementAsksAgainForLostPackets()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.pointsPerBlock = 2500; // 5 packets of 1012 bytes, the last of 952
        config.dropOnFirstSending = {1, 3};
        // Starting at 0 makes the ids of the first three blocks 0, 1 and 2, the very ones the
        // stranger below uses.
        config.firstBlockId = 0;
        SimNetworkInstrument sim(config);
        startWorker();
        QVERIFY(connectTo(sim));

        // A stranger keeps sending packets of the same blocks with wrong levels.
        QUdpSocket rogue;
        QVERIFY(rogue.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QTimer forger;
        int forged = 0;
        // The junk has the length of a full packet's content and cycles through three ids and five
        // packet numbers. A worker that accepted it would show levels of 0x7f7f in these blocks.
        connect(&forger, &QTimer::timeout, this, [&] {
            const QByteArray junk(1012, '\x7f');
            rogue.writeDatagram(SimNetworkInstrument::datagram(UdpProtocol::CommandMessage,
                                                               quint32(forged % 3), junk, quint16(forged % 5),
                                                               true),
                                QHostAddress::LocalHost, worker->localPort());
            ++forged;
        });
        forger.start(3);

        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 3));
        forger.stop();
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(waitIdle());
        // Time for reports still under way: a second Stopped, or a block shown after the end,
        // would turn up here.
        QTest::qWait(100);
        QCOMPARE(log->count("Stopped"), 1);
        QCOMPARE(log->events.last(), QStringLiteral("Stopped"));

        // The parameters went out with the code of the chosen wavelength, range and pulse plus one.
        QVERIFY(!sim.parameterCommands.isEmpty());
        // The instrument is told the wavelength's code, not its index: index 1 stands for code 7
        // in the default set-up.
        QCOMPARE(int(sim.parameterCommands[0].waveCode), 7);
        QCOMPARE(int(sim.parameterCommands[0].rangeIndex), 4);
        QCOMPARE(int(sim.parameterCommands[0].pulseIndex), 2);
        QVERIFY(sim.commandLetters.endsWith('e'));

        // Packets 1 and 3 were asked for again (bits 1 and 3) and every block arrived whole.
        QVERIFY(sim.bitmapsReceived.contains(QByteArray(1, '\x0a')));
        // Two packets lost from each of three blocks make 6 that must be sent again; more is
        // allowed, since a request may be repeated.
        QVERIFY(sim.packetsResent >= 6);
        // The levels of block b run from 1000 + b to 3499 + b, so block 1 spans 1001 to 3500. A
        // packet put into the wrong block changes the levels and shows up in the comparison.
        for (int b = 0; b < 3; ++b) {
            QCOMPARE(log->pointCounts[b], 2500);
            QCOMPARE(log->blocks[b], sim.blockLevels(b));
            QCOMPARE(int(log->minima[b]), 1000 + b);
            QCOMPARE(int(log->maxima[b]), 1000 + 2499 + b);
            QCOMPARE(int(log->params[b].wavelengthIndex), 1);
        }
        QVERIFY(forged > 0);
    }

    void stopAtAnyMoment_data()
    {
        QTest::addColumn<int>("moment");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("before the worker takes the request") << 0 << QStringList();
        QTest::newRow("while waiting for the parameters") << 1 << QStringList();
        QTest::newRow("while blocks arrive") << 2 << QStringList();
        QTest::newRow("the instrument never confirms the stop")
            << 3 << QStringList{"The instrument did not confirm the end of the measurement."};
        QTest::newRow("the instrument never answers the parameters")
            << 4 << QStringList{"The instrument did not send its measurement parameters."};
    }

    // The stop comes at a different stage in each row, or not at all in the last. Whatever the
    // stage, exactly one Stopped must follow, any problem must be told right before it, and the
    // worker must be able to measure again.
    void stopAtAnyMoment()
    {
        QFETCH(int, moment);
        QFETCH(QStringList, told);
        auto config = SimNetworkInstrument::defaultConfig();
        // Holding back the parameters' answer for 400 ms gives row 1 the time to stop while the
        // worker still waits for it.
        config.parameterReplyDelayMs = moment == 1 ? 400 : 0;
        config.answerStop = moment != 3;
        SimNetworkInstrument sim(config);
        startWorker();
        QVERIFY(connectTo(sim));
        // Set after the connection, and far longer than the test waits, so in effect no answer
        // comes.
        if (moment == 4)
            sim.config().parameterReplyDelayMs = 100000;

        QElapsedTimer clock;
        clock.start();
        worker->StartMeasurementP(liveParameters());
        if (moment == 1)
            QVERIFY(QTest::qWaitFor([&] { return !sim.parameterCommands.isEmpty(); }, Bound));
        if (moment >= 2 && moment <= 3)
            QVERIFY(log->waitFor("ChangeProgress"));
        // The last row sends no stop: the worker has to give up on the missing parameters by
        // itself.
        if (moment != 4)
            worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(clock.elapsed() < Bound);
        QVERIFY(waitIdle());
        QTest::qWait(100);
        QCOMPARE(log->count("Stopped"), 1);
        QCOMPARE(log->problems, told);
        if (!told.isEmpty()) // told before the end, so that the end finds it
            QCOMPARE(log->events.mid(log->events.size() - 2), (QStringList{"MeasurementProblem", "Stopped"}));
        // The letter d starts the measurement. In the first two rows the stop comes before that
        // point, so the instrument must not have been started.
        if (moment <= 1)
            QVERIFY(!sim.commandLetters.contains('d')); // never started

        // The worker is ready for the next measurement.
        sim.config().parameterReplyDelayMs = 0;
        sim.config().answerStop = true;
        worker->StartMeasurementP(liveParameters());
        // Blocks of the first measurement are still in the count, so the wait is for one beyond
        // those.
        QVERIFY(log->waitFor("ChangeProgress", log->count("ChangeProgress") + 1));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped", 2));
        QCOMPARE(log->problems, told); // a new measurement, a clean slate
    }

    void outageOfOneSecond_data()
    {
        QTest::addColumn<int>("averagingIndex");
        QTest::addColumn<bool>("flood");
        QTest::newRow("live") << 0 << false;
        QTest::newRow("timed: 15 s of 200 ms") << 1 << false;
        QTest::newRow("live, foreign datagrams flood the port") << 0 << true;
        QTest::newRow("timed, foreign datagrams flood the port") << 1 << true;
    }

    // Behind a relay that drops everything the instrument sends for 1 s, blocks whose packets
    // were all lost included: the worker asks again for what it lacks and the measurement goes
    // on where it was; a timed one ends on time.
    void outageOfOneSecond()
    {
        QFETCH(int, averagingIndex);
        QFETCH(bool, flood);
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        // The worker talks to the relay as if it were the instrument, which lets the test drop
        // packets without changing the simulator.
        UdpRelay relay(QHostAddress(sim.address()), sim.port());
        const EthernetTimings timings = outageTimings();
        startWorker(timings);
        worker->RequestConnectAddress(relay.address(), relay.port());
        QVERIFY(log->waitFor("DeviceConnected"));
        std::unique_ptr<Flood> strangers;
        // The strangers send straight to the worker's own port and so go round the relay; the cut
        // does not silence them.
        if (flood)
            strangers = std::make_unique<Flood>(worker->localPort());

        MeasurementParameters mp = liveParameters();
        mp.averagingIndex = quint8(averagingIndex);
        QElapsedTimer clock;
        clock.start();
        worker->StartMeasurementP(mp);
        QVERIFY(log->waitFor("ChangeProgress", 3, TestTime::deadlineMs(Bound)));
        relay.cutFromInstrument(1000);
        // Waits until the cut has really swallowed something; otherwise the outage could pass
        // without touching a packet.
        QVERIFY(
            QTest::qWaitFor([&] { return relay.droppedFromInstrument > 0; }, TestTime::deadlineMs(Bound)));
        const int before = log->count("ChangeProgress");
        QTest::qWait(1000); // the outage
        // Three blocks beyond those before the outage, since one or two might have been on their
        // way already.
        QVERIFY2(log->waitFor("ChangeProgress", before + 3, TestTime::deadlineMs(Bound)),
                 qPrintable(QStringLiteral("%1 blocks before the outage, %2 since")
                                .arg(before)
                                .arg(log->count("ChangeProgress") - before)));

        const int totalMs = 15 * timings.averagingSecondMs;
        if (averagingIndex == 0) {
            worker->StopMeasurement();
            QVERIFY(log->waitFor("Stopped"));
        } else {
            QVERIFY(log->waitFor("Stopped", 1, TestTime::deadlineMs(totalMs + Bound)));
            const qint64 took = clock.elapsed();
            // The clock was started before the request, so the lower bound shows that the
            // measurement did not end early. The upper one shows that the outage did not prolong
            // it: with 3000 ms in all, the end may come late by the allowance only.
            QVERIFY2(took >= totalMs && took < totalMs + TestTime::deadlineMs(2000),
                     qPrintable(QString::number(took)));
            QCOMPARE(log->percents.last(), 100);
            // The blocks count the measurement's own seconds, here 200 ms each, so 15 is reached
            // after about 3 s of real time.
            QVERIFY(log->times.last() >= 15);
        }
        QVERIFY(waitIdle());
        QCOMPARE(log->count("Stopped"), 1);
        QCOMPARE(log->problems, QStringList());
        QVERIFY(worker->isConnected());
        // Block by block, nothing lost, nothing mixed: the n-th block shown is the instrument's n-th.
        QVERIFY(!log->blocks.isEmpty());
        // The index in the log equals the block's number only if no block was skipped or shown
        // twice, so this one comparison covers loss, repetition and mixing.
        for (int b = 0; b < log->blocks.size(); ++b)
            QVERIFY2(log->blocks[b] == sim.blockLevels(b), qPrintable(QString::number(b)));
        if (flood)
            QVERIFY(strangers->sent > 0);
    }

    void blocksAtTheInstrumentsPaceAreNotAskedFor_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("a block a second") << 1000;
        QTest::newRow("a block in 2.5 s") << 2500;
    }

    // An averaging instrument sends a block every second or more. Between blocks that come at its
    // pace the worker sends nothing but each block's acknowledgement (all clear, the block's id
    // plus one): a request for a block the instrument has not sent yet is no message it knows.
    void blocksAtTheInstrumentsPaceAreNotAskedFor()
    {
        QFETCH(int, intervalMs);
        auto config = SimNetworkInstrument::defaultConfig();
        config.blockIntervalMs = intervalMs;
        SimNetworkInstrument sim(config);
        UdpRelay relay(QHostAddress(sim.address()), sim.port());
        startWorker(pacedTimings());
        worker->RequestConnectAddress(relay.address(), relay.port());
        QVERIFY(log->waitFor("DeviceConnected"));

        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 3, TestTime::deadlineMs(3 * intervalMs + Bound)));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(waitIdle());
        QCOMPARE(log->problems, QStringList());
        // Each message of the worker about a block leaves a bitmap in the simulator. Equal counts
        // mean that there was one per block and no extra request.
        QCOMPARE(sim.bitmapsReceived.size(), sim.blocksAcknowledged);
        // A set bit asks for a packet again, so each bitmap must be all zero; its length follows
        // the number of packets and is taken from the bitmap itself.
        for (const QByteArray &bitmap : qAsConst(sim.bitmapsReceived))
            QCOMPARE(bitmap, QByteArray(bitmap.size(), '\0'));
    }

    // The acknowledgement of a block is lost on its way: the instrument waits for it. The worker
    // sends it again once the next block is overdue against the instrument's pace, not sooner,
    // and the measurement goes on.
    void lostAcknowledgementIsSentAgainWhenTheBlockIsOverdue()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.blockIntervalMs = 1000;
        SimNetworkInstrument sim(config);
        UdpRelay relay(QHostAddress(sim.address()), sim.port());
        QElapsedTimer sinceLost;
        bool lost = false;
        // Returning true drops the datagram. Only the first match is dropped, so the repeated
        // acknowledgement gets through. The second block has the first id plus one and its
        // acknowledgement one more, which gives the plus two.
        relay.setWorkerDropFilter([&](const QByteArray &datagram) {
            // The second block's acknowledgement: its id is that block's plus one.
            const UdpProtocol::Datagram d = UdpProtocol::decodeDatagram(datagram);
            if (lost || d.kind != UdpProtocol::Datagram::Message || !d.header.idGiven ||
                d.header.id != config.firstBlockId + 2)
                return false;
            lost = true;
            sinceLost.start();
            return true;
        });
        startWorker(pacedTimings());
        worker->RequestConnectAddress(relay.address(), relay.port());
        QVERIFY(log->waitFor("DeviceConnected"));

        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 2, TestTime::deadlineMs(2000 + Bound)));
        // The second block's acknowledgement is the one that is dropped, so the counter can grow
        // past this value only when it is sent again.
        const int acknowledged = sim.blocksAcknowledged;
        QVERIFY(QTest::qWaitFor([&] { return sim.blocksAcknowledged > acknowledged; }, Bound));
        // Confirms that the filter really hit; without it the first acknowledgement might have
        // arrived and the wait above would prove nothing.
        QVERIFY(lost);
        // Asked again after twice the pace between the first blocks (1 s at least).
        QVERIFY2(sinceLost.elapsed() >= 1000, qPrintable(QString::number(sinceLost.elapsed())));
        QVERIFY(log->waitFor("ChangeProgress", 3, TestTime::deadlineMs(2000 + Bound)));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(waitIdle());
        QCOMPARE(log->problems, QStringList());
        for (int b = 0; b < log->blocks.size(); ++b)
            QVERIFY2(log->blocks[b] == sim.blockLevels(b), qPrintable(QString::number(b)));
    }

    void silenceOfTheBlocksEndsTheMeasurement_data()
    {
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("after blocks") << false;
        QTest::newRow("before the first block") << true;
    }

    // The instrument answers the keep-alives, so the link holds, but no packet comes: the
    // measurement ends after the silence bound with the reason, and the instrument is stopped.
    void silenceOfTheBlocksEndsTheMeasurement()
    {
        QFETCH(bool, fromTheStart);
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        UdpRelay relay(QHostAddress(sim.address()), sim.port());
        EthernetTimings timings = fastTimings();
        // The silence limit is shortened so that it ends the measurement soon, while the answered
        // keep-alives hold the link.
        timings.dataSilenceMs = 1500;
        startWorker(timings);
        worker->RequestConnectAddress(relay.address(), relay.port());
        QVERIFY(log->waitFor("DeviceConnected"));
        // In one row the filter is in place before the start, so no block comes at all; in the
        // other it is set after the first block. The limit must hold in both cases.
        if (fromTheStart)
            relay.setDropFilter(isDataPacket);
        worker->StartMeasurementP(liveParameters());
        if (!fromTheStart) {
            QVERIFY(log->waitFor("ChangeProgress"));
            relay.setDropFilter(isDataPacket);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(log->waitFor("Stopped", 1, TestTime::deadlineMs(timings.dataSilenceMs + Bound)));
        // The worker counts from the last packet it received, a little before this clock was
        // started, hence the 100 ms taken off.
        QVERIFY(clock.elapsed() >= timings.dataSilenceMs - 100);
        QVERIFY(waitIdle());
        QTest::qWait(100);
        QCOMPARE(log->problems, QStringList{"The instrument stopped sending data."});
        QCOMPARE(log->events.mid(log->events.size() - 2), (QStringList{"MeasurementProblem", "Stopped"}));
        // No StopMeasurement was called, so the closing letter e shows that the worker stopped the
        // instrument itself.
        QVERIFY(sim.commandLetters.endsWith('e'));
        QVERIFY(worker->isConnected());
        QCOMPARE(log->count("DeviceDisconnected"), 0);
    }

    // A timed measurement whose every data packet is lost ends when its time is up with the word
    // of a live one that stopped getting data, not as a good one.
    void timedMeasurementWithoutBlocksSaysSo()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        UdpRelay relay(QHostAddress(sim.address()), sim.port());
        EthernetTimings timings = fastTimings();
        timings.averagingSecondMs = 50;                      // its 15 s last 0.75 s
        timings.dataSilenceMs = TestTime::deadlineMs(10000); // the silence bound is not what ends it
        startWorker(timings);
        worker->RequestConnectAddress(relay.address(), relay.port());
        QVERIFY(log->waitFor("DeviceConnected"));
        // Set after the connection, and it drops data packets only: the parameters are still
        // answered and the measurement does start.
        relay.setDropFilter(isDataPacket);
        MeasurementParameters mp = liveParameters();
        mp.averagingIndex = 1;
        worker->StartMeasurementP(mp);
        // Nothing in the test asks for the stop; the measurement's own time, 15 * 50 = 750 ms,
        // brings it about.
        QVERIFY(log->waitFor("Stopped", 1, Bound));
        QVERIFY(waitIdle());
        QCOMPARE(log->count("ChangeProgress"), 0);
        QCOMPARE(log->problems, QStringList{"The instrument stopped sending data."});
        QVERIFY(sim.commandLetters.endsWith('e'));
    }

    // Blocks the instrument gives up half sent are dropped and told once, with their number.
    void incompleteBlocksAreCountedOnce()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.incompleteBlocks = 3;
        SimNetworkInstrument sim(config);
        startWorker();
        QVERIFY(connectTo(sim));
        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 2));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(waitIdle());
        // The text gives the total first and then the share of each reason; here one reason
        // accounts for all three.
        QCOMPARE(log->problems,
                 QStringList{"Unusable blocks dropped: 3 (left incomplete by the instrument: 3)."});
        // The first three blocks were dropped, so the first one shown is the instrument's number 3
        // and the log's index lags by three.
        QCOMPARE(log->blocks[0], sim.blockLevels(3));
        QCOMPARE(log->blocks[1], sim.blockLevels(4));

        // The count belongs to its measurement.
        sim.config().incompleteBlocks = 0;
        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress", 3));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped", 2));
        // The one problem is still that of the first measurement; the second added none because
        // the worker began its count anew.
        QCOMPARE(log->problems.size(), 1);
    }

    void measurementEndsWithOneStopReport_data()
    {
        QTest::addColumn<int>("situation");
        QTest::newRow("not connected") << 0;
        QTest::newRow("light on the fibre") << 1;
        QTest::newRow("wavelength the instrument lacks") << 2;
    }

    void measurementEndsWithOneStopReport()
    {
        QFETCH(int, situation);
        auto config = SimNetworkInstrument::defaultConfig();
        config.lightOnFibre = situation == 1;
        SimNetworkInstrument sim(config);
        startWorker();
        if (situation != 0)
            QVERIFY(connectTo(sim));
        // The default instrument has two wavelengths, indices 0 and 1, so index 2 lies just
        // outside.
        MeasurementParameters mp = liveParameters(situation == 2 ? 2 : 0);
        // The light on the fibre is looked for only on request, so without this flag the second
        // row would measure as usual.
        mp.checkActiveFiber = 1;
        worker->StartMeasurementP(mp);
        QVERIFY(log->waitFor("Stopped"));
        QVERIFY(waitIdle());
        QTest::qWait(100);
        QCOMPARE(log->count("Stopped"), 1);
        QCOMPARE(log->count("FiberIsActive"), situation == 1 ? 1 : 0);
        // The end is told first and the reason after it, the other way round from a measurement
        // problem.
        if (situation == 1)
            QCOMPARE(log->events.mid(log->events.size() - 2), (QStringList{"Stopped", "FiberIsActive"}));
        QCOMPARE(log->count("ChangeProgress"), 0);
    }

    void qualityCheckReportsBeforeBlocks_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("bad") << 5;
        QTest::newRow("good") << 0;
        QTest::newRow("unknown stays -1") << -1;
    }

    void qualityCheckReportsBeforeBlocks()
    {
        QFETCH(int, quality);
        auto config = SimNetworkInstrument::defaultConfig();
        // The quality travels as a single byte; -1 must come back as -1 and not as 255.
        config.quality = char(quality);
        SimNetworkInstrument sim(config);
        startWorker();
        QVERIFY(connectTo(sim));
        MeasurementParameters mp = liveParameters();
        mp.checkConnectionQuality = 1;
        mp.checkActiveFiber = 1;
        worker->StartMeasurementP(mp);
        QVERIFY(log->waitFor("ChangeProgress"));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));
        QCOMPARE(log->quality, quality);
        // For a missing report indexOf gives -1, which would pass this test. The comparison above
        // rules that out, as the recorded quality starts at -2.
        QVERIFY(log->events.indexOf("FiberQuality") < log->events.indexOf("ChangeProgress"));
        // The checks come before the start: d, which starts the measurement, is the fourth letter.
        QVERIFY(sim.commandLetters.startsWith("gfid"));
    }

    void automaticMeasurementStepsDownTheRanges()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.levels = SimNetworkInstrument::EarlyEdge; // every range is judged too long
        config.pointsPerBlock = 1012;
        SimNetworkInstrument sim(config);
        startWorker();
        QVERIFY(connectTo(sim));
        MeasurementParameters mp = liveParameters();
        // The automatic mode chooses the range itself, so the index 4 from liveParameters has no
        // effect here.
        mp.autoMeasurement = 1;
        worker->StartMeasurementP(mp);
        QVERIFY(log->waitFor("ChangeProgress"));
        worker->StopMeasurement();
        QVERIFY(log->waitFor("Stopped"));

        // Extended instrument: from the longest range (9) one step a block down to 0, which is
        // kept, and the measurement goes on there with the trace's averaging.
        QList<int> ranges;
        for (const auto &command : sim.parameterCommands)
            ranges << command.rangeIndex;
        // Ten commands cover the ranges from 9 to 0. The check comes first because a shorter list
        // would make the comparison below less clear about what failed.
        QVERIFY(ranges.size() >= 10);
        QCOMPARE(ranges.mid(0, 10), (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // The first block reported already belongs to range 0, so the blocks taken while searching
        // are not shown.
        QCOMPARE(int(log->params[0].rangeIndex), 0);
        QCOMPARE(log->count("Stopped"), 1);
    }

    void keepAliveHoldsTheLinkAndSilenceLosesIt()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        const EthernetTimings timings = fastTimings();
        startWorker(timings);
        QVERIFY(connectTo(sim));

        QTest::qWait(timings.keepAliveAfterMs + timings.connectionLostAfterMs); // longer than a loss needs
        QVERIFY(worker->isConnected());
        QCOMPARE(log->count("DeviceDisconnected"), 0);
        QVERIFY(sim.keepAlivesReceived >= 2);

        sim.config().answerKeepAlive = false;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(log->waitFor("DeviceDisconnected"));
        // The last answered keep-alive may lie some way before this clock was started, and the
        // silence counts from it, so the lower bound is shortened by the keep-alive wait.
        QVERIFY(clock.elapsed() >= timings.connectionLostAfterMs - timings.keepAliveAfterMs);
        QVERIFY(!worker->isConnected());
        QCOMPARE(log->count("Stopped"), 0); // no measurement ran
    }

    void linkLostDuringMeasurement()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        startWorker();
        QVERIFY(connectTo(sim));
        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress"));
        sim.setMuted(true);
        QVERIFY(log->waitFor("DeviceDisconnected"));
        QVERIFY(waitIdle());
        QTest::qWait(100);
        QCOMPARE(log->count("Stopped"), 1);
        // The measurement is closed before the loss of the link is told, so a receiver of
        // DeviceDisconnected finds no measurement still open.
        QCOMPARE(log->events.mid(log->events.size() - 2), (QStringList{"Stopped", "DeviceDisconnected"}));
        QVERIFY(!worker->isConnected());

        worker->StopMeasurement(); // late: nothing more
        QTest::qWait(100);
        QCOMPARE(log->count("Stopped"), 1);
    }

    void stopThreadDisconnectsAndEndsTheLoop()
    {
        SimNetworkInstrument sim(SimNetworkInstrument::defaultConfig());
        EthernetTimings timings = fastTimings();
        timings.replyWaitLimitMs = 400; // the stop exchange gives up before the link would be lost
        timings.connectionLostAfterMs = 2000;
        startWorker(timings);
        QVERIFY(connectTo(sim));
        worker->StartMeasurementP(liveParameters());
        QVERIFY(log->waitFor("ChangeProgress"));

        // StopThread blocks the test's thread, where the simulated instrument lives, so it hears
        // nothing; the worker must still come back within its bound.
        QElapsedTimer clock;
        clock.start();
        worker->StopThread();
        // The second on top of the worker's own limit allows for a loaded machine.
        QVERIFY(clock.elapsed() < fastTimings().stopThreadWaitMs + 1000);
        QVERIFY(!worker->isLoopRunning());
        // Reports queued during the blocking call, and the datagrams waiting in the simulator's
        // socket, are handled only now that the event loop runs again. The counts below would be
        // too low without this.
        QTest::qWait(50);
        QCOMPARE(log->count("Stopped"), 1);
        QVERIFY(sim.disconnectsReceived >= 1);
    }

    void destroyingARunningWorkerWaitsForItsLoop()
    {
        startWorker();
        QVERIFY(worker->isLoopRunning());
        // The log is still there while the worker goes; Qt removes the connections with the
        // sender, so the order does no harm.
        worker.reset(); // no StopThread: the destructor must end the loop first
        log.reset();
    }
};

// Sockets, timers and queued signals need only an event loop, so the program runs without a
// display.
QTEST_GUILESS_MAIN(TestEthernet)
#include "tst_ethernet.moc"
