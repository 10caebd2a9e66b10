/*
 * Drives OvixDevice against simulated instruments and compares what it announces with what they
 * were set up to answer. A check creates its instruments, hands them to a new device, mostly
 * through makeDevice(), and calls TimerTicks() itself: a tick searches while nothing is held, and
 * otherwise looks whether the held instrument is still there. The device's signals fill detections
 * and disconnections, which cleanup() empties after each row. Serial instruments are identified
 * within the tick, so their results are read straight after it, while a HID identification goes on
 * in the event loop and has to be waited for.
 */
#include "app/CrossThreadTypes.h"
#include "instrument/OvixDevice.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/DeviceTypeRows.h"
#include "support/FastInstrumentTimings.h"
#include "support/SimUsbBus.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Search and identification of the USB instruments by the device manager: the serial ones
// (device types 1 to 3) through the real termios link on the simulated instruments'
// pseudo-terminals, the HID one (type 4) through the HID interface.
namespace
{

/// What DeviceDetected carried.
struct Detected {
    // The signal handlers fill this struct by position, so a change in the order of the fields has
    // to be made in both of them too.
    int type = 0;
    bool extended = false;
    int variant = 0;
    bool highRes = false;
    int dwm = 0;
    int wavelength = 0;
    int count = 0;
    QList<short> waves;
    QString serial, name, model;
};

} // namespace

class TestUsbIdentification : public QObject
{
    Q_OBJECT

private:
    // Kept beside the device so that a check can change the listed ports while the device runs,
    // and can read how often a port or HID interface was opened.
    std::shared_ptr<SimSerialPorts> ports;
    std::shared_ptr<SimHidBackend> hid;
    std::unique_ptr<OvixDevice> device;
    QList<Detected> detections;
    int disconnections = 0;

    // Builds the device on a bus of the given instruments and keeps the bus's two backends. The
    // signals are connected before the caller's first tick, because a serial instrument is
    // announced inside TimerTicks() and would otherwise be missed.
    void makeDevice(const QList<SimSerialInstrument *> &sims,
                    const QList<std::shared_ptr<SimHidInstrument>> &hidSims = {},
                    const UsbTimings &timings = FastInstrumentTimings::usb())
    {
        const SimUsbBus bus(sims, hidSims);
        ports = bus.ports;
        hid = bus.hid;
        device = std::make_unique<OvixDevice>(bus.setup(timings));
        connect(device.get(), &OvixDevice::DeviceDetected, this, [this](UsbProtocol::Identity i) {
            detections.append({i.deviceType, i.extendedRange, i.samplingVariant, i.highResolution,
                               i.twoWavelengthModule, i.wavelength, i.wavelengthCount, i.wavelengths,
                               i.serial, i.name, i.model});
        });
        connect(device.get(), &OvixDevice::DeviceDisconnected, this, [this] { ++disconnections; });
    }

    void makeDevice(SimSerialInstrument &sim, const UsbTimings &timings = FastInstrumentTimings::usb())
    {
        makeDevice(QList<SimSerialInstrument *>{&sim}, {}, timings);
    }

private slots:
    void initTestCase() { CrossThreadTypes::registerAll(); }

    void cleanup()
    {
        // The device goes first. Deleting it ends its connections, and anything it still signals
        // while going is wiped by the lines that follow.
        device.reset();
        ports.reset();
        hid.reset();
        detections.clear();
        disconnections = 0;
    }

