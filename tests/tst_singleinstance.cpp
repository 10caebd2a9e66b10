/*
 * Plays the running instance in this process and runs later starts as child processes, whose exit
 * codes tell what became of their message. The lock file and the socket path both derive from a
 * key in the environment, so a fresh key keeps one test's instance away from the next. A
 * SingleInstance takes the running role when its first sendMessage() finds nobody and returns
 * false, so that call comes before a peer is started. Where one side has to misbehave, the test
 * builds it by hand from a lock file, a QLocalServer or a QLocalSocket.
 */
#include <QtTest>

#include <QBuffer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QUuid>
#include <QWidget>

#include "platform/InstanceMessageFrame.h"
#include "platform/SingleInstance.h"
#include "support/TestPaths.h"
#include "support/TestTime.h"

namespace
{
// Exit codes of tests/helpers/instance_peer.cpp.
constexpr int peerAcknowledged = 0;
// Nobody held the peer's key, so there was no one to hand the message to and the peer took the
// role itself.
constexpr int peerBecameRunningInstance = 2;
// Somebody held the key, but the acknowledgement byte did not come: silence, a closed connection
// and a wrong byte all end here.
constexpr int peerNotAcknowledged = 3;

QString peerProgram()
{
    return TestPaths::besideTest(QStringLiteral("instance_peer"));
}

/// Exit code of a later start (the peer in its mode, its standard input given), -1 when it does not
/// end normally within waitMs. This thread's event loop keeps serving the socket meanwhile.
int peerExitCode(const QString &mode, const QByteArray &input, int timeoutMs, int waitMs)
{
    QProcess peer;
    // The peer's error output goes straight to the test's own, so its complaints show up beside
    // the failed check.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(peerProgram(), {mode, QString::number(timeoutMs)});
    peer.write(input);
    // Closing the channel gives the peer its end of input. A peer that reads to the end would
    // otherwise wait until the deadline.
    peer.closeWriteChannel();
    QDeadlineTimer deadline(waitMs);
    // Polling with qWait() instead of waitForFinished() is essential: the instance under test
    // lives in this thread, and a blocking wait would keep it from accepting the connection, so
    // the peer could only time out.
    while (peer.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    // A crashed peer has no meaningful exit code, and -1 equals none of the peer codes. A peer
    // still running here is killed when the QProcess goes out of scope.
    return peer.state() == QProcess::NotRunning && peer.exitStatus() == QProcess::NormalExit ? peer.exitCode()
                                                                                             : -1;
}

/// A later start of the program that offers the message to the running instance, waiting up to
/// timeoutMs for its answer.
int sendingExitCode(const QString &message, int timeoutMs, int waitMs = 20000)
{
    return peerExitCode(QStringLiteral("send"), message.toUtf8(), timeoutMs, waitMs);
}

/// A later start that hands its arguments over byte for byte.
int argumentsExitCode(const QByteArrayList &arguments, int timeoutMs)
{
    QByteArray input;
    // Each argument is ended, not separated, by a NUL: no arguments give an empty input, while one
    // empty argument gives a single NUL, so the two stay apart.
    for (const QByteArray &argument : arguments)
        input += argument + '\0';
    return peerExitCode(QStringLiteral("arguments"), input, timeoutMs, 20000);
}

// Two paths, each closed by a quote. The Cyrillic letters take two bytes each in UTF-8, 67 bytes
// for 49 characters, so a length counted in characters would cut the message short.
QString sampleMessage()
{
    return QStringLiteral("/home/user/a.sor\"/home/пользователь/трасса 1.sor\"");
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // A failure here skips the test functions, so a missing helper is reported once by its path
    // instead of as -1 from each of them.
    void initTestCase() { QVERIFY2(QFileInfo(peerProgram()).isExecutable(), qPrintable(peerProgram())); }

    // A key of its own for every test function, inherited by the children.
    void init() { qputenv("OVIX_INSTANCE_KEY", QUuid::createUuid().toByteArray()); }

    void laterStartHandsItsMessageOverWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << QString();
        QTest::newRow("two files") << QStringLiteral("a.sor\"b.sor\"");
        QTest::newRow("cyrillic path") << sampleMessage();
        // 20000 times 67 bytes is 1 340 000 bytes of UTF-8, so the receiver has to collect the
        // message over many reads.
        QTest::newRow("longer than a socket buffer") << sampleMessage().repeated(20000);
    }

    void laterStartHandsItsMessageOverWhole()
    {
        QFETCH(QString, message);
        SingleInstance running;
        // The first call under a fresh key finds nobody, so false means "not delivered, carry on
        // as the running instance".
        QVERIFY(!running.sendMessage(QString(), 1000));
        QVERIFY(running.isPrimary());
        QSignalSpy received(&running, &SingleInstance::messageReceived);

        QCOMPARE(sendingExitCode(message, 10000), peerAcknowledged);
        // The spy is read without a further wait: by the time the peer has ended with an
        // acknowledgement, the signal must have been emitted.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), message);

        // The running instance never hands a message to itself.
        QVERIFY(!running.sendMessage(QStringLiteral("x"), 1000));
    }

    // Arguments cross whole: quotes, newlines and names that are not valid text stay what
    // they were, where a message joined with quotes would split them. The window comes
    // forward for them too.
    void argumentsArriveByteForByte()
    {
        // The last name is not valid UTF-8: \xd2 asks for a continuation byte and \xf0 is none.
        // The empty argument must keep its place in the list.
        const QByteArrayList arguments = {"/data/q\"uote.sor", "/data/two\nlines.sor", "",
                                          "/data/\xd2\xf0.sor"};
        QWidget window;
        window.showMinimized();
        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        running.setActivationWindow(&window, true);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        QSignalSpy messages(&running, &SingleInstance::messageReceived);

        QCOMPARE(argumentsExitCode(arguments, 10000), peerAcknowledged);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(received.count(), 1);
        // The expected names go through decodeName() as well, so the comparison holds whatever the
        // locale makes of the undecodable bytes.
        QStringList expected;
        for (const QByteArray &argument : arguments)
            expected << QFile::decodeName(argument);
        QCOMPARE(received.at(0).at(0).toStringList(), expected);
        QVERIFY(!window.isMinimized());

        // No arguments at all is a list of its own, not an empty message.
        QVERIFY(argumentsExitCode({}, 10000) != -1);
        // The second signal carries a list without entries, so a start without arguments can still
        // be noticed.
        QCOMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
        QCOMPARE(messages.count(), 0);
    }

    // Encodes and decodes without a socket or a peer. The result is compared as bytes: \xff occurs
    // in no UTF-8 text, so a detour through QString would show.
    void argumentFrames()
    {
        const QByteArrayList arguments = {"a\"b", "", "\n\xff"};
        InstanceMessageFrame frame;
        QBuffer buffer;
        buffer.setData(InstanceMessageFrame::encodeArguments(arguments));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(frame.readFrom(buffer), InstanceMessageFrame::State::Complete);
        QVERIFY(frame.carriesArguments());
        QCOMPARE(frame.arguments(), arguments);
        // A NUL cannot stand in an argument: such a list is not framed at all.
        QCOMPARE(InstanceMessageFrame::encodeArguments({QByteArray("a\0b", 3)}), QByteArray());
    }

    void onlyTheSameUserAndKeyReachTheRunningInstance()
    {
        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        const QFileInfo socket(SingleInstance::socketPathForKey(running.key()));
        QVERIFY(socket.exists());
        const QFile::Permissions othersAndGroup = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // No permission bit may be left for the group or for others. On Linux, connecting to a
        // socket file needs write permission on it, so this keeps other ordinary users out.
        QCOMPARE(socket.permissions() & othersAndGroup, QFile::Permissions());

        QSignalSpy received(&running, &SingleInstance::messageReceived);
        // The running instance has settled on its key by now. The new value reaches the peer
        // alone, which looks under another path and finds nobody.
        qputenv("OVIX_INSTANCE_KEY", QUuid::createUuid().toByteArray());
        QCOMPARE(sendingExitCode(QStringLiteral("a.sor\""), 2000, 10000), peerBecameRunningInstance);
        QCOMPARE(received.count(), 0);
    }

    void senderGetsFalseWithoutAcknowledgement_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("waitsFullTimeout");
        // The row that has to sit out its whole timeout gets a short one. The other two get 8000
        // ms, long enough to tell an early end from an expired wait.
        QTest::newRow("never answers") << QString() << 700 << true;
        QTest::newRow("closes without answer") << QStringLiteral("close") << 8000 << false;
        QTest::newRow("answers another byte") << QStringLiteral("N") << 8000 << false;
    }

