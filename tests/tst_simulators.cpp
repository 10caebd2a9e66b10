/*
 * Runs the two simulator executables as child processes and checks them from outside, through exit
 * codes, printed lines and the link each one offers. The option tests let the process end by
 * itself and then look at its error output. The link tests read the first two printed lines, point
 * the program's own worker or device manager at the same port or node, and drive a short session
 * from this process. A simulator that was started this way is ended with stop() before its error
 * output is checked for being empty.
 */
#include "app/CrossThreadTypes.h"
#include "instrument/OvixDevice.h"
#include "instrument/network/Ethernet.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/FastInstrumentTimings.h"
#include "support/SimUsbBus.h"
#include "support/TestTime.h"

#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

// The simulator programs a newcomer runs (README): each starts, says where it is, and answers
// the program's own link from another process; wrong options give usage or one line of error.
namespace
{
// Limit in milliseconds for a single wait, not for a whole test. Waits return as soon as their
// condition holds, so a larger value only delays failures.
const int Bound = TestTime::deadlineMs(5000);

// The simulators are looked up beside the test executable, so they must be built into the same
// directory; otherwise the process does not start and the first wait on it fails.
QString program(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

quint16 freeUdpPort()
{
    // Binding to port 0 lets the system choose an unused port. The probe closes on return, which
    // it must do so that the simulator can bind the same number; 0 tells the caller that binding
    // failed.
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

/// Starts a simulator and waits for the line that names where it is; empty on failure.
QString startAndReadFirstLine(QProcess &process, const QString &name, const QStringList &arguments)
{
    process.start(program(name), arguments);
    if (!process.waitForStarted(Bound))
        return QString();
    // One waitForReadyRead may deliver only part of a line, so the loop goes on until a whole line
    // is buffered. Only that line is consumed: what the simulator prints after it stays in the
    // process buffer for the caller to read.
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < Bound)
        process.waitForReadyRead(100);
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first and kills it only when it has not done so within Bound. The
    // last wait collects a killed process, so that the QProcess is not destroyed while it still
    // runs.
    process.terminate();
    if (!process.waitForFinished(Bound))
        process.kill();
    process.waitForFinished(Bound);
}

EthernetTimings fastUdpTimings()
{
    // Starts from the fast timings of the support code and puts polling and the two reply limits
    // back to the defaults of EthernetTimings, because here the other end is a separate process.
    const EthernetTimings own;
    EthernetTimings t = FastInstrumentTimings::ethernet();
    t.pollMs = own.pollMs;
    t.replyTimeoutMs = own.replyTimeoutMs; // a loaded machine must not end the measurement before the stop
    t.replyWaitLimitMs = own.replyWaitLimitMs;
    t.disconnectReplyMs = 200;
    return t;
}
} // namespace

// Each test starts its own process, so no simulator state passes from one test to the next.
class TestSimulators : public QObject
{
    Q_OBJECT

private slots:
    // Done once before any worker starts: Qt can queue a signal between threads only when its
    // argument types are registered.
    void initTestCase() { CrossThreadTypes::registerAll(); }

    void usageAndProblems_data()
    {
        // An empty pattern marks a run that must succeed and print its usage; the other rows
        // expect exit code 2 and give a part of the error line.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrPattern");
        QTest::newRow("network help") << "network_instrument_sim" << QStringList{"--help"} << 0 << "";
        QTest::newRow("usb help") << "usb_instrument_sim" << QStringList{"--help"} << 0 << "";
        QTest::newRow("port not a number")
            << "network_instrument_sim" << QStringList{"--port", "5x"} << 2 << "port 5x is not a number";
        QTest::newRow("address not loopback")
            << "network_instrument_sim" << QStringList{"--address", "8.8.8.8"} << 2
            << "8.8.8.8 is not a loopback address";
        QTest::newRow("unknown option")
            << "network_instrument_sim" << QStringList{"--colour"} << 2 << "Unknown option 'colour'";
        QTest::newRow("type out of range")
            << "usb_instrument_sim" << QStringList{"4"} << 2 << "device type 4";
    }

    void usageAndProblems()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(QString, stderrPattern);
        QProcess process;
        process.start(program(name), arguments);
        QVERIFY(process.waitForFinished(Bound));
        QTEST(process.exitCode(), "exitCode");
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (stderrPattern.isEmpty()) {
            QCOMPARE(errors, QString());
            QVERIFY(process.readAllStandardOutput().contains("Usage:"));
        } else {
            // One newline means exactly one finished line. It must start with the program's name,
            // for example "usb_instrument_sim: ".
            QCOMPARE(errors.count(QLatin1Char('\n')), 1);
            QVERIFY2(errors.startsWith(name + QLatin1String(": ")), qPrintable(errors));
            QVERIFY2(errors.contains(stderrPattern), qPrintable(errors));
        }
    }