    void identityFollowsTheReply_data()
    {
        using Config = SimSerialInstrument::Config;
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("expected"); // type ext variant highres dwm nw nwl serial name model
        // Not part of the string, since it is read through IsCalibrated() and is not carried by
        // the signal.
        QTest::addColumn<bool>("calibrated");

        // Each row stores a copy of c as it stands. A changed setting carries on into the
        // following rows until c is made anew from type1(), type2() or type3().
        Config c = SimSerialInstrument::type1();
        QTest::newRow("type 1, options byte 4 = 1") << c << "1 0 0 1 0 1310 1 4021 Sim-OTDR Tx1" << false;
        // Value 2 gives extended ranges and variant 1, while value 1 gives neither. FF in the next
        // row has to come out like 1: taken as the unsigned number 255 it would pass for a value
        // above 1.
        c.optionsByte4 = 2;
        QTest::newRow("type 1, options byte 4 = 2") << c << "1 1 1 1 0 1310 1 4021 Sim-OTDR Tx1" << false;
        c.optionsByte4 = 0xFF; // -1 as a signed byte
        QTest::newRow("type 1, options byte 4 = FF") << c << "1 0 0 1 0 1310 1 4021 Sim-OTDR Tx1" << false;
        c = SimSerialInstrument::type1();
        c.answersOptions = false;
        QTest::newRow("type 1, no options reply") << c << "1 0 0 0 0 1310 1 4021 Sim-OTDR Tx1" << false;
        c = SimSerialInstrument::type1();
        // Two wavelengths together with an options reply mark a two-wavelength module: its flag is
        // 1 and the count is announced as 5. Without the options reply, as in the row after it,
        // the count stays 2 and the flag 0.
        c.wavelengthCount = 2;
        QTest::newRow("type 1, two-wavelength module") << c << "1 0 0 1 1 1310 5 4021 Sim-OTDR Tx1" << false;
        c.answersOptions = false;
        QTest::newRow("type 1, two wavelengths, no options")
            << c << "1 0 0 0 0 1310 2 4021 Sim-OTDR Tx1" << false;
        c = SimSerialInstrument::type1();
        // The two rows differ in the lowest bit only: 11 counts as calibrated, 10 does not.
        c.calibrationByte = 0x11;
        QTest::newRow("type 1, calibrated") << c << "1 0 0 1 0 1310 1 4021 Sim-OTDR Tx1" << true;
        c.calibrationByte = 0x10;
        QTest::newRow("type 1, byte 40 = 10") << c << "1 0 0 1 0 1310 1 4021 Sim-OTDR Tx1" << false;
        c = SimSerialInstrument::type1();
        // Type 1 shows its serial number as a signed number, so FF FF FF FF reads -1. Types 2 and
        // 3 show the same bytes as 4294967295.
        c.serialNumber = 0xFFFFFFFF;
        c.modelCode = 7;
        c.wavelength = 1625;
        QTest::newRow("type 1, serial FF FF FF FF, model 7")
            << c << "1 0 0 1 0 1625 1 -1 Sim-OTDR ---" << false;
        c = SimSerialInstrument::type1();
        c.name = "ABCDEFGHIJKLMNOP"; // longer than its 13-byte field
        c.modelCode = 3;
        QTest::newRow("type 1, name fills its field")
            << c << "1 0 0 1 0 1310 1 4021 ABCDEFGHIJKLM Tx0+" << false;

        c = SimSerialInstrument::type3();
        QTest::newRow("type 3") << c << "3 0 0 0 0 1550 1 7007 Sim-H Tx2" << false;
        c.serialNumber = 0xFFFFFFFF;
        c.modelCode = 7;
        QTest::newRow("type 3, serial FF FF FF FF, model 7")
            << c << "3 0 0 0 0 1550 1 4294967295 Sim-H ---" << false;

        c = SimSerialInstrument::type2();
        QTest::newRow("type 2, hardware 161, flag 0") << c << "2 1 1 1 0 1310 2 5150 Sim-CDC Tx0" << true;
        // For type 2 the hardware number decides: 128 has no extended ranges, 129 has them with
        // variant 0, 154 with flag 1 gives variant 2, and 165 with flag 0 gives variant 3. High
        // resolution is off at 154 and on at 161 and 165.
        c.description.hardwareNumber = 128;
        QTest::newRow("type 2, hardware 128") << c << "2 0 0 0 0 1310 2 5150 Sim-CDC Tx0" << true;
        c.description.hardwareNumber = 129;
        QTest::newRow("type 2, hardware 129") << c << "2 1 0 0 0 1310 2 5150 Sim-CDC Tx0" << true;
        c.description.hardwareNumber = 154;
        c.description.variantFlag = 1;
        QTest::newRow("type 2, hardware 154, flag 1") << c << "2 1 2 0 0 1310 2 5150 Sim-CDC Tx0" << true;
        c.description.hardwareNumber = 165;
        c.description.variantFlag = 0;
        QTest::newRow("type 2, hardware 165, flag 0") << c << "2 1 3 1 0 1310 2 5150 Sim-CDC Tx0" << true;
        c = SimSerialInstrument::type2();
        c.description.serialNumber = 0xFFFFFFFF;
        c.description.modelCode = 7;
        QTest::newRow("type 2, serial FF FF FF FF, model 7")
            << c << "2 1 1 1 0 1310 2 4294967295 Sim-CDC ---" << true;
    }

