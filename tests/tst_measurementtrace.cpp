/*
 * Checks how a trace is set up for a measurement and how it then takes a block of samples, with no
 * instrument attached. The shared flow is settings first, then a Sorfile built on them, then
 * prepare(), which passes a device identity to initNewMeasurement(); the block tests go on to
 * setMeasurementData(). Saved choices are written into the settings before prepare(), because that
 * call is where they are read and checked against the device. A fresh settings object in a
 * temporary home is built for each test and dropped afterwards, so no choice leaks from one test
 * or table row to the next.
 */
#include <QtTest>

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/myutils.h"
#include "support/TempSettingsHome.h"

#include <memory>

// A measurement trace without an instrument: preparing it from the instrument identity and
// the settings, and taking measured blocks.
class TestMeasurementTrace : public QObject
{
    Q_OBJECT

private:
    // The settings must not outlive the home they were created in. Members are destroyed in
    // reverse order of declaration, so keeping home first preserves that order even without
    // cleanup().
    std::unique_ptr<TempSettingsHome> home;
    std::unique_ptr<ProgramSettings> settings;

    // Stores a full set of choices as if left by an earlier measurement. It has to run before
    // prepare(), since a trace that is already prepared does not look at the saved choices again
    // in these tests. The casts cut the table's ints to one byte, so values must stay within 0 to
    // 255.
    void rememberChoices(int wavelength, int range, int pulse, int resolution, int averaging)
    {
        MeasurementParameters mp;
        mp.wavelengthIndex = quint8(wavelength);
        mp.rangeIndex = quint8(range);
        mp.pulseIndex = quint8(pulse);
        mp.resolutionIndex = quint8(resolution);
        mp.averagingIndex = quint8(averaging);
        settings->setLastMeasurementChoices(mp);
    }

    // Fills in a fixed serial number, mainframe and module, so that a test names just the device
    // type, flag, variant and wavelength data it is about. The empty list means the single
    // wavelength nm is used; sixteenBitFieldsAreClamped() passes a list instead. The settings
    // pointer is borrowed, and the traces are locals that are gone before cleanup() resets it.
    void prepare(Sorfile &trace, quint32 type, bool flag, quint8 variant, qint16 nm = 1310, quint16 kind = 2,
                 int number = 1)
    {
        trace.initNewMeasurement(type, flag, variant, 1, nm, kind, {}, QStringLiteral("1234"),
                                 QStringLiteral("OVX-100"), QStringLiteral("M7"), number, settings.get());
    }

private slots:
    void init()
    {
        // The home comes first so that the settings object is created inside it. A failed QVERIFY
        // returns from init() at once, before any settings exist.
        home = std::make_unique<TempSettingsHome>();
        QVERIFY(home->isValid());
        settings = std::make_unique<ProgramSettings>();
    }

    void cleanup()
    {
        settings.reset();
        home.reset();
    }

    void newMeasurementIsPreparedFromTheSettings()
    {
        // These five values are read back below, in this order, as group index, loss threshold,
        // reflectance threshold, end-of-fiber threshold and backscatter coefficient.
        settings->setAnalysisParameters(146900, 250, 45000, 4000, 790);
        settings->setOperatorName(QStringLiteral("Ann"));
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, false, 0, 1550, 1, 12);

        // The measurement number, 12 here, is appended to the name without a space. There is no
        // path yet, because nothing has been saved.
        QCOMPARE(trace.fileName(), QStringLiteral("New measurement12"));
        QVERIFY(trace.filePath().isEmpty());
        QVERIFY(!trace.hasData());
        QVERIFY(!trace.isModified());
        // A prepared trace already holds 4096 zero points to draw, yet hasData() stays false. Code
        // that needs real samples must therefore ask hasData() and not look at the point count.
        QCOMPARE(trace.pointCount(), 4096);
        QCOMPARE(trace.displayedPoints(), TracePoints(4096, 0));
        QCOMPARE(trace.nominalWavelength(), qint16(1550));
        // The actual wavelength is kept in tenths of a nanometre, so 1550 nm becomes 15500, while
        // the nominal one stays in whole nanometres.
        QCOMPARE(trace.fxdParams().actualWavelength, qint16(15500));
        QCOMPARE(trace.measurementParameters().wavelengthIndex, quint8(1));

