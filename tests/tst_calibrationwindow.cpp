/*
 * Drives the calibration window through its public calls and child widgets and checks the outcome,
 * the text, the progress bar and the OK button. A fake link answers at once and records the
 * widgets' state from inside the call, while the window still waits; the last test puts a device
 * manager and a simulated instrument behind the same window. Showing the window does not calibrate
 * at once, so each test shows it first and then lets the event loop run until the outcome or the
 * number of calls has changed.
 */
#include "app/CrossThreadTypes.h"
#include "instrument/NoDeviceLink.h"
#include "instrument/OvixDevice.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/SimUsbBus.h"
#include "support/TestTime.h"
#include "windows/CalibrationWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include <memory>

// The calibration window's outcomes: confirmed, not confirmed, refused while measuring; a new
// calibration on each show by the program but none when the window system restores it.
namespace
{
const int Bound = TestTime::deadlineMs(5000);

// Answers Calibrate as told and records how the window looked while it waited.
class FakeLink : public NoDeviceLink
{
public:
    bool confirms = true;
    int calls = 0;
    // Guarded because the window may delete itself on close; the pointer then reads null instead
    // of dangling. It is also null when a test sets no window, and then nothing is recorded.
    QPointer<CalibrationWindow> window;
    // Starts as true, the value the test rejects, so a calibration that recorded nothing cannot
    // pass for one with the button disabled.
    bool okEnabledDuringCalibration = true;
    QString textDuringCalibration;

    bool Calibrate() override
    {
        ++calls;
        if (window) {
            okEnabledDuringCalibration = window->findChild<QPushButton *>(QStringLiteral("bOK"))->isEnabled();
            textDuringCalibration = window->findChild<QLabel *>(QStringLiteral("label"))->text();
        }
        return confirms;
    }
};

QString labelText(CalibrationWindow *w)
{
    return w->findChild<QLabel *>(QStringLiteral("label"))->text();
}

bool okEnabled(CalibrationWindow *w)
{
    return w->findChild<QPushButton *>(QStringLiteral("bOK"))->isEnabled();
}

/// "value/maximum" of the progress bar.
QString bar(CalibrationWindow *w)
{
    auto *b = w->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    return QStringLiteral("%1/%2").arg(b->value()).arg(b->maximum());
}

/// What the window system sends when it maps a minimised window again.
void restoreFromMinimised(QWidget *w)
{
    QShowEvent show;
    // An event built in code counts as sent by the program. This flag is what tells a restore by
    // the window system from a call of show().
    QSpontaneKeyEvent::setSpontaneous(&show);
    // event() is protected in QWidget but public in QObject. The cast gets past that, and the
    // virtual call still reaches the window's own handler.
    static_cast<QObject *>(w)->event(&show);
}
} // namespace

class TestCalibrationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CrossThreadTypes::registerAll(); }

    void outcomes_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<int>("outcome");
        QTest::newRow("confirmed") << true << false << 1 << "Device is successfully calibrated"
                                   << "1/1" << int(CalibrationWindow::Calibrated);
        QTest::newRow("not confirmed")
            << false << false << 1 << "Calibration failed: the device did not confirm it"
            << "0/1" << int(CalibrationWindow::NotConfirmed);
        QTest::newRow("measuring") << true << true << 0
                                   << "The device cannot be calibrated while a measurement is running"
                                   << "0/1" << int(CalibrationWindow::RefusedWhileMeasuring);
    }

    void outcomes()
    {
        QFETCH(bool, confirms);
        QFETCH(bool, measuring);
        FakeLink link;
        link.confirms = confirms;
        // On the heap, since the window deletes itself when closed; the pointer turning null at
        // the end proves it.
        QPointer<CalibrationWindow> w = new CalibrationWindow(&link, [measuring] { return measuring; });
        link.window = w;
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        w->show();
        // Busy until the event loop runs the calibration, after the window has appeared.
        QCOMPARE(link.calls, 0);
        QVERIFY(!okEnabled(w));
        // A range of 0 to 0 is Qt's busy indicator; -1 is the value of a reset bar, one below its
        // minimum.
        QCOMPARE(bar(w), QStringLiteral("-1/0"));
        QCOMPARE(labelText(w), QStringLiteral("Calibration is in progress..."));
        QVERIFY(QTest::qWaitFor([&] { return w->outcome() != CalibrationWindow::InProgress; }, Bound));
        QTEST(link.calls, "calls");
        // A refused calibration does not reach the link, so there is nothing recorded to compare.
        if (link.calls) {
            QVERIFY(!link.okEnabledDuringCalibration);
            QCOMPARE(link.textDuringCalibration, QStringLiteral("Calibration is in progress..."));
        }
        QTEST(int(w->outcome()), "outcome");
        QTEST(labelText(w), "text");
        QTEST(bar(w), "progress");
        QVERIFY(okEnabled(w));

        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bOK")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, Bound)); // closed and gone
    }

    void restoringFromMinimisedDoesNotCalibrateAgain()
    {
        FakeLink link;
        CalibrationWindow w(&link);
        // This window lives on the stack, so it must not delete itself when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return link.calls == 1; }, Bound));
        restoreFromMinimised(&w);
        // A second calibration would start from the event loop, so the loop gets time to run
        // before the count is checked.
        QTest::qWait(50);
        QCOMPARE(link.calls, 1);
        QCOMPARE(w.outcome(), CalibrationWindow::Calibrated);

        // Shown again by the program: a new calibration.
        w.hide();
        // The opposite answer makes the second outcome differ from the first, so a result left
        // over from before would show.
        link.confirms = false;
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return link.calls == 2; }, Bound));
        QCOMPARE(w.outcome(), CalibrationWindow::NotConfirmed);
    }

    void deviceManagerGoneIsAFailure()
    {
        auto link = std::make_unique<FakeLink>();
        CalibrationWindow w(link.get());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // The link dies after the window got its address and before the calibration runs, so the
        // window has to notice the loss by itself.
        link.reset();
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.outcome() != CalibrationWindow::InProgress; }, Bound));
        QCOMPARE(w.outcome(), CalibrationWindow::NotConfirmed);
    }

    // The real device manager with a simulated type 1 instrument on a pseudo-terminal.
    void calibratesASimulatedInstrument_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::newRow("confirmed") << true;
        QTest::newRow("not confirmed") << false;
    }

    void calibratesASimulatedInstrument()
    {
        QFETCH(bool, confirms);
        auto config = SimSerialInstrument::type1();
        config.confirmsCalibration = confirms;
        SimSerialInstrument sim(config);
        QVERIFY(sim.isValid());
        UsbTimings timings;
        timings.pollMs = 50;
        timings.calibrationReplyMs = 300;
        OvixDevice device(SimUsbBus({&sim}).setup(timings));
        // The spy must exist before polling starts, or an early detection would be missed and the
        // wait would run to its limit.
        QSignalSpy detected(&device, &DeviceLink::DeviceDetected);
        device.StartPolling();
        QVERIFY(detected.wait(Bound));

        CalibrationWindow w(&device);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.outcome() != CalibrationWindow::InProgress; }, Bound));
        QCOMPARE(w.outcome(), confirms ? CalibrationWindow::Calibrated : CalibrationWindow::NotConfirmed);
        QCOMPARE(device.IsCalibrated(), confirms);
        // The length is given because the last byte is zero and would otherwise end the string
        // early. The count of one holds for both rows: a missing confirmation does not make the
        // window send the command again.
        QCOMPARE(sim.count(QByteArray("\x13W\0", 3)), 1);
    }
};

QTEST_MAIN(TestCalibrationWindow)
#include "tst_calibrationwindow.moc"