    void identityFollowsTheReply()
    {
        QFETCH(SimSerialInstrument::Config, config);
        QFETCH(QString, expected);
        QFETCH(bool, calibrated);
        SimSerialInstrument sim(config);
        QVERIFY(sim.isValid());
        makeDevice(sim);
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        const Detected &d = detections[0];
        // Joining the ten fields makes a mismatch show the whole identity at once. The bool fields
        // print as 0 or 1.
        const QString got = QStringList{QString::number(d.type),
                                        QString::number(d.extended),
                                        QString::number(d.variant),
                                        QString::number(d.highRes),
                                        QString::number(d.dwm),
                                        QString::number(d.wavelength),
                                        QString::number(d.count),
                                        d.serial,
                                        d.name,
                                        d.model}
                                .join(QLatin1Char(' '));
        QCOMPARE(got, expected);
        QCOMPARE(device->IsCalibrated(), calibrated);
        QVERIFY(device->IsConnected());
        QCOMPARE(device->portName(), sim.node());
        // What the main window reads when it prepares a measurement trace.
        const UsbProtocol::Identity info = device->GetDeviceInfo();
        QCOMPARE(info.deviceType, d.type);
        QCOMPARE(int(info.wavelengthCount), d.count);
        QCOMPARE(info.wavelengths, d.waves);
        QCOMPARE(info.serial, d.serial);
        QCOMPARE(info.model, d.model);
        // These two are expected to be false and 0 even in rows where the signal carried 1, such
        // as type 1 with options byte 4 = 1. GetDeviceInfo() does not pass them on, so they cannot
        // be compared with d.
        QVERIFY(!info.highResolution);
        QCOMPARE(int(info.twoWavelengthModule), 0);
    }

