/*
 * Runs the serial link against a pseudo-terminal, with the test answering at the far end, and
 * checks opening, transfer, time limits, exclusive use and unplugging. Data passes through the
 * peer's queue and buffer, so tests wait for bytes to arrive instead of expecting them at once.
 * The remaining tests need no port: they cover the mapping of USB ids to device types and the
 * parsing of the node list from the environment.
 */
#include "instrument/link/SerialPortSource.h"
#include "instrument/link/TermiosSerialLink.h"
#include "instrument/protocol/UsbProtocol.h"
#include "sim/SimPty.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

// The termios link on a pseudo-terminal: the real code of the serial instruments, with the
// simulated instrument's side of the pty played by the test.
class TestSerialLink : public QObject
{
    Q_OBJECT

private:
    /// A pty whose master side echoes nothing and hands what the program wrote to `received`.
    struct Peer {
        // The lock guards both received and toSend, which the callbacks given to the pty and the
        // test's own calls share.
        SimPty pty;
        QByteArray received;
        std::mutex lock;
        QList<QByteArray> toSend;
        Peer()
        {
            pty.start(
                [this](const QByteArray &b) {
                    std::lock_guard<std::mutex> l(lock);
                    received += b;
                },
                [this] {
                    QList<QByteArray> out;
                    {
                        std::lock_guard<std::mutex> l(lock);
                        // The queue is emptied under the lock but sent after its release, so a
                        // slow send does not block send() or got().
                        out.swap(toSend);
                    }
                    for (const QByteArray &b : out)
                        pty.send(b);
                });
        }
        // Only queues the bytes; they leave when the pty next runs its second callback. A test
        // must wait before it can read them.
        void send(const QByteArray &b)
        {
            std::lock_guard<std::mutex> l(lock);
            toSend << b;
        }
        QByteArray got()
        {
            std::lock_guard<std::mutex> l(lock);
            return received;
        }
    };

private slots:
    void opensInTheInstrumentsLineSettings()
    {
        Peer peer;
        QVERIFY(peer.pty.isValid());
        QString error;
        auto link = TermiosSerialLink::open(peer.pty.node(), &error);
        QVERIFY2(link, qPrintable(error));
        // 240000 is not one of the standard termios speeds, so the check also shows that a custom
        // rate was accepted.
        QCOMPARE(link->baud(), 240000u);
        QVERIFY(link->isPresent());
        QCOMPARE(link->portName(), peer.pty.node());
    }

