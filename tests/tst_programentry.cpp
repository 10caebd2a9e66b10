#include <QtTest>

#include "platform/SingleInstance.h"
#include "support/TestPaths.h"
#include "support/TestTime.h"

#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

// The program itself, started as separate processes: one instance per key, a later start
// hands over its command line and ends with 0, and a killed instance does not block the next.
class TestProgramEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        program = TestPaths::builtProgram();
        if (program.isEmpty())
            QSKIP("the program was not built beside the tests");
        QVERIFY(home.isValid());
        // Process numbers come round again on a busy machine, and a killed instance of an earlier
        // run leaves its lock and socket behind under the same number: a key of this run alone.
        key = QStringLiteral("programentry-%1-%2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(QRandomGenerator::global()->generate64(), 0, 36);
    }

    void laterStartHandsOverAndEnds()
    {
        QProcess first;
        start(first, {});
        QVERIFY2(waitUntilListening(first), "the first start did not become the running instance");

        QProcess second;
        start(second, {"a.sor", QString::fromUtf8("трасса б.sor")});
        QVERIFY(second.waitForFinished(TestTime::deadlineMs(60000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A killed instance leaves its lock and socket behind; the next start runs regardless.
        first.kill();
        QVERIFY(first.waitForFinished(TestTime::deadlineMs(30000)));
        QProcess third;
        start(third, {});
        QVERIFY2(waitUntilListening(third), "a start after a killed instance did not run");

        QProcess fourth;
        start(fourth, {});
        QVERIFY(fourth.waitForFinished(TestTime::deadlineMs(60000)));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);

        third.terminate();
        if (!third.waitForFinished(5000)) {
            third.kill();
            third.waitForFinished(5000);
        }
    }

private:
    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OVIX_INSTANCE_KEY", key);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.remove("APPDATA");
        env.remove("USERPROFILE");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        QVERIFY(process.waitForStarted(TestTime::deadlineMs(30000)));
    }

    // True once the instance's socket answers, while the process still runs.
    bool waitUntilListening(QProcess &process)
    {
        // A start of the sanitizers' build on a loaded machine takes its time; the deadline
        // only ends a test that fails.
        QDeadlineTimer deadline(TestTime::deadlineMs(60000));
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(SingleInstance::socketPathForKey(key));
            if (probe.waitForConnected(200)) {
                probe.abort();
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    QString program;
    QString key;
    QTemporaryDir home;
};

QTEST_GUILESS_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