        const SorGenParams &gen = trace.genParams();
        // Text fields with nothing to say hold one space, not an empty string. That is the value
        // myutils::isNotBlank() reports as blank.
        QCOMPARE(gen.cableId, QStringLiteral(" "));
        QCOMPARE(gen.comment, QStringLiteral(" "));
        QCOMPARE(gen.fiberType, qint16(652));
        QCOMPARE(gen.currentDataFlag, QStringLiteral("BC"));
        QCOMPARE(gen.operatorName, QStringLiteral("Ann"));
        QCOMPARE(trace.supplierName(), QStringLiteral("Marvex"));
        QCOMPARE(trace.mainframeId(), QStringLiteral("OVX-100"));
        QCOMPARE(trace.mainframeSerial(), QStringLiteral("1234"));
        QCOMPARE(trace.moduleId(), QStringLiteral("M7"));
        QCOMPARE(trace.supParams().other, myutils::usbDeviceName(1));
        QCOMPARE(trace.fxdParams().traceType, QStringLiteral("ST"));
        QCOMPARE(trace.groupIndex(), 146900);
        QCOMPARE(trace.lossThreshold(), quint16(250));
        QCOMPARE(trace.reflectanceThreshold(), quint16(45000));
        QCOMPARE(trace.endOfFiberThreshold(), quint16(4000));
        QCOMPARE(trace.backscatterCoefficient(), qint16(790));
        QCOMPARE(trace.fxdParams().noiseFloorLevel, quint16(65535));
        QVERIFY(trace.dataSpacing() > 0);
        QCOMPARE(trace.pulseWidth(), qint16(100)); // default pulse index 3 of the settings
    }

    // Saved choices that the instrument cannot use become its defaults; the range is tested first.
    void savedChoicesAreValidated_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QList<int>>("saved");    // range, pulse, resolution
        QTest::addColumn<QList<int>>("expected"); // range, pulse, resolution
        QTest::addColumn<bool>("highResolution");

        using L = QList<int>;
        // Index 0 is usable here for range, pulse and resolution. Further down, pulse 0 on a
        // standard type 1 is refused, so the flag and variant shift the lower bounds.
        QTest::newRow("fit: type 1 extended, shortest range")
            << 1 << true << 1 << L{0, 0, 0} << L{0, 0, 0} << true;
        QTest::newRow("fit: type 1 extended, pulse 1") << 1 << true << 1 << L{0, 1, 2} << L{0, 1, 2} << false;
        QTest::newRow("fit: type 1 standard") << 1 << false << 0 << L{3, 3, 3} << L{3, 3, 3} << false;
        // Valid range indexes for type 3 run from 0 to 7, so 9 fails. One bad index discards the
        // whole set: pulse 0 and resolution 0 are replaced by 3 as well.
        QTest::newRow("type 3 has 8 ranges") << 3 << false << 0 << L{9, 0, 0} << L{3, 3, 3} << false;
        QTest::newRow("type 3 ignores the flag") << 3 << true << 0 << L{8, 1, 6} << L{3, 3, 3} << false;
        QTest::newRow("pulse below the first") << 1 << false << 0 << L{7, 0, 5} << L{3, 3, 3} << false;
        // Range 0 is replaced together with the faulty pulse 6, giving 3, 3, 3. Mixing a saved
        // range with a default pulse would give a combination nobody chose.
        QTest::newRow("pulse above the last") << 2 << false << 0 << L{0, 6, 0} << L{3, 3, 3} << false;
        // The defaults depend on the device: resolution falls back to 6 for this variant, and the
        // next row falls back to range 5.
        QTest::newRow("resolution below the first") << 2 << false << 3 << L{0, 3, 2} << L{3, 3, 6} << false;
        QTest::newRow("resolution above the last") << 5 << true << 0 << L{0, 1, 1} << L{5, 3, 3} << false;
        QTest::newRow("fit: type 5 variant 4") << 5 << false << 4 << L{0, 0, 0} << L{0, 0, 0} << true;
        // A type that is not recognised gets zeros, even though the saved 3, 3, 3 suits a standard
        // type 1.
        QTest::newRow("unknown device type") << 7 << false << 0 << L{3, 3, 3} << L{0, 0, 0} << true;
    }

    void savedChoicesAreValidated()
    {
        QFETCH(int, type);
        QFETCH(bool, flag);
        QFETCH(int, variant);
        QFETCH(QList<int>, saved);
        QFETCH(QList<int>, expected);

        rememberChoices(0, saved[0], saved[1], saved[2], 2);
        Sorfile trace(settings.get(), true);
        prepare(trace, quint32(type), flag, quint8(variant));
        const MeasurementParameters mp = trace.measurementParameters();
        QCOMPARE((QList<int>{mp.rangeIndex, mp.pulseIndex, mp.resolutionIndex}), expected);
        QCOMPARE(mp.averagingIndex, quint8(2)); // taken as it stands
        // In this table the high resolution mark is true exactly where the resulting resolution
        // index is 0, so it follows the validated choice and not the saved one.
        QTEST(trace.highResolutionChosen(), "highResolution");
    }

    void averagingIndexBeyondTheTableBecomesLive()
    {
        // Index 7 is the last one with an averaging time, as the rows of blockAveragingTime show,
        // so 9 becomes 0, which means live.
        rememberChoices(0, 3, 3, 3, 9);
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, false, 0);
        QCOMPARE(trace.measurementParameters().averagingIndex, quint8(0));
    }

    void wavelengthIndexFollowsTheModule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("nm");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("expected");

        // For kind 1 the module's wavelength decides and the saved index is ignored: saved 0 with
        // 1625 nm still gives 2.
        QTest::newRow("kind 1, type 1, 1625 nm") << 1 << 1 << 1625 << 0 << 2;
        QTest::newRow("kind 1, type 4, 1550 nm") << 4 << 1 << 1550 << 0 << 1;
        // Type 3 gives 0 where type 4 gives 1 for the same 1550 nm, and the saved 1 does not
        // change that.
        QTest::newRow("kind 1, type 3, 1550 nm") << 3 << 1 << 1550 << 1 << 0;
        QTest::newRow("kind 2, saved 1") << 1 << 2 << 1310 << 1 << 1;
        // For the other kinds the saved index is kept if the kind has that many wavelengths. Kind
        // 2 accepts 1 but turns 2 into 0, whereas kind 3 accepts 2.
        QTest::newRow("kind 2, saved 2 is beyond") << 1 << 2 << 1310 << 2 << 0;
        QTest::newRow("kind 3, saved 2") << 1 << 3 << 1310 << 2 << 2;
        QTest::newRow("kind 5, saved 1") << 1 << 5 << 1310 << 1 << 1;
        QTest::newRow("kind 5, saved 2 is not kept") << 1 << 5 << 1310 << 2 << 0;
        QTest::newRow("kind 0 stays 0") << 1 << 0 << 1310 << 1 << 0;
    }

    void wavelengthIndexFollowsTheModule()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(int, nm);
        QFETCH(int, saved);
        rememberChoices(saved, 3, 3, 3, 0);
        settings->setWaveGroupIndex(0, 146700);
        settings->setWaveGroupIndex(1, 146950);
        Sorfile trace(settings.get(), true);
        prepare(trace, quint32(type), false, 0, qint16(nm), quint16(kind));
        QTEST(int(trace.measurementParameters().wavelengthIndex), "expected");
        // Kind 5 also takes a group index per wavelength from the settings: slot 0 serves 1310 nm
        // and slot 1 serves 1550 nm.
        if (kind == 5) {
            QCOMPARE(trace.groupIndex1310(), 146700);
            QCOMPARE(trace.groupIndex1550(), 146950);
        }
    }

    void sixteenBitFieldsAreClamped()
    {
        settings->setAnalysisParameters(146830, 200, 40000, 3000, 60000);
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, false, 0, 4000, 1);
        // 4000 nm is 40000 in tenths, which does not fit a signed 16-bit field. It stops at 32767
        // instead of wrapping to a negative wavelength.
        QCOMPARE(trace.fxdParams().actualWavelength, qint16(32767));
        // The settings keep their coefficient rather than take one outside its range.
        QCOMPARE(trace.backscatterCoefficient(), qint16(800));

        Sorfile listed(settings.get(), true);
        // The kind 40000 fits the unsigned argument but not the signed field, so it is clamped
        // too. The listed 4000 takes precedence over the single 1310, and its value in tenths is
        // clamped as above.
        listed.initNewMeasurement(2, 0, 0, 0, 1310, 40000, {4000}, QString(), QString(), QString(), 1,
                                  settings.get());
        QCOMPARE(listed.moduleKind(), qint16(32767));
        QCOMPARE(listed.nominalWavelength(), qint16(4000));
        QCOMPARE(listed.fxdParams().actualWavelength, qint16(32767));
    }

    void blockAveragingTime_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("averagingIndex");
        QTest::addColumn<int>("stored"); // 0.1 s

        // The stored time is the elapsed seconds times ten, capped by the chosen averaging time:
        // 200 s against a limit of 60 s gives 600, and 40 s gives 400.
        QTest::newRow("limited to 60 s") << 200 << 3 << 600;
        QTest::newRow("within the limit") << 40 << 3 << 400;
        // A negative elapsed time means the block was not timed and is stored as 0, so it never
        // reaches the unsigned field as a huge number.
        QTest::newRow("untimed") << -1 << 3 << 0;
        QTest::newRow("live") << 100 << 0 << 0;
        QTest::newRow("10 min") << 900 << 7 << 6000;
        // Index 8 lies just past the last entry. Here the index arrives with the block and not
        // from the settings, so it needs its own bounds check.
        QTest::newRow("index beyond the table") << 50 << 8 << 0;
        QTest::newRow("index 255") << 50 << 255 << 0;
    }

    void blockAveragingTime()
    {
        QFETCH(int, elapsed);
        QFETCH(int, averagingIndex);
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, false, 0);
        MeasurementParameters mp = trace.measurementParameters();
        mp.averagingIndex = quint8(averagingIndex);
        QVERIFY(trace.setMeasurementData(TracePoints(100, 5000), 100, 5000, 5000, elapsed, mp));
        QTEST(int(trace.fxdParams().averagingTime), "stored");
    }

    void blockReplacesSamplesAndEvents()
    {
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, true, 1);
        KeyEvent event;
        // The event and the cleared flag set up the checks below: the new block must remove the
        // event and mark the trace as modified by itself.
        trace.setKeyEvents(KeyEventList{event}, SorEventsTrailer{0});
        trace.clearModified();

        MeasurementParameters mp;
        mp.rangeIndex = 5;
        mp.pulseIndex = 4;
        mp.resolutionIndex = 6;
        mp.averagingIndex = 2;
        mp.autoMeasurement = 1;
        mp.checkActiveFiber = 1;
        TracePoints samples(2000);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = quint16(2500 + i * 10);
        QVERIFY(trace.setMeasurementData(samples, samples.size(), 2500, 31000, 20, mp));
        samples.fill(0); // the trace keeps its own copy

        QVERIFY(trace.hasData());
        QVERIFY(trace.isModified());
        QCOMPARE(trace.eventCount(), 0);
        QVERIFY(trace.keyEvents().isEmpty());
        QCOMPARE(trace.pointCount(), 2000);
        QCOMPARE(trace.rawPoints().at(1999), quint16(2500 + 19990));
        // Levels are given in thousandths and read back in whole units. The maximum is the 31000
        // passed in, not the largest sample, which is 22490.
        QCOMPARE(trace.minLevel(), 2.5);
        QCOMPARE(trace.maxLevel(), 31.0);
        QCOMPARE(trace.pulseWidth(), qint16(300));
        QCOMPARE(trace.fxdParams().averagingTime, quint16(200));
        // One choice per byte, lowest first: wavelength 0, range 5, pulse 4, resolution 6,
        // averaging 2. The two switches set above appear as the 01 bytes at the top.
        QCOMPARE(trace.measurementChoices(), quint64(0x0100010206040500ULL));
    }

    void unusableBlocksAreIgnored_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");

        // A block needs at least two points and a count equal to the number of samples. A smaller
        // count is refused as well, not treated as a request for part of the block.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one point") << 1 << 1;
        QTest::newRow("count beyond the samples") << 100 << 101;
        QTest::newRow("count below the samples") << 100 << 50;
        QTest::newRow("negative count") << 100 << -1;
    }

    void unusableBlocksAreIgnored()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        Sorfile trace(settings.get(), true);
        prepare(trace, 1, false, 0);
        // Taken before the call to show that a refused block changes nothing: its range index 7
        // must not replace the prepared choices, and the 4096 points stay.
        const quint64 choices = trace.measurementChoices();
        MeasurementParameters mp;
        mp.rangeIndex = 7;
        QVERIFY(!trace.setMeasurementData(TracePoints(size, 1000), count, 1000, 1000, 10, mp));
        QVERIFY(!trace.hasData());
        QCOMPARE(trace.pointCount(), 4096);
        QCOMPARE(trace.measurementChoices(), choices);
    }
};

QTEST_GUILESS_MAIN(TestMeasurementTrace)
#include "tst_measurementtrace.moc"