    void networkSimulatorPortInUseIsOneLine()
    {
        // This socket holds the port until the test returns, so the simulator, started with the
        // same number, cannot bind it.
        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QProcess process;
        process.start(program("network_instrument_sim"), {"--port", QString::number(taken.localPort())});
        QVERIFY(process.waitForFinished(Bound));
        QCOMPARE(process.exitCode(), 2);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(errors.count(QLatin1Char('\n')), 1);
        QVERIFY2(errors.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(taken.localPort())),
                 qPrintable(errors));
    }

    // The program's network worker finds, connects to, measures with and leaves the simulator.
    void networkSimulatorAnswersTheWorker()
    {
        const quint16 port = freeUdpPort();
        QVERIFY(port != 0);
        QProcess sim;
        const QString first =
            startAndReadFirstLine(sim, "network_instrument_sim", {"--port", QString::number(port)});
        QCOMPARE(first, QStringLiteral("simulated network instrument on 127.0.0.1:%1").arg(port));
        QVERIFY(
            sim.readLine().contains(QStringLiteral("OVIX_UDP_DISCOVERY=127.0.0.1:%1").arg(port).toLatin1()));

        Ethernet worker(fastUdpTimings());
        // The target is set and the spies are attached before the worker starts, so discovery goes
        // to this simulator and no early signal is missed.
        worker.setDiscoveryTarget(QStringLiteral("127.0.0.1"), port);
        QSignalSpy found(&worker, &Ethernet::DeviceDetected);
        QSignalSpy connected(&worker, &Ethernet::DeviceConnected);
        QSignalSpy blocks(&worker, &Ethernet::ChangeProgress);
        QSignalSpy stopped(&worker, &Ethernet::Stopped);
        QSignalSpy lost(&worker, &Ethernet::DeviceDisconnected);
        worker.startOnPool();
        worker.RequestDiscovery();
        QVERIFY(QTest::qWaitFor([&] { return found.count() == 1; }, Bound));
        QCOMPARE(found[0][0].toString(), QStringLiteral("127.0.0.1:%1").arg(port));
        // The device is reported before discovery need be over, so the connection is requested
        // only once the worker is idle again.
        QVERIFY(QTest::qWaitFor([&] { return worker.state() == Ethernet::Idle; }, Bound));
        worker.RequestConnect(0);
        QVERIFY(QTest::qWaitFor([&] { return connected.count() == 1; }, Bound));

        MeasurementParameters mp;
        mp.rangeIndex = 6; // 20 km
        mp.pulseIndex = 2;
        mp.resolutionIndex = 5; // "2.5 m"
        worker.StartMeasurementP(mp);
        // Waiting for a second block shows that the measurement goes on after the first one.
        QVERIFY(QTest::qWaitFor([&] { return blocks.count() >= 2; }, Bound));
        worker.StopMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return stopped.count() == 1; }, Bound));
        // The simulated fibre: 20 km in levels of 2.55 m, the backscatter falling from 18 dB below
        // full scale at the start and the noise beyond the end at 18 km far below it.
        const auto levels = blocks[0][0].value<MeasuredBlock>().levels;
        // Higher levels mean weaker light. At 2.55 m a point, index 100 lies at 255 m and index
        // 7000 at 17850 m, both in the fibre, while index 7500 lies at 19125 m, past its end,
        // where the level must jump by more than 3000.
        QCOMPARE(levels.size(), 7836);
        QVERIFY2(levels[100] > 16000 && levels[100] < 21000, qPrintable(QString::number(levels[100])));
        QVERIFY(levels[7000] > levels[100]);
        QVERIFY(levels[7500] > levels[7000] + 3000);

        worker.RequestDisconnect();
        QVERIFY(QTest::qWaitFor([&] { return lost.count() == 1; }, Bound));
        worker.StopThread();
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each check pumps the simulator's output and only peeks at it, so the complete
                // narration is still there for the readAll below.
                sim.waitForReadyRead(50);
                return sim.peek(1 << 16).contains("disconnected");
            },
            Bound));
        const QString narration = QString::fromLocal8Bit(sim.readAll());
        QVERIFY2(narration.contains(QLatin1String("connected to 127.0.0.1:")), qPrintable(narration));
        QVERIFY2(narration.contains(QLatin1String("measuring")), qPrintable(narration));
        QVERIFY2(narration.contains(QLatin1String("measurement stopped")), qPrintable(narration));
        // Stopping first means that the check of the error output also covers what the simulator
        // writes while it ends.
        stop(sim);
        QCOMPARE(sim.readAllStandardError(), QByteArray());
    }

    // The device manager finds the simulated USB instrument at the node it prints and calibrates it.
    void usbSimulatorAnswersTheDeviceManager()
    {
        QProcess sim;
        const QString first = startAndReadFirstLine(sim, "usb_instrument_sim", {"1"});
        QVERIFY2(first.startsWith(QLatin1String("simulated type 1 instrument on /dev/")), qPrintable(first));
        // The node is the last word of the line. It is handed to the bus below with type 1, so the
        // device manager opens the simulator's node.
        const QString node = first.section(QLatin1Char(' '), -1);
        QVERIFY(sim.readLine().contains(QStringLiteral("OVIX_SERIAL_DEVICES=%1:1").arg(node).toLatin1()));

        SimUsbBus bus;
        bus.ports->ports.append({node, 1});
        UsbTimings timings;
        timings.pollMs = 50;
        OvixDevice device(bus.setup(timings));
        QSignalSpy detected(&device, &DeviceLink::DeviceDetected);
        device.StartPolling();
        QVERIFY(detected.wait(Bound));
        const auto identity = detected[0][0].value<UsbProtocol::Identity>();
        QCOMPARE(identity.deviceType, 1);
        QCOMPARE(identity.name, QStringLiteral("Sim-OTDR"));
        QVERIFY(device.Calibrate());
        // The device manager shuts down before the simulator ends, so it does not go on polling a
        // node whose process is gone.
        device.Shutdown();
        stop(sim);
        QCOMPARE(sim.readAllStandardError(), QByteArray());
    }
};

QTEST_MAIN(TestSimulators)
#include "tst_simulators.moc"