    // A running instance that hangs: it holds the lock and takes connections, but does not
    // acknowledge. The later start must give up and offer the message once only.
    void senderGetsFalseWithoutAcknowledgement()
    {
        QFETCH(QString, answer);
        QFETCH(int, timeoutMs);
        QFETCH(bool, waitsFullTimeout);
        const QString key = SingleInstance::keyFromEnvironment();
        // This live process holds the lock, so the peer cannot take it for a leftover and become
        // the running instance itself.
        QLockFile lock(SingleInstance::lockFilePathForKey(key));
        QVERIFY(lock.tryLock(0));
        QLocalServer hung;
        QVERIFY(hung.listen(SingleInstance::socketPathForKey(key)));
        int connections = 0;
        QByteArray receivedBytes;
        const QByteArray expectedFrame = InstanceMessageFrame::encode(sampleMessage());
        connect(&hung, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *socket = hung.nextPendingConnection();
            ++connections;
            connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                receivedBytes += socket->readAll();
                // The frame may come in several reads. Answering before it is complete could cut
                // the sender off while it still writes, and the byte comparison at the end would
                // fail.
                if (receivedBytes.size() < expectedFrame.size())
                    return;
                // An empty answer matches neither branch, which leaves the connection open and the
                // sender waiting.
                if (answer == QLatin1String("close"))
                    socket->disconnectFromServer();
                else if (!answer.isEmpty())
                    socket->write(answer.toLatin1());
            });
        });

        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(sendingExitCode(sampleMessage(), timeoutMs), peerNotAcknowledged);
        // With 8000 ms the sender must be back in under 6000 ms, process start included. In the
        // silent row it must have waited at least its 700 ms.
        if (waitsFullTimeout)
            QVERIFY(elapsed.elapsed() >= timeoutMs);
        else
            QVERIFY2(elapsed.elapsed() < timeoutMs - 2000, qPrintable(QString::number(elapsed.elapsed())));
        // A second connection, or a frame sent twice over the first one, would mean that the
        // sender tried again.
        QCOMPARE(connections, 1);
        QCOMPARE(receivedBytes, expectedFrame);
    }

    void killedInstanceDoesNotBlockTheNextStart_data()
    {
        QTest::addColumn<bool>("killRealInstance");
        QTest::newRow("instance killed while running") << true;
        QTest::newRow("lock file of a finished process") << false;
    }

    void killedInstanceDoesNotBlockTheNextStart()
    {
        QFETCH(bool, killRealInstance);
        const QString key = SingleInstance::keyFromEnvironment();
        const QString lockPath = SingleInstance::lockFilePathForKey(key);
        const QString socketPath = SingleInstance::socketPathForKey(key);
        if (killRealInstance) {
            QProcess first;
            first.start(peerProgram(), {QStringLiteral("serve")});
            // The peer's line is awaited before the kill, so that its lock file and socket are in
            // place when it dies.
            QVERIFY(first.waitForReadyRead(TestTime::deadlineMs(30000)));
            QCOMPARE(first.readLine().trimmed(), QByteArray("ready"));
            // On Unix kill() sends SIGKILL, which runs no destructor and no handler, so both files
            // stay behind.
            first.kill();
            QVERIFY(first.waitForFinished(TestTime::deadlineMs(30000)));
            QVERIFY(QFileInfo::exists(socketPath));
        } else {
            // This row leaves a lock file but no socket, unlike the killed instance, which leaves
            // both.
            writeLockOfFinishedProcess(lockPath);
        }
        QVERIFY(QFileInfo::exists(lockPath));

        SingleInstance next;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!next.sendMessage(QStringLiteral("a.sor\""), 5000));
        QVERIFY(next.isPrimary());
        // The dead owner has to be recognised from the lock; nothing is left that could answer the
        // offered message.
        QVERIFY(elapsed.elapsed() < TestTime::deadlineMs(2000));

        QSignalSpy received(&next, &SingleInstance::messageReceived);
        // A dead socket file lay at the path in the first row, so a delivered message proves that
        // the new instance listens there again.
        QCOMPARE(sendingExitCode(QStringLiteral("b.sor\""), 5000), peerAcknowledged);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("b.sor\""));
    }

    void messageArrivingInPiecesIsAssembled()
    {
        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QLocalSocket client;
        client.connectToServer(SingleInstance::socketPathForKey(running.key()));
        QVERIFY(client.waitForConnected(2000));

        const QByteArray frame = InstanceMessageFrame::encode(sampleMessage());
        // The cuts are cumulative ends: bytes 0 to 1, which split the four-byte length, then 2 to
        // 6, then all but the last byte. The "sent" property remembers the previous end and reads
        // as 0 while it is unset.
        for (const int end : {2, 7, int(frame.size()) - 1}) {
            client.write(frame.mid(client.property("sent").toInt(), end - client.property("sent").toInt()));
            client.setProperty("sent", end);
            // Flushing and then running the event loop lets the receiver see this piece by itself,
            // before the next one is written.
            client.flush();
            QTest::qWait(50);
            QCOMPARE(received.count(), 0);
            // An acknowledgement before the last byte would tell the sender that a message had
            // arrived which could still be cut off.
            QCOMPARE(client.bytesAvailable(), qint64(0));
        }
        client.write(frame.right(1));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), sampleMessage());
        QTRY_VERIFY(client.bytesAvailable() >= 1);
        QCOMPARE(client.read(1), QByteArray(1, InstanceMessageFrame::acknowledgement));
    }

    void malformedLengthIsDroppedAndServingGoesOn_data()
    {
        QTest::addColumn<quint32>("declaredLength");
        QTest::newRow("largest length") << quint32(0xFFFFFFFFu);
        QTest::newRow("one byte over the limit") << InstanceMessageFrame::maxPayloadBytes + 1;
    }

    void malformedLengthIsDroppedAndServingGoesOn()
    {
        QFETCH(quint32, declaredLength);
        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QLocalSocket client;
        client.connectToServer(SingleInstance::socketPathForKey(running.key()));
        QVERIFY(client.waitForConnected(2000));
        QByteArray header(InstanceMessageFrame::headerBytes, '\0');
        // The length stands first in the header, in big-endian order. Six payload bytes follow,
        // far fewer than declared.
        qToBigEndian(declaredLength, header.data());
        client.write(header + QByteArray("a.sor\""));
        // The connection has to be closed on the length alone. A receiver that waited for the
        // declared bytes would keep it open and fail here.
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(client.bytesAvailable(), qint64(0));
        QCOMPARE(received.count(), 0);

        QCOMPARE(sendingExitCode(QStringLiteral("b.sor\""), 5000), peerAcknowledged);
        QCOMPARE(received.count(), 1);
    }

    void activationWindowComesForwardAfterTheMessageIsHandled_data()
    {
        QTest::addColumn<bool>("activateOnMessage");
        QTest::newRow("activate on message") << true;
        QTest::newRow("window only registered") << false;
    }

    void activationWindowComesForwardAfterTheMessageIsHandled()
    {
        QFETCH(bool, activateOnMessage);
        QWidget other;
        other.show();
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());

        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        bool minimisedWhileHandled = false;
        // The slot records the window's state during the signal. Coming forward first would let
        // the window show before the message has been dealt with.
        connect(&running, &SingleInstance::messageReceived, &window,
                [&] { minimisedWhileHandled = window.isMinimized(); });
        running.setActivationWindow(&window, activateOnMessage);
        QCOMPARE(running.activationWindow(), &window);
        // Another window is made active first, so that a change of the active window, or its
        // absence, can be told afterwards.
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        QCOMPARE(sendingExitCode(QString(), 5000), peerAcknowledged);
        QVERIFY(minimisedWhileHandled);
        if (activateOnMessage) {
            QVERIFY(!window.isMinimized());
            // Activation goes through the window system and may arrive later, hence the retrying
            // comparison.
            QTRY_COMPARE(QApplication::activeWindow(), &window);
        } else {
            QVERIFY(window.isMinimized());
            QCOMPARE(QApplication::activeWindow(), &other);
        }
    }

    // Once the main window is gone the instance lets go at once: a later start becomes the
    // running instance itself, also when it lets go from within the slot of a message.
    void releasedInstanceIsReachedNoMore_data()
    {
        QTest::addColumn<bool>("fromMessageSlot");
        QTest::newRow("released") << false;
        QTest::newRow("released by the message's slot") << true;
    }

    void releasedInstanceIsReachedNoMore()
    {
        QFETCH(bool, fromMessageSlot);
        SingleInstance running;
        QVERIFY(!running.sendMessage(QString(), 1000));
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        if (fromMessageSlot) {
            // Releasing inside the slot takes the server down while a message is being handled.
            // The sender must still get its acknowledgement, or it would treat the message as
            // undelivered.
            connect(&running, &SingleInstance::messageReceived, this, [&running] { running.release(); });
            QCOMPARE(sendingExitCode(QStringLiteral("a.sor\""), 5000), peerAcknowledged);
            QCOMPARE(received.count(), 1);
        } else {
            running.release();
        }
        QVERIFY(!running.isPrimary());
        // The key outlives the release, so the path can still be asked for; the socket file itself
        // must be gone.
        QVERIFY(!QFileInfo::exists(SingleInstance::socketPathForKey(running.key())));
        QCOMPARE(sendingExitCode(QStringLiteral("b.sor\""), 5000), peerBecameRunningInstance);
        QCOMPARE(received.count(), fromMessageSlot ? 1 : 0);
    }

private:
    // The lock file a killed instance leaves: its process id no longer runs.
    static void writeLockOfFinishedProcess(const QString &lockPath)
    {
        QProcess finished;
        finished.start(peerProgram(), QStringList());
        QVERIFY(finished.waitForStarted(TestTime::deadlineMs(30000)));
        // The id is read while the process is known to have started, because QProcess reports 0
        // once it has finished.
        const qint64 pid = finished.processId();
        QVERIFY(finished.waitForFinished(TestTime::deadlineMs(30000)));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The lines follow QLockFile's own format: process id, program, host name. The host has to
        // be this one, since a process id says nothing about a process on another machine.
        lock.write(QByteArray::number(pid) + '\n' + peerProgram().toUtf8() + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
};

// The window tests need a QApplication, which QTEST_MAIN creates when the widgets module is in
// use.
QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