    void wavelengthListKeepsTheListedOnes()
    {
        auto config = SimSerialInstrument::type2();
        // The description in the reply holds 1310, 0, 1550, 0 with codes 3, 9, 7, 9.
        QByteArray d = UdpProtocol::encodeDeviceDescription(config.description);
        // The slots are little-endian: 1E 05 is 0x051E = 1310 and 0E 06 is 0x060E = 1550. The
        // codes 9 belong to the empty slots and have to vanish with them, leaving 3 and 7.
        const quint8 slotBytes[] = {0x1E, 0x05, 0, 0, 0x0E, 0x06, 0, 0, 3, 9, 7, 9};
        // Offsets 23 to 34 of the description hold the four two-byte slots and then their four
        // codes.
        for (int i = 0; i < 12; ++i)
            d[23 + i] = char(slotBytes[i]);
        config.descriptionBytes = d;
        SimSerialInstrument sim(config);
        makeDevice(sim);
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].waves, (QList<short>{1310, 1550}));
        QCOMPARE(device->identity().waveCodes, (QList<unsigned char>{3, 7}));
        QCOMPARE(detections[0].count, 2);
        QCOMPARE(detections[0].wavelength, 1310);
    }

    void silentType1IsNotAnnounced()
    {
        SimSerialInstrument sim(SimSerialInstrument::ofType(1));
        sim.setSilent(true);
        makeDevice(sim, FastInstrumentTimings::usbSilent());
        // ignoreMessage() also demands the message: the check fails if this exact warning does not
        // come. It has to be set up before the tick that prints it.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("USB instrument search: " + sim.node() +
                                                      ": the instrument did not identify itself"));
        QElapsedTimer clock;
        clock.start();
        device->TimerTicks();
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(1000));
        QVERIFY(detections.isEmpty());
        QVERIFY(!device->IsConnected());
        // The port was let go: it opens again, and the search goes on.
        sim.setSilent(false);
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].type, 1);
    }

    void type2Or3WithoutIdentityIsAnnouncedByItsType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("garbage"); // before every reply; empty: no reply at all
        QTest::newRow("type 2, silent") << 2 << QByteArray();
        QTest::newRow("type 3, silent") << 3 << QByteArray();
        QTest::newRow("type 2, garbled") << 2 << QByteArray("\xff\xfe garbage");
        QTest::newRow("type 3, garbled") << 3 << QByteArray("\xff\xfe garbage");
    }
    void type2Or3WithoutIdentityIsAnnouncedByItsType()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, garbage);
        // A type 2 instrument with its wavelength list comes first: nothing of it may stay.
        auto first = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type2());
        makeDevice(*first, FastInstrumentTimings::usbSilent());
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QVERIFY(!detections[0].waves.isEmpty());
        // The loss is noticed at a tick. The tick below reports it, and the one after listOnly()
        // finds the new instrument, so each exchange of instruments takes two ticks.
        first->unplug();
        device->TimerTicks();
        QCOMPARE(disconnections, 1);

        SimSerialInstrument sim(SimSerialInstrument::ofType(type));
        // Only the identity request stays unanswered here: h for type 2 and byte 04 for type 3.
        if (garbage.isEmpty())
            sim.setNeverAnswer(type == 2 ? QByteArray("h") : QByteArray("\x04", 1));
        else
            sim.setGarbage(garbage);
        ports->listOnly(sim);
        QElapsedTimer clock;
        clock.start();
        device->TimerTicks();
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(1000));
        QCOMPARE(detections.size(), 2);
        const Detected &d = detections[1];
        QCOMPARE(d.type, type);
        // Dashes stand for the texts that were never read. The type is still right, so it cannot
        // depend on the reply; a type 1 in the same state is not announced at all.
        QCOMPARE(d.serial, QStringLiteral("---"));
        QCOMPARE(d.name, QStringLiteral("---"));
        QCOMPARE(d.model, QStringLiteral("---"));
        QVERIFY(d.waves.isEmpty());
        QCOMPARE(d.count, 0);
        QVERIFY(!d.extended && d.variant == 0 && !d.highRes && d.dwm == 0);
        QVERIFY(device->identity().waveCodes.isEmpty());
        QVERIFY(device->IsConnected());
        QCOMPARE(device->portName(), sim.node());
        // The port stays held: the next tick checks presence and announces nothing more.
        device->TimerTicks();
        QCOMPARE(detections.size(), 2);
        QCOMPARE(disconnections, 1);
    }

    void garbledRepliesAreNotTakenForAnIdentity_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::newRow("text") << QByteArray("\xff\xfe garbage");
        QTest::newRow("a lead byte alone") << QByteArray("\x13");
        // This is the head of the reply to q, the options request, so looking at the first byte
        // alone would let it through. The length is given because the zeros inside would end a C
        // string.
        QTest::newRow("another reply's head") << QByteArray("\x13q\0\0\x02", 5);
    }

    void garbledRepliesAreNotTakenForAnIdentity()
    {
        QFETCH(QByteArray, garbage);
        SimSerialInstrument sim(SimSerialInstrument::type1());
        sim.setGarbage(garbage);
        makeDevice(sim);
        QTest::ignoreMessage(QtWarningMsg, qPrintable("USB instrument search: " + sim.node() +
                                                      ": the instrument did not identify itself"));
        device->TimerTicks();
        QVERIFY(detections.isEmpty());
        QVERIFY(!device->IsConnected());
        // With clean replies the very next tick has to succeed, so the failed try may leave
        // neither a held port nor old bytes in the way.
        sim.setGarbage(QByteArray());
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
    }

    void missingOptionsReplyClearsTheOptions()
    {
        auto config = SimSerialInstrument::type1();
        // With an options reply this value would announce extended ranges, so false below shows
        // that nothing is made up for a reply that did not come.
        config.optionsByte4 = 2;
        SimSerialInstrument sim(config);
        sim.setNeverAnswer("q");
        makeDevice(sim, FastInstrumentTimings::usbSilent());
        QElapsedTimer clock;
        clock.start();
        device->TimerTicks();
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(1000));
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].extended, false);
        QCOMPARE(detections[0].highRes, false);
        QCOMPARE(device->identity().optionsReply, false);
    }

    void theLastCandidateIsTaken()
    {
        SimSerialInstrument first(SimSerialInstrument::type1());
        SimSerialInstrument last(SimSerialInstrument::type3());
        makeDevice({&first, &last});
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].type, 3);
        QCOMPARE(device->portName(), last.node());
        // One open in total and no request to the first instrument: the candidate that is passed
        // over is not even probed.
        QCOMPARE(ports->opens, 1);
        QCOMPARE(first.requests().size(), 0);
    }

    void aSecondInstrumentCarriesNothingOfTheFirst()
    {
        auto config = SimSerialInstrument::type1();
        // These settings make the first instrument calibrated, with extended ranges, high
        // resolution and the two-wavelength flag. A type 3 announces none of them, so a value left
        // over from the first would show.
        config.calibrationByte = 0x11;
        config.optionsByte4 = 2;
        config.wavelengthCount = 2;
        auto first = std::make_unique<SimSerialInstrument>(config);
        makeDevice(*first);
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QVERIFY(device->IsCalibrated());
        first->unplug();
        device->TimerTicks();
        QCOMPARE(disconnections, 1);

        auto second = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type3());
        ports->listOnly(*second);
        device->TimerTicks();
        QCOMPARE(detections.size(), 2);
        // The reference points into detections and is used only before the next announcement, as
        // appending may move the elements.
        const Detected &d = detections[1];
        QCOMPARE(d.type, 3);
        QCOMPARE(d.extended, false);
        QCOMPARE(d.variant, 0);
        QCOMPARE(d.highRes, false);
        QCOMPARE(d.dwm, 0);
        QVERIFY(d.waves.isEmpty());
        QVERIFY(!device->IsCalibrated());

        // And a type 3 after a type 2 lists no wavelengths of the type 2.
        second->unplug();
        device->TimerTicks();
        auto third = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type2());
        ports->listOnly(*third);
        device->TimerTicks();
        QCOMPARE(detections.size(), 3);
        third->unplug();
        device->TimerTicks();
        auto fourth = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type3());
        ports->listOnly(*fourth);
        device->TimerTicks();
        QCOMPARE(detections.size(), 4);
        QVERIFY(detections[3].waves.isEmpty());
        QVERIFY(device->identity().waveCodes.isEmpty());
        // The type 2 before it announced extended ranges, so a leftover would show here as well.
        QCOMPARE(detections[3].extended, false);
    }

    void aPortHeldElsewhereIsNotAnnounced()
    {
        SimSerialInstrument sim(SimSerialInstrument::type1());
        // Not used again, but it has to live to the end of the check: the port counts as in use
        // for as long as this link exists.
        auto other = TermiosSerialLinkHolder(sim.node());
        makeDevice(sim);
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable("USB instrument search: " + sim.node() + ": in use by another program"));
        device->TimerTicks();
        QVERIFY(detections.isEmpty());
        QVERIFY(!device->IsConnected());
        // No request may reach an instrument that another program is working with.
        QCOMPARE(sim.requests().size(), 0);
    }

    // --- the HID instrument -----------------------------------------------------------------

    void hidIdentityFollowsTheReport_data()
    {
        using Config = SimHidInstrument::Config;
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("expected"); // serial name nw nwl model
        Config c;
        QTest::newRow("type 4") << c << "9009 Sim-HID 1625 1 Tx0";
        c.serialNumber = 0xFFFFFFFF;
        // HID model codes have their own meaning: 0 is Tx2 and 1 is Tx1. An unknown code gives an
        // empty text, where the serial instruments give dashes.
        c.modelCode = 0;
        QTest::newRow("serial FF FF FF FF, model 0") << c << "4294967295 Sim-HID 1625 1 Tx2";
        c = Config();
        c.modelCode = 1;
        c.name = "A much longer instrument name";
        QTest::newRow("long name, model 1") << c << "9009 A much longer instrument name 1625 1 Tx1";
        c = Config();
        c.modelCode = 3; // HID instruments know models 0 to 2 only
        c.wavelengthCount = 2;
        c.wavelength = 1310;
        // The expected text ends in a space because join() puts its separator before the empty
        // model too.
        QTest::newRow("model 3") << c << "9009 Sim-HID 1310 2 ";
    }

    void hidIdentityFollowsTheReport()
    {
        QFETCH(SimHidInstrument::Config, config);
        QFETCH(QString, expected);
        auto sim = std::make_shared<SimHidInstrument>(config);
        makeDevice({}, {sim});
        device->TimerTicks();
        OVIX_TRY_COMPARE(detections.size(), 1, 3000);
        const Detected &d = detections[0];
        QCOMPARE(d.type, 4);
        QCOMPARE(
            QStringList({d.serial, d.name, QString::number(d.wavelength), QString::number(d.count), d.model})
                .join(QLatin1Char(' ')),
            expected);
        QVERIFY(!d.extended && d.variant == 0 && !d.highRes && d.dwm == 0 && d.waves.isEmpty());
        // Only the instrument's interface was opened: vendor 0 is no wildcard here.
        QCOMPARE(hid->opens, 1);
        QCOMPARE(sim->count(4), 1);
        const QByteArray request = sim->written().first();
        // The request fills the whole 65-byte output report. Byte 0 is the report number, 0 here,
        // and the request code 4 follows it.
        QCOMPARE(request.size(), 65);
        QCOMPARE(request.left(3), QByteArray("\x00\x04\x00", 3));
    }

    void serialInstrumentsComeBeforeTheHidOne()
    {
        SimSerialInstrument serial(SimSerialInstrument::type3());
        auto sim = std::make_shared<SimHidInstrument>();
        makeDevice({&serial}, {sim});
        device->TimerTicks();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].type, 3);
        QCOMPARE(hid->opens, 0);
        // A HID identification would finish later, in the event loop, so a missing second
        // announcement means something only after a wait.
        QTest::qWait(100);
        QCOMPARE(detections.size(), 1);
    }

    void hidSizesAreChecked_data()
    {
        using Config = SimHidInstrument::Config;
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("warning");
        Config c;
        // Each row spoils one length and leaves the other at its default, 2113 bytes for input and
        // 65 for output, as the expected warnings show.
        c.inputLength = 4;
        QTest::newRow("input report too short") << c << "unusable report lengths (input 4, output 65 bytes)";
        c = Config();
        c.outputLength = 0;
        QTest::newRow("no output report") << c << "unusable report lengths (input 2113, output 0 bytes)";
        c = Config();
        c.inputLength = 1 << 20;
        QTest::newRow("input report too long")
            << c << "unusable report lengths (input 1048576, output 65 bytes)";
    }

    void hidSizesAreChecked()
    {
        QFETCH(SimHidInstrument::Config, config);
        QFETCH(QString, warning);
        auto sim = std::make_shared<SimHidInstrument>(config);
        makeDevice({}, {sim});
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("USB instrument search: " + config.path + ": " + warning));
        device->TimerTicks();
        // No announcement is due, so the wait is for the end of the identification and not for a
        // signal.
        OVIX_TRY_VERIFY(!device->isIdentifyingHid(), 3000);
        QVERIFY(detections.isEmpty());
        QVERIFY(!device->IsConnected());
    }

    // A HID instrument whose identity report does not come within the bound, or cannot be read
    // as one: announced by its type from the USB id, without a name; the wait never blocks.
    void hidWithoutIdentityIsAnnouncedByItsType_data()
    {
        QTest::addColumn<int>("inputLength");
        QTest::addColumn<int>("nameLength"); // below 0: the name's own
        QTest::addColumn<bool>("answers");
        QTest::newRow("no report") << 2113 << -1 << false;
        // The fields after the name would lie beyond the report.
        QTest::newRow("a name past the report's end") << 64 << 50 << true;
    }
    void hidWithoutIdentityIsAnnouncedByItsType()
    {
        QFETCH(int, inputLength);
        QFETCH(int, nameLength);
        QFETCH(bool, answers);
        SimHidInstrument::Config config;
        config.inputLength = inputLength;
        config.nameLength = nameLength;
        auto sim = std::make_shared<SimHidInstrument>(config);
        // With false the reply bound runs out; with true a report comes but cannot be read as an
        // identity. Both ways have to end in the same announcement.
        sim->setAnswersIdentity(answers);
        makeDevice({}, {sim}, FastInstrumentTimings::usbSilent());
        QElapsedTimer clock;
        clock.start();
        device->TimerTicks();
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(200)); // the wait does not block the GUI thread
        OVIX_TRY_COMPARE(detections.size(), 1, 3000);
        const Detected &d = detections[0];
        QCOMPARE(d.type, 4);
        QCOMPARE(d.serial, QStringLiteral("---"));
        QCOMPARE(d.name, QStringLiteral("---"));
        QCOMPARE(d.model, QStringLiteral("---"));
        QVERIFY(d.waves.isEmpty());
        QCOMPARE(d.count, 0);
        QCOMPARE(d.wavelength, 0);
        QVERIFY(device->IsConnected());
        // The instrument stays held: the next tick checks presence and announces nothing more.
        device->TimerTicks();
        QVERIFY(!device->isIdentifyingHid());
        QCOMPARE(detections.size(), 1);
        QCOMPARE(disconnections, 0);
    }

    void vanishedHidInstrumentIsNotAnnounced()
    {
        auto sim = std::make_shared<SimHidInstrument>();
        sim->setAnswersIdentity(false);
        makeDevice({}, {sim}, FastInstrumentTimings::usbSilent());
        QTest::ignoreMessage(
            QtWarningMsg, "USB instrument search: /dev/hidraw-sim0: the instrument did not identify itself");
        device->TimerTicks();
        // The unplugging has to fall into the wait for the report, or the check would only cover
        // an instrument that was gone from the start.
        QVERIFY(device->isIdentifyingHid());
        sim->unplug();
        // A silent HID instrument that is still present is announced by its type. This one has
        // gone by the end of the wait, so the result has to be a warning and no announcement.
        OVIX_TRY_VERIFY(!device->isIdentifyingHid(), 3000);
        QVERIFY(detections.isEmpty());
        QVERIFY(!device->IsConnected());
    }

    void hidIdentityAnsweredAfterSecondsIsFound()
    {
        SimHidInstrument::Config config;
        // 2500 ms is below the 3000 ms bound set further down, so the answer is late but still in
        // time.
        config.identityDelayMs = 2500;
        auto sim = std::make_shared<SimHidInstrument>(config);
        const SimUsbBus bus({}, {sim});
        hid = bus.hid;
        UsbTimings timings = FastInstrumentTimings::usb();
        timings.hidReplyMs = UsbTimings().hidReplyMs; // the instrument's own bound: 3000 ms
        device = std::make_unique<OvixDevice>(bus.setup(timings));
        connect(device.get(), &OvixDevice::DeviceDetected, this, [this](UsbProtocol::Identity i) {
            // The fields between type and serial get fixed values here, so only type, serial, name
            // and model say anything in this check.
            detections.append({i.deviceType, false, 0, false, 0, 0, 0, {}, i.serial, i.name, i.model});
        });
        QElapsedTimer clock;
        clock.start();
        device->TimerTicks();
        QVERIFY(clock.elapsed() < 200);
        // The GUI thread goes on meanwhile, and the search does not start a second identification.
        int ticksServed = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticksServed;
            device->TimerTicks();
        });
        tick.start(100);
        // Also ends when the identification stops without an announcement, so a failure shows at
        // once and not after the full 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!detections.isEmpty() || !device->isIdentifyingHid(), 3000 + 2000);
        tick.stop();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0].type, 4);
        QCOMPARE(detections[0].name, QStringLiteral("Sim-HID"));
        // An earlier announcement could not rest on the delayed report. One made because the bound
        // ran out is ruled out by the name, which would then be dashes.
        QVERIFY(clock.elapsed() >= 2500);
        // About 25 ticks of 100 ms fit into the 2500 ms. Asking for 10 leaves room for a slow
        // machine and still fails if the wait blocks the event loop.
        QVERIFY(ticksServed >= 10);
        // One identity request in spite of all those ticks: a tick during an identification must
        // not send another.
        QCOMPARE(sim->count(4), 1);
        QVERIFY(device->IsConnected());
    }

private:
    // Opens the port as another program would. The local opener is gone on return, while the link
    // lives on with the caller and holds the port until it is destroyed.
    static std::unique_ptr<SerialLink> TermiosSerialLinkHolder(const QString &node)
    {
        SimSerialPorts opener;
        return opener.open(node, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestUsbIdentification)
#include "tst_usbidentification.moc"