    void bytesTravelUnchanged()
    {
        Peer peer;
        auto link = TermiosSerialLink::open(peer.pty.node());
        QVERIFY(link);
        // Raw mode: carriage returns, line feeds, XON/XOFF and zeros pass as they are.
        QByteArray all;
        // Each byte value occurs once, so a terminal setting that translates or swallows any of
        // them changes the result.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(link->write(all), 256);
        QVERIFY(QTest::qWaitFor([&] { return peer.got().size() >= 256; }, 3000));
        QCOMPARE(peer.got(), all);
        peer.send(all);
        QByteArray back;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // One read may return only part of the data, so the pieces are joined until all
                // 256 bytes are there.
                back += link->read(UsbProtocol::ReadChunk);
                return back.size() >= 256;
            },
            3000));
        QCOMPARE(back, all);
    }

    void readReturnsAtOnce()
    {
        Peer peer;
        auto link = TermiosSerialLink::open(peer.pty.node());
        QVERIFY(link);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(link->read(UsbProtocol::ReadChunk).isEmpty());
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(500)); // far below any wait of the link
        peer.send("abc");
        QByteArray got;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The limit of 2 splits the three bytes over at least two reads. What the first
                // leaves behind must still be there for the next.
                got += link->read(2);
                return got.size() >= 3;
            },
            3000));
        QCOMPARE(got, QByteArray("abc"));
    }

    void writesAreBoundedInTime()
    {
        SimPty pty; // nobody reads its side: the line fills up
        auto link = TermiosSerialLink::open(pty.node());
        QVERIFY(link);
        // One mebibyte is meant to be more than the terminal buffers hold, so the write cannot
        // finish and has to give up with a partial count.
        const QByteArray lots(1 << 20, 'x');
        QElapsedTimer clock;
        clock.start();
        const int written = link->write(lots);
        QVERIFY(written < lots.size());
        // The link must use up its time before giving up and stop soon afterwards. The 50 ms below
        // and 500 ms above allow for timer and scheduling differences.
        QVERIFY(clock.elapsed() >= TermiosSerialLink::WriteBoundMs - 50);
        QVERIFY(clock.elapsed() < TermiosSerialLink::WriteBoundMs + 500);
    }

    void purgeDropsWhatWaits()
    {
        Peer peer;
        auto link = TermiosSerialLink::open(peer.pty.node());
        QVERIFY(link);
        peer.send("stale answer");
        // Gives the queued bytes time to reach the link. If they came after the purge, they would
        // turn up in the read below.
        QTest::qWait(50);
        link->purge();
        QVERIFY(link->read(UsbProtocol::ReadChunk).isEmpty());
    }

    void anotherProgramCannotTakeThePort()
    {
        Peer peer;
        auto first = TermiosSerialLink::open(peer.pty.node());
        QVERIFY(first);
        QString error;
        // The first link is still open here, and that is what makes the second attempt fail.
        QVERIFY(!TermiosSerialLink::open(peer.pty.node(), &error));
        QVERIFY(!error.isEmpty());
        // The port becomes free on close(), although the first link object still exists.
        first->close();
        QVERIFY(TermiosSerialLink::open(peer.pty.node()));
    }

    void unusableNodesAreRefused()
    {
        QString error;
        QVERIFY(!TermiosSerialLink::open(QStringLiteral("/dev/nonexistent-ovix-port"), &error));
        QVERIFY(!error.isEmpty());
        // An ordinary file can be opened, so the refusal has to come from a check of what kind of
        // node it is.
        QTemporaryFile plain;
        QVERIFY(plain.open());
        QVERIFY(!TermiosSerialLink::open(plain.fileName(), &error));
        QCOMPARE(error, QStringLiteral("not a serial device"));
    }

    void unpluggingEndsThePresence()
    {
        Peer peer;
        auto link = TermiosSerialLink::open(peer.pty.node());
        QVERIFY(link);
        QVERIFY(link->isPresent());
        peer.pty.unplug();
        QVERIFY(!link->isPresent());
        // A new pty that takes the same node number is another device.
        SimPty next;
        QVERIFY(!link->isPresent());
        // Accepts both a short count and a negative result; what matters is that the ten bytes are
        // not reported as written.
        QVERIFY(link->write(QByteArray(10, 'x')) < 10);
        link->close();
        QVERIFY(!link->isPresent());
    }

    void serialIdsGiveTheDeviceType_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("type");
        // Products 2 to 4 give types 1 to 3, one less than the product number. Type 0 means that
        // the ids belong to no serial instrument.
        QTest::newRow("product 2") << 0 << 2 << 1;
        QTest::newRow("product 3") << 0 << 3 << 2;
        QTest::newRow("product 4") << 0 << 4 << 3;
        QTest::newRow("product 1 is the HID instrument") << 0 << 1 << 0;
        QTest::newRow("product 5") << 0 << 5 << 0;
        QTest::newRow("another vendor") << 0x0403 << 2 << 0;
    }

    void serialIdsGiveTheDeviceType()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(int, type);
        QCOMPARE(UsbProtocol::serialDeviceType(quint16(vendor), quint16(product)), type);
    }

    void environmentNamesNodesWithTheirType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("rejected");
        QTest::newRow("empty") << QString() << QStringList() << QList<int>() << 0;
        QTest::newRow("one") << "/dev/pts/4:1" << QStringList{"/dev/pts/4"} << QList<int>{1} << 0;
        QTest::newRow("two, spaces") << " /dev/ttyACM12:3 ; /dev/ttyUSB300:2"
                                     << QStringList{"/dev/ttyACM12", "/dev/ttyUSB300"} << QList<int>{3, 2}
                                     << 0;
        // The type follows the last colon, so earlier colons remain part of the path.
        QTest::newRow("colon in the path")
            << "/tmp/a:b/port:2" << QStringList{"/tmp/a:b/port"} << QList<int>{2} << 0;
        // Four of the five entries fail: no type, type 4 out of range, a type that is not a
        // number, and an empty path. The valid fifth must still come through.
        QTest::newRow("wrong entries left out") << "/dev/pts/1;/dev/pts/2:4;/dev/pts/3:x;:1;/dev/pts/5:1"
                                                << QStringList{"/dev/pts/5"} << QList<int>{1} << 4;
    }

    void environmentNamesNodesWithTheirType()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, nodes);
        QFETCH(QList<int>, types);
        QFETCH(int, rejected);
        QStringList wrong;
        const QList<SerialCandidate> got = SystemSerialPorts::parseNodeList(text, &wrong);
        QCOMPARE(got.size(), nodes.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].node, nodes[i]);
            QCOMPARE(got[i].deviceType, types[i]);
        }
        QCOMPARE(wrong.size(), rejected);
    }

    void environmentVariableIsRead()
    {
        qputenv(SystemSerialPorts::EnvironmentVariable, "/dev/pts/77:3");
        const QList<SerialCandidate> got = SystemSerialPorts::fromEnvironment();
        // Removed before the checks, because a failing comparison leaves the function at once and
        // would pass the variable on to later tests.
        qunsetenv(SystemSerialPorts::EnvironmentVariable);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].node, QStringLiteral("/dev/pts/77"));
        QCOMPARE(got[0].deviceType, 3);
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
