/*
 * Each test builds a simulated instrument, wraps it in a measurement rig, lets the rig detect it
 * and then starts a measurement, so nothing can be measured before detection has succeeded. The
 * rig records what comes back as an ordered list of event names plus lists of blocks, warnings and
 * qualities, and the tests judge counts, order and contents from these. The simulator's own
 * record, its requests, registers and blocks sent, shows what really went over the link. Block
 * levels are checked against the fibre model the simulator measures, within a tolerance for noise.
 * The last test goes without the rig and drives the worker directly.
 */
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/link/TermiosSerialLink.h"
#include "instrument/usb/DevCon.h"
#include "support/DeviceTypeRows.h"
#include "support/SimUsbInstrument.h"
#include "support/TestTime.h"
#include "support/UsbMeasurementRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

// The USB measurement worker through the device manager, over the program's own serial and HID
// links, against the simulated instruments of device types 1 to 4: live, averaged and automatic
// measurements, the active-fibre and quality checks, device type 1's passes and phases, the
// long-pulse stage and the second wavelength, the framing of types 2 to 4, and the faults:
// every measurement ends with exactly one stop report.
namespace
{
// A deadline for the waits on a condition, not a delay: a wait returns as soon as its condition
// holds, so a generous value costs time only when a test fails.
const int Bound = TestTime::deadlineMs(UsbMeasurementRig::Bound);

/// Choices every device type measures at range index 4 (20 km, or 5 km for the extended list),
/// with device type 1 in pass mode 0 (one pass per set).
MeasurementParameters plainParameters(int averagingIndex = 0)
{
    // The indexes choose different physical settings for each device type, which is why the
    // expected points and spacing are worked out per type below. The averaging index 0 gives a
    // live measurement that runs until stopped, and 1 gives one that ends by itself.
    MeasurementParameters mp;
    mp.rangeIndex = 4;
    mp.pulseIndex = 2;
    mp.resolutionIndex = 3;
    mp.averagingIndex = quint8(averagingIndex);
    return mp;
}

/// The points that cover the range of measurement(): 20 km of 2.55 m (type 1), 5 km of 0.85 m
/// (type 2, extended ranges), 20 km of 5.1 m (types 3 and 4).
int pointsOf(int type)
{
    // The counts follow from the exact spacings, not the rounded ones: 20000 m at about 2.5523 m
    // gives 7836 points, while 2.55 m would give 7843. The spacings are in simple ratios, so the
    // counts are too: type 1 has twice the 3918 points of types 3 and 4, and 5877 is three
    // quarters of 7836.
    return type == 1 ? 7836 : type == 2 ? 5877 : 3918;
}

/// Metres per point of plainParameters() as the program spaces them for a device type.
double plainSpacing(int type)
{
    // The arguments 4 and 3 are the range and resolution indexes of plainParameters(), so both
    // places must change together. Types 3 and 4 take their spacing from the range alone, so the
    // resolution index has no influence on their expected levels.
    return SimFibre::metresPerPoint(type == 1   ? TraceUnits::dataSpacingFor(4, 3, false, 0)
                                    : type == 2 ? TraceUnits::dataSpacingFor(4, 3, true, 1)
                                                : TraceUnits::dataSpacingByRange(4));
}

/// The fibre as measured with a pulse at a spacing: the pulse at least a point long.
SimFibre seenWith(SimFibre fibre, int pulseIndex, double spacing)
{
    // The fibre comes in by value, so setting the pulse changes this copy and leaves the fibre
    // inside the simulator as it was. Comparing with a fibre set to another pulse would shift the
    // expected levels and the zones left out around events.
    fibre.setPulse(pulseIndex, spacing);
    return fibre;
}

/// The fibre an instrument measures: the HID instrument's keeps to itself, at its wavelength.
SimFibre measured(SimUsbInstrument &sim)
{
    // Either the serial or the HID simulator is present, the latter for type 4. The HID wavelength
    // is taken from a default configuration, so this fits an instrument made by SimUsbInstrument;
    // tests that build their own configuration set the wavelength of their fibre themselves.
    if (!sim.hid)
        return sim.serial->fibre();
    SimFibre fibre = sim.hidFibre;
    fibre.setWavelength(SimHidInstrument::Config().wavelength);
    return fibre;
}

/// Levels of a block against the simulated fibre, away from its events: the largest difference.
int worstDifference(const QVector<quint16> &levels, const SimFibre &fibre, double metresPerPoint)
{
    // The result starts at 0 and stays there when no point is left to compare, as for an empty
    // block. A small result therefore says something about the levels only together with a block
    // that covers more than the zones left out, which is why several tests also check the number
    // of points.
    int worst = 0;
    for (int i = 0; i < levels.size(); ++i) {
        const double at = i * metresPerPoint;
        bool nearEvent = false;
        // The zone left out reaches further behind an event than before it, because a reflection
        // or loss is smeared over the pulse length after it. With a 10 m pulse and an event at
        // 5000 m, points between 4980 m and 5040 m are skipped.
        for (double e : fibre.eventPositions())
            nearEvent = nearEvent || (at > e - 2 * fibre.pulseMetres && at < e + 4 * fibre.pulseMetres);
        // The first 300 m and everything from 500 m before the fibre's end onwards are also left
        // out. For a fibre ending at 20000 m the last point compared lies at 19500 m, so neither
        // the end reflection nor the noise floor behind it counts.
        if (nearEvent || at > fibre.endMetres - 500 || at < 300)
            continue;
        worst = qMax(worst, int(std::lround(std::abs(levels[i] - fibre.trueLevel(at)))));
    }
    return worst;
}
} // namespace

// Each test method with a partner ending in _data runs once per row of that table, and every row
// builds a new simulator and rig, so no state passes from one row to the next. The rig's start()
// takes, after the parameters, four switches in this order: automatic, active-fibre check, quality
// check and second wavelength.
class TestDevCon : public QObject
{
    Q_OBJECT

private slots:
    // --- each device type ------------------------------------------------------------------

    void liveMeasurementRunsUntilStopped_data() { addDeviceTypeRows({1, 2, 3, 4}); }
    void liveMeasurementRunsUntilStopped()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        // Three reports show that the measurement goes on by itself after its first block. The
        // check that follows makes sure no stop report came in the meantime.
        QVERIFY(rig.waitFor("ChangeProgress", 3));
        QVERIFY(rig.count("MeasurementStopped") == 0);
        rig.stop();
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!sim.isStreaming());
        QVERIFY(rig.warnings.isEmpty());
        for (const MeasuredBlock &b : rig.blocks) {
            QCOMPARE(b.points, pointsOf(type));
            QCOMPARE(b.levels.size(), b.points);
            // A live measurement has no planned end, so it has neither elapsed seconds nor a
            // percentage to give, and both carry -1 in every block. An averaged measurement must
            // give real values in both.
            QCOMPARE(b.seconds, -1);
            QCOMPARE(b.percent, -1);
            QCOMPARE(b.smallest, *std::min_element(b.levels.begin(), b.levels.end()));
        }
        // The levels are the fibre's (a live block: one pass, more noise).
        // plainParameters(): 30 ns at the spacing of each type's choices.
        SimFibre fibre = measured(sim);
        const double spacing =
            SimFibre::metresPerPoint(type == 1   ? TraceUnits::dataSpacingFor(4, 3, false, 0)
                                     : type == 2 ? TraceUnits::dataSpacingFor(4, 3, true, 1)
                                                 : TraceUnits::dataSpacingByRange(4));
        fibre.setPulse(2, spacing);
        // The last block is compared, so a drift or a lost position that builds up over several
        // blocks would show here, while the first block alone could still be right.
        const int worst = worstDifference(rig.blocks.last().levels, fibre, spacing);
        QVERIFY2(worst < 150, qPrintable(QString::number(worst)));
        QVERIFY(rig.device().isPolling()); // the search watches the instrument again
    }

    void averagedMeasurementEndsByItself_data() { addDeviceTypeRows({1, 2, 3, 4}); }
    void averagedMeasurementEndsByItself()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters(1)); // 15 s on the fast clock
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        // At least two blocks are needed so that progress is seen on the way and not only at the
        // end. The percentage may repeat from one block to the next but may not fall; starting
        // from -1 also lets the first block report 0.
        QVERIFY(rig.blocks.size() >= 2);
        int last = -1;
        for (const MeasuredBlock &b : rig.blocks) {
            QVERIFY(b.percent >= last);
            QVERIFY(b.seconds >= 0);
            last = b.percent;
        }
        // The end must come from the averaging time being used up: the last block has to say 100
        // percent and at least the 15 seconds asked for. More than 15 is allowed, since a block
        // can finish after the time has run out.
        QCOMPARE(rig.blocks.last().percent, 100);
        QVERIFY(rig.blocks.last().seconds >= 15);
        QVERIFY(!sim.isStreaming());
    }

    void automaticMeasurementStepsDownThenAverages_data() { addDeviceTypeRows({1, 2, 3, 4}); }
    void automaticMeasurementStepsDownThenAverages()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters(1), true);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!rig.blocks.isEmpty());
        // Ranges longer than a third beyond the fibre's end are passed over; the accepted one
        // is measured for the averaging time.
        const OvixDevice &device = rig.device();
        // The top range depends on the type and on whether the instrument has the extended list,
        // which is known only after detection. The accepted range must lie below the top, proving
        // that at least one range was passed over, and not below index 4.
        const int top = myutils::lastRangeIndex(type, device.identity().extendedRange);
        const int accepted = rig.blocks.first().parameters.rangeIndex;
        QVERIFY2(accepted < top && accepted >= 4, qPrintable(QString::number(accepted)));
        // Ranges tried and passed over must not reach the user: every block reported, the first
        // included, already belongs to the accepted range. The pulse is checked as well, because
        // the automatic mode chooses the default pulse of that range instead of keeping the one
        // passed in.
        for (const MeasuredBlock &b : rig.blocks)
            QCOMPARE(int(b.parameters.rangeIndex), accepted);
        QCOMPARE(int(rig.blocks.first().parameters.pulseIndex),
                 myutils::defaultPulseIndex(type, device.identity().extendedRange, accepted));
        QCOMPARE(rig.blocks.last().percent, 100);
        if (type == 2 || type == 3) {
            // The ranges are searched live; only the accepted one is averaged.
            QList<int> averaging;
            // The requests the instrument received show what the reported blocks cannot, namely
            // the ranges that were tried. Parameter requests are picked out by their first bytes,
            // and the length is tested first so that byte 3, the averaging index, can be read. The
            // cast to quint8 matters because char may be signed and would then never equal a lead
            // byte above 127.
            for (const QByteArray &r : sim.serial->requests()) {
                const bool parameters =
                    type == 2 ? r.size() > 4 && r[0] == 'f'
                              : r.size() > 4 && quint8(r[0]) == UsbProtocol::Lead3 && r[1] == 0x01;
                if (parameters)
                    averaging << quint8(r[3]);
            }
            // A search over three ranges gives the list 0, 0, 0, 1: the last entry is 1 and the
            // zeros number 4 - 1 = 3. An averaged try during the search, or a live run after it,
            // breaks one of the two comparisons.
            QVERIFY(averaging.size() >= 2);
            QCOMPARE(averaging.last(), 1);
            QCOMPARE(averaging.count(0), averaging.size() - 1);
        }
    }

    void activeFibre_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("light");
        for (int type : {1, 2})
            for (bool light : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("type %1 %2").arg(type).arg(light ? "lit" : "dark")))
                    << type << light;
    }
    void activeFibre()
    {
        QFETCH(int, type);
        QFETCH(bool, light);
        SimUsbInstrument sim(type, [&](SimSerialInstrument::Config &c) { c.lightOnFibre = light; });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        // The second switch of start() asks for the check for light before measuring. It runs for
        // a lit and a dark fibre, since a check that always or never found light would pass one
        // half alone.
        rig.start(plainParameters(), false, true);
        if (light) {
            QVERIFY(rig.waitForEnd());
            // Taking the list from the stop report to its end and comparing it whole proves the
            // order, stop first and reason second, and also that nothing else follows.
            QCOMPARE(rig.events.mid(rig.events.indexOf("MeasurementStopped")),
                     (QStringList{"MeasurementStopped", "FiberIsActive"}));
            QCOMPARE(rig.count("ChangeProgress"), 0);
            // A lit fibre must end things before the request 0x13 0x43 (type 1) or 'd' (type 2)
            // goes out, so the instrument must have received none of them.
            QCOMPARE(sim.serial->count(type == 1 ? QByteArray("\x13\x43") : QByteArray("d")), 0);
        } else {
            QVERIFY(rig.stopAfterBlocks());
            QCOMPARE(rig.count("FiberIsActive"), 0);
            QCOMPARE(rig.count("MeasurementStopped"), 1);
        }
    }

    // Type 1 has its quality worked out from a measured block, so its rows change the fibre. Type
    // 2 is asked for a quality byte, so its rows change that byte: 0 and 1 are passed on, and 0xFF
    // becomes -1, which stands for no verdict.
    void connectionQuality_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("badLossDb"); ///< type 1: a loss just after the connector
        QTest::addColumn<int>("sent");      ///< type 2: the instrument's quality byte
        QTest::addColumn<int>("expected");
        QTest::newRow("type 1 good") << 1 << 0 << 0 << 0;
        QTest::newRow("type 1 poor") << 1 << 3 << 0 << 1;
        QTest::newRow("type 2 good") << 2 << 0 << 0 << 0;
        QTest::newRow("type 2 poor") << 2 << 0 << 1 << 1;
        QTest::newRow("type 2 unknown stays -1") << 2 << 0 << 0xFF << -1;
    }
    void connectionQuality()
    {
        QFETCH(int, type);
        QFETCH(int, badLossDb);
        QFETCH(int, sent);
        QFETCH(int, expected);
        SimUsbInstrument sim(type, [&](SimSerialInstrument::Config &c) { c.quality = quint8(sent); });
        // A fibre that ends within the shortest range, so that the block has its dark tail; the
        // check compares the points near 416 m (point 163 of 2.55 m) with those from 784 m on.
        sim.fibre().endMetres = 1000;
        // A loss at 600 m lies behind the first stretch, near 163 x 2.55 = 416 m, and before the
        // second, which begins at 784 m. It therefore changes the difference between them, which
        // is what the check looks at.
        if (badLossDb)
            sim.fibre().events.prepend({600, double(badLossDb), 0}); // between the two stretches compared
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        MeasurementParameters mp = plainParameters();
        mp.rangeIndex = 0; // the check reads a stretch near the start
        mp.resolutionIndex = 3;
        mp.pulseIndex = 0;
        rig.start(mp, false, false, true);
        QVERIFY(rig.stopAfterBlocks());
        // The list must hold exactly one entry, so a repeated or missing report fails too. That
        // also makes the next check meaningful, because indexOf gives -1 for an absent event and
        // -1 would pass as being earlier.
        QCOMPARE(rig.qualities, QList<int>{expected});
        QVERIFY(rig.events.indexOf("FiberQuality") < rig.events.indexOf("ChangeProgress"));
        if (type == 1) {
            // The test set runs with pulse code 4 and without the short-pulse flag, then the
            // measurement proper with the trace's pulse.
            const QList<QList<int>> registers = sim.serial->registers();
            // Entry 1 of a register is the pulse code, one more than the pulse index: index 0 must
            // appear as code 1 at the end. Seeing 4 first and 1 last shows that the test setting
            // was replaced before the real measurement.
            QCOMPARE(registers.first()[1], 4);
            QCOMPARE(registers.last()[1], 1);
        }
    }

    // --- device type 1 ----------------------------------------------------------------------

    void passesAndPhases_data()
    {
        // Each row lists the registers expected from the start. Where a list ends with its first
        // entry again, that entry opens the next set and proves that the pass counter wraps. A
        // negative mode interleaves several passes into one block with more points, mode 0 takes
        // one pass as it is, and positive modes merge neighbouring points, so 2500 values become
        // 1250 in mode 1 and 625 in mode 2.
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("rangeIndex");
        QTest::addColumn<int>("resolutionIndex");
        QTest::addColumn<QList<QList<int>>>("phases"); ///< (phase, fine phase) of each register sent
        QTest::addColumn<int>("reported");
        // Six passes of 2500 values make 15000 points, but range code 1 covers more than the
        // chosen range needs, so only part is reported: half, 7500, at index 1 and a quarter,
        // 3750, at index 0.
        QTest::newRow("extended, range code 1, mode -3, six phases, half reported")
            << true << 1 << 2 << QList<QList<int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 0}}
            << 6 * 2500 / 2;
        QTest::newRow("extended, range index 0: a quarter reported")
            << true << 0 << 2 << QList<QList<int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 0}}
            << 6 * 2500 / 4;
        QList<QList<int>> fine{{0, 0}};
        // Within one phase the fine phases come in the order 0, 2, 1, 3, not ascending. Pass 5 is
        // phase 5 / 4 = 1 with fine phase order[1] = 2, and pass 23 is phase 5 with fine phase 3.
        // The loop starts at 1 because pass 0 is already in the list.
        const int order[4] = {0, 2, 1, 3};
        for (int p = 1; p < 24; ++p)
            fine << QList<int>{p / 4, order[p % 4]};
        fine << QList<int>{0, 0};
        QTest::newRow("extended, mode -5: 24 passes with fine phases") << true << 3 << 0 << fine << 24 * 2500;
        QTest::newRow("extended, mode -4: 12 passes")
            << true << 3 << 1 << QList<QList<int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0},
                                                   {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {0, 0}}
            << 12 * 2500;
        // All four passes share one phase, so the register has nothing new to say between them.
        // The list therefore has a single entry.
        QTest::newRow("range code 7, mode -2: four passes at phase 6, no register between")
            << false << 6 << 2 << QList<QList<int>>{{6, 0}} << 4 * 2500;
        QTest::newRow("range code 8, mode -1: 8, 6, then 8 again")
            << false << 7 << 4 << QList<QList<int>>{{8, 0}, {6, 0}, {8, 0}} << 2 * 2500;
        QTest::newRow("range code 8, mode -2: 8, 7, 6, 0, then 8")
            << false << 7 << 3 << QList<QList<int>>{{8, 0}, {7, 0}, {6, 0}, {0, 0}, {8, 0}} << 4 * 2500;
        QTest::newRow("range code 5, mode -1: 0, 3, then 0")
            << false << 4 << 2 << QList<QList<int>>{{0, 0}, {3, 0}, {0, 0}} << 2 * 2500;
        QTest::newRow("mode 0: one pass") << false << 4 << 3 << QList<QList<int>>{{0, 0}} << 2500;
        QTest::newRow("mode 1: pairs") << false << 4 << 4 << QList<QList<int>>{{0, 0}} << 1250;
        QTest::newRow("mode 2: fours") << false << 4 << 5 << QList<QList<int>>{{0, 0}} << 625;
    }
    void passesAndPhases()
    {
        QFETCH(bool, extended);
        QFETCH(int, rangeIndex);
        QFETCH(int, resolutionIndex);
        QFETCH(QList<QList<int>>, phases);
        QFETCH(int, reported);
        SimUsbInstrument sim(1, [&](SimSerialInstrument::Config &c) {
            c.extended = extended;
            c.optionsByte4 = extended ? 2 : 1;
            c.pointsPerBlock = 2500; // the same raw values a pass at every range code
        });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        // The range and resolution indexes of a row mean something else on the extended list.
        // Checking the identity first keeps a failed detection from showing up later as a puzzling
        // phase error.
        QCOMPARE(rig.device().identity().extendedRange, extended);
        MeasurementParameters mp = plainParameters();
        mp.rangeIndex = quint8(rangeIndex);
        mp.resolutionIndex = quint8(resolutionIndex);
        mp.pulseIndex = 1;
        rig.start(mp);
        QVERIFY(rig.stopAfterBlocks());
        QCOMPARE(rig.blocks.first().points, reported);
        QList<QList<int>> sent;
        for (const QList<int> &r : sim.serial->registers())
            sent << QList<int>{r[2], r[3]};
        // Only the beginning is compared, because the measurement runs on until it is stopped and
        // may have sent more registers by then. Entries 2 and 3 of each register are the phase and
        // the fine phase.
        QCOMPARE(sent.mid(0, phases.size()), phases);
        // On the extended list, indexes 0 to 2 share range code 1 and later ones are one less than
        // the index, so index 3 gives code 2. On the normal list the code is the index plus one,
        // so index 7 gives code 8.
        const int rangeCode = extended ? (rangeIndex <= 2 ? 1 : rangeIndex - 1) : rangeIndex + 1;
        QCOMPARE(sim.serial->registers().first()[0], rangeCode);
    }

    void settingsThatCannotBeMeasuredEndAtOnce_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("rangeIndex");
        QTest::addColumn<int>("resolutionIndex");
        // The instrument itself states how many points a block has, so the worker must check that
        // number before using it. 16384 is the most it takes: 16385 and 0 are refused, and 16384
        // is refused as well when 24 passes would need 24 x 16384 = 393216 sums.
        QTest::addColumn<quint32>("points");
        QTest::newRow("mode 3") << false << 7 << 8 << quint32(2500);
        QTest::newRow("range code 9") << false << 8 << 5 << quint32(2500);
        QTest::newRow("more points per block than a block holds") << false << 4 << 3 << quint32(16385);
        QTest::newRow("no points per block") << false << 4 << 3 << quint32(0);
        QTest::newRow("a set beyond the sums") << true << 3 << 0 << quint32(16384); // mode -5: 24 x 16384
    }
    void settingsThatCannotBeMeasuredEndAtOnce()
    {
        QFETCH(bool, extended);
        QFETCH(int, rangeIndex);
        QFETCH(int, resolutionIndex);
        QFETCH(quint32, points);
        SimUsbInstrument sim(1, [&](SimSerialInstrument::Config &c) {
            c.pointsPerBlock = points;
            c.extended = extended;
            c.optionsByte4 = extended ? 2 : 1;
        });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        MeasurementParameters mp = plainParameters();
        mp.rangeIndex = quint8(rangeIndex);
        mp.resolutionIndex = quint8(resolutionIndex);
        // The expected message has to be registered before the start, since the refusal can come
        // at once. Qt Test also fails the test if the message never arrives, so this line checks
        // the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The instrument|^These settings")));
        rig.start(mp);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QCOMPARE(rig.count("Warning"), 1);
        QCOMPARE(rig.count("ChangeProgress"), 0);
        QCOMPARE(sim.serial->count("\x13\x43"), 0); // never started
    }

    void longPulseStageJoinsTwoStages()
    {
        SimUsbInstrument sim(1);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        MeasurementParameters mp = plainParameters(1);
        mp.rangeIndex = 5;      // range code 6
        mp.pulseIndex = 5;      // pulse code 6: the long-pulse stage
        mp.resolutionIndex = 3; // mode 0
        rig.start(mp);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QCOMPARE(sim.serial->longStageRequests(), 1);
        // The first set only fed the near part: one block more was sent than reported.
        QVERIFY(sim.serial->blocksSent() > rig.blocks.size());
        // After the join the strong long stage is moved onto the first stage's levels.
        const QVector<quint16> &levels = rig.blocks.last().levels;
        const double spacing = SimFibre::metresPerPoint(TraceUnits::dataSpacingFor(5, 3, false, 0));
        const int worst = worstDifference(levels, seenWith(sim.fibre(), 5, spacing), spacing);
        // The tolerance is tighter than the 150 used for live blocks because this block is
        // averaged and has less noise. A wrong shift between the two stages would move a whole
        // part of the trace and exceed it.
        QVERIFY2(worst < 100, qPrintable(QString::number(worst)));
    }

    void secondWavelengthOnTwoChannels_data()
    {
        QTest::addColumn<int>("averagingIndex");
        QTest::newRow("averaged: channel 0, then 1") << 1;
        QTest::newRow("live: both at once on channel 15") << 0;
    }
    void secondWavelengthOnTwoChannels()
    {
        QFETCH(int, averagingIndex);
        SimUsbInstrument sim(1, [](SimSerialInstrument::Config &c) { c.wavelengthCount = 2; });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        QCOMPARE(int(rig.device().identity().wavelengthCount), 5);
        rig.start(plainParameters(averagingIndex), false, false, false, true);
        if (averagingIndex == 0) {
            QVERIFY(rig.waitFor("ChangeProgress", 2));
            rig.stop();
        }
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        // Equal channels in a row are folded into one entry, so the list shows only the changes.
        // Registers for channels 0, 0, 1, 1 become {0, 1}, while a return to the first channel
        // would give {0, 1, 0} and fail.
        QList<int> channels;
        for (const QList<int> &r : sim.serial->registers())
            if (channels.isEmpty() || channels.last() != r[4])
                channels << r[4];
        QSet<int> waves;
        for (const MeasuredBlock &b : rig.blocks)
            waves << b.wavelength;
        if (averagingIndex == 0) {
            QCOMPARE(channels, QList<int>{15});
        } else {
            QCOMPARE(channels, (QList<int>{0, 1}));
            QCOMPARE(waves, (QSet<int>{1310, 1550})); // each block carries its wavelength
            // The percentage covers both wavelengths together as far as the end is concerned: 100
            // has to arrive with the second one, 1550, and a stop after the first would leave 1310
            // in the last block.
            QCOMPARE(rig.blocks.last().wavelength, short(1550));
            QCOMPARE(rig.blocks.last().percent, 100);
        }
    }

    void blocksWithoutTheOptionsReplyHaveNoWavelength()
    {
        SimUsbInstrument sim(1, [](SimSerialInstrument::Config &c) { c.answersOptions = false; });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        // Without the options reply the wavelength is unknown and is given as 0, but the
        // measurement still has to run and its levels must be right.
        QCOMPARE(rig.blocks.first().wavelength, short(0));
        QVERIFY(worstDifference(rig.blocks.first().levels, seenWith(sim.fibre(), 2, plainSpacing(1)),
                                plainSpacing(1)) < 150);
    }

    // --- device types 2, 3, 4 -----------------------------------------------------------------

    void type2NewBlockNumberMidBlock()
    {
        SimUsbInstrument sim(2, [](SimSerialInstrument::Config &c) { c.cutFirstBlockAfter = 1; });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        // Block 0 broke off after its first packet; block 1 started at index 0 and every block
        // reported is whole and in place.
        for (const MeasuredBlock &b : rig.blocks) {
            QCOMPARE(b.points, pointsOf(2));
            const int worst =
                worstDifference(b.levels, seenWith(sim.fibre(), 2, plainSpacing(2)), plainSpacing(2));
            QVERIFY2(worst < 150, qPrintable(QString::number(worst)));
        }
        // The broken block was sent but must not be reported, so the reports stay behind the
        // blocks sent. If the rest of block 0 were filled with packets of block 1, the levels
        // above would be out of place.
        QVERIFY(rig.blocks.size() < sim.serial->blocksSent());
    }

    void type1StartWithOrWithoutAcknowledgement_data()
    {
        QTest::addColumn<bool>("acknowledges");
        // The split puts a pause inside the acknowledgement, so one read ends in the middle of it.
        // Cutting after 1, 2 or 5 bytes covers its first byte, its two-byte mark and its padding,
        // three points at which a parser that decides too early would go wrong.
        QTest::addColumn<int>("splitAt");
        QTest::addColumn<bool>("optionsReply");
        QTest::newRow("acknowledged") << true << 0 << true;
        QTest::newRow("acknowledged, split after 0x13") << true << 1 << true;
        QTest::newRow("acknowledged, split after 0x13 '<'") << true << 2 << true;
        QTest::newRow("acknowledged, split inside its padding") << true << 5 << true;
        QTest::newRow("acknowledged, no wavelength") << true << 0 << false;
        QTest::newRow("not acknowledged") << false << 0 << true;
        QTest::newRow("not acknowledged, no wavelength") << false << 0 << false;
    }
    void type1StartWithOrWithoutAcknowledgement()
    {
        QFETCH(bool, acknowledges);
        QFETCH(int, splitAt);
        QFETCH(bool, optionsReply);
        SimUsbInstrument sim(1, [&](SimSerialInstrument::Config &c) {
            c.acknowledgesStart = acknowledges;
            c.startReplySplitAt = splitAt;
            c.answersOptions = optionsReply;
        });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(3));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY2(rig.warnings.isEmpty(), qPrintable(rig.warnings.join('\n')));
        // Every block is measured, in place: the acknowledgement is never taken for data, nor
        // the data for garbage (only the block in flight at the stop may be left).
        QVERIFY(rig.blocks.size() >= sim.serial->blocksSent() - 1);
        QCOMPARE(rig.blocks.first().wavelength, short(optionsReply ? 1310 : 0));
        for (const MeasuredBlock &b : rig.blocks)
            QVERIFY(worstDifference(b.levels, seenWith(sim.fibre(), 2, plainSpacing(1)), plainSpacing(1)) <
                    150);
    }

    // A late read gets several packets at once: each header inside it starts a packet of its own.
    void type2PacketsJoinedInOneRead()
    {
        SimUsbInstrument sim(2, [](SimSerialInstrument::Config &c) {
            c.joinPackets = true;
            c.pointsPerBlock = 2500; // three packets a block, the last one short
        });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        QVERIFY(rig.warnings.isEmpty());
        for (const MeasuredBlock &b : rig.blocks) {
            // A full 2500 points shows that the headers inside a joined read were taken out and
            // the short third packet was still recognised as the end. A header taken for levels
            // would shift everything after it.
            QCOMPARE(b.points, 2500);
            QVERIFY(worstDifference(b.levels, seenWith(sim.fibre(), 2, plainSpacing(2)), plainSpacing(2)) <
                    150);
        }
    }

    void withoutIdentityMeasures_data() { addDeviceTypeRows({2, 3, 4}); }
    void withoutIdentityMeasures()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        if (sim.hid)
            sim.hid->setAnswersIdentity(false);
        else
            sim.serial->setNeverAnswer(type == 2 ? QByteArray("h") : QByteArray("\x04", 1));
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        QCOMPARE(rig.device().identity().name, QStringLiteral("---"));
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(rig.warnings.isEmpty());
        QCOMPARE(rig.blocks.first().points, pointsOf(type));
        QVERIFY(worstDifference(rig.blocks.first().levels, seenWith(measured(sim), 2, plainSpacing(type)),
                                plainSpacing(type)) < 150);
    }

    void hidSmallestAndLargestOverTheWholeBlockBeforeTheFilter()
    {
        SimHidInstrument::Config config;
        config.headerByte = 255; // the last 255 levels, the noise floor, are not reported
        auto sim = std::make_shared<SimHidInstrument>(config);
        UsbMeasurementRig rig(nullptr, sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        const QList<QVector<quint16>> sent = sim->sentBlocks();
        // A reported block is matched against all the blocks sent, because not every block sent
        // need be reported and the two lists may be offset. Smallest and largest must both come
        // from the same whole block of 4096 levels, including the 255 at the end that are left out
        // of the 3841 reported.
        for (const MeasuredBlock &b : rig.blocks) {
            QCOMPARE(b.points, 4096 - 255);
            bool matched = false;
            for (const QVector<quint16> &whole : sent) {
                matched = matched || (b.smallest == *std::min_element(whole.begin(), whole.end()) &&
                                      b.largest == *std::max_element(whole.begin(), whole.end()));
            }
            QVERIFY2(matched, qPrintable(QStringLiteral("%1 %2").arg(b.smallest).arg(b.largest)));
        }
    }

    void type3LevelSplitBetweenReads()
    {
        // Levels are 16 bits wide, so a read with an odd number of bytes ends between the two
        // halves of one. The half has to be kept for the next read; dropping it would pair the
        // wrong bytes from there on and ruin every later level.
        SimUsbInstrument sim(3, [](SimSerialInstrument::Config &c) { c.splitLevelsOddly = true; });
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        for (const MeasuredBlock &b : rig.blocks)
            QVERIFY(worstDifference(b.levels, seenWith(sim.fibre(), 2, plainSpacing(3)), plainSpacing(3)) <
                    150);
    }

    void type4BlockOfFourPackets_data()
    {
        QTest::addColumn<int>("header");
        QTest::newRow("c = 96: 4000 points") << 96;
        QTest::newRow("c = 0: 4096 points") << 0;
        QTest::newRow("c = 255: 3841 points") << 255;
    }
    void type4BlockOfFourPackets()
    {
        QFETCH(int, header);
        SimHidInstrument::Config config;
        config.headerByte = header;
        auto sim = std::make_shared<SimHidInstrument>(config);
        UsbMeasurementRig rig(nullptr, sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.stopAfterBlocks(2));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        // Four packets hold 4096 levels and the header byte says how many at the end do not count,
        // so 96 leaves 4000. The value 0 must mean that none is left out, not that the block is
        // empty.
        QCOMPARE(rig.blocks.first().points, 4096 - header);
        SimFibre fibre;
        fibre.setWavelength(config.wavelength);
        QVERIFY(worstDifference(rig.blocks.first().levels, seenWith(fibre, 2, plainSpacing(4)),
                                plainSpacing(4)) < 150);
        // The stop report goes out exactly once, even though the end of a measurement can be
        // reached by more than one path.
        QCOMPARE(sim->count(0), 1); // the stop report
        QVERIFY(!sim->isStreaming());
    }

    // --- faults ------------------------------------------------------------------------------

    void unplugMidBlock_data() { addDeviceTypeRows({1, 2, 3, 4}); }
    void unplugMidBlock()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        // Waiting for a block first makes sure the measurement is really running, so that the loss
        // is met by the worker in the middle of its reading and not by the search before the
        // start.
        QVERIFY(rig.waitFor("ChangeProgress"));
        sim.unplug();
        QVERIFY(rig.waitFor("DeviceDisconnected"));
        QVERIFY(rig.waitForEnd());
        QTest::qWait(300); // the search must not report the loss again
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QCOMPARE(rig.count("DeviceDisconnected"), 1);
        // The measurement has to be closed before the device is reported gone, so that whoever
        // listens can still finish the trace. Both events are counted just above, so neither index
        // can be -1.
        QVERIFY(rig.events.indexOf("MeasurementStopped") < rig.events.indexOf("DeviceDisconnected"));
        QVERIFY(!rig.device().IsConnected());
    }

    void silenceEndsTheMeasurementWithAReason_data() { addDeviceTypeRows({1, 2, 3, 4}); }
    void silenceEndsTheMeasurementWithAReason()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QVERIFY(rig.waitFor("ChangeProgress"));
        QTest::ignoreMessage(QtWarningMsg, "The instrument stopped sending data.");
        sim.setSilent(true);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        // Silence alone is not a loss of the device: the link is still there, so the measurement
        // ends with a reason and the instrument stays connected.
        QCOMPARE(rig.count("DeviceDisconnected"), 0);
        QCOMPARE(rig.warnings, QStringList{"The instrument stopped sending data."});
    }

    void silentFromTheStart_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("checkActive");
        QTest::addColumn<QString>("reason");
        // Each row names the first question that goes unanswered, so the reason shows how far the
        // worker got. With the active-fibre check switched on, that check comes before the
        // measurement parameters are asked for.
        QTest::newRow("type 1, active fibre")
            << 1 << true << "The instrument did not answer the active fibre check.";
        QTest::newRow("type 1, dimension")
            << 1 << false << "The instrument did not send its measurement parameters.";
        QTest::newRow("type 2, parameters")
            << 2 << false << "The instrument did not send its measurement parameters.";
        QTest::newRow("type 3, parameters")
            << 3 << false << "The instrument did not send its measurement parameters.";
    }
    void silentFromTheStart()
    {
        QFETCH(int, type);
        QFETCH(bool, checkActive);
        QFETCH(QString, reason);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        // The instrument falls silent only after detection, which needs its answers. The serial
        // simulator can be used without a test for null because no row has type 4.
        sim.serial->setSilent(true);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(reason));
        rig.start(plainParameters(), false, checkActive);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QCOMPARE(rig.warnings.first(), reason);
    }

    void overlongBlocksAreDropped_data() { addDeviceTypeRows({1, 2, 3}); }
    void overlongBlocksAreDropped()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        sim.serial->setBlockSizeError(3);
        rig.start(plainParameters());
        // The wait watches the simulator, since no report is expected to wait for. Three blocks
        // sent without a single report show that wrong ones are dropped each time and not just the
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(sim.serial->blocksSent() >= 3, Bound);
        QCOMPARE(rig.count("ChangeProgress"), 0);
        // Blocks of the right size are taken again at once.
        sim.serial->setBlockSizeError(0);
        // Read after the error is switched off, this is the upper limit for the count in the
        // warning. The count may be lower, as a block already sent need not have been judged yet.
        const int wrongSent = sim.serial->blocksSent();
        QVERIFY(rig.waitFor("ChangeProgress"));
        QVERIFY(worstDifference(rig.blocks.first().levels, seenWith(measured(sim), 2, plainSpacing(type)),
                                plainSpacing(type)) < 150);
        // The \1 in the pattern demands the same number twice, so every dropped block must be put
        // down to its size. A text with 3 dropped and 3 of wrong size fits, while 3 and 2 does
        // not.
        const QRegularExpression told(
            QStringLiteral("^Unusable blocks dropped: (\\d+) \\(wrong size: \\1\\)\\.$"));
        QTest::ignoreMessage(QtWarningMsg, told);
        rig.stop();
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        // Told once, at the end, with how many there were.
        QCOMPARE(rig.warnings.size(), 1);
        const QRegularExpressionMatch count = told.match(rig.warnings.first());
        QVERIFY2(count.hasMatch(), qPrintable(rig.warnings.first()));
        QVERIFY2(count.captured(1).toInt() >= 1 && count.captured(1).toInt() <= wrongSent,
                 qPrintable(QStringLiteral("%1 of %2").arg(count.captured(1)).arg(wrongSent)));
        // The warning must stand directly before the stop report, because the stop report closes
        // the measurement and the reason would otherwise arrive after it.
        QCOMPARE(rig.events.indexOf("Warning"), rig.events.indexOf("MeasurementStopped") - 1);

        // The next measurement starts counting afresh: nothing to tell.
        rig.start(plainParameters());
        // The event list is not cleared between measurements, so the wait asks for one block more
        // than already counted and, below, for a second stop report. Waiting for the first of
        // either would succeed at once on the old entries.
        QVERIFY(rig.waitFor("ChangeProgress", rig.count("ChangeProgress") + 1));
        rig.stop();
        QVERIFY(rig.waitFor("MeasurementStopped", 2));
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.warnings.size(), 1);
    }

    void garbageBeforeEveryReply_data() { addDeviceTypeRows({1, 2, 3}); }
    void garbageBeforeEveryReply()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        // The length is given explicitly so that the array takes exactly these seven bytes. They
        // stand before each reply, so every reader has to search for its own start and cannot rely
        // on the first byte read. Types 1 and 2 also run the active-fibre check, to cover that
        // reply too.
        sim.serial->setGarbage(QByteArray("\x55\xAA\x01junk", 7));
        rig.start(plainParameters(), false, type != 3);
        QVERIFY(rig.stopAfterBlocks(2));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(rig.warnings.isEmpty());
        QVERIFY(!sim.isStreaming());
    }

    void stopAtEveryStage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stage");
        // Four stages for each of the four types give 16 rows, and the four below apply only to
        // types that have such a stage or need a confirmation.
        for (int type = 1; type <= 4; ++type) {
            for (const char *stage : {"at once", "before the first block", "after the first block",
                                      "during the automatic restart"})
                QTest::newRow(qPrintable(QStringLiteral("type %1 %2").arg(type).arg(stage))) << type << stage;
        }
        QTest::newRow("type 1 between passes") << 1 << "between passes";
        QTest::newRow("type 2 during the quality test") << 2 << "during the quality test";
        QTest::newRow("type 1 stop not confirmed") << 1 << "stop not confirmed";
        QTest::newRow("type 3 stop not confirmed") << 3 << "stop not confirmed";
    }
    void stopAtEveryStage()
    {
        QFETCH(int, type);
        QFETCH(QString, stage);
        SimUsbInstrument sim(type);
        UsbMeasurementRig rig(sim);
        QVERIFY(rig.detect());
        MeasurementParameters mp = plainParameters();
        bool automatic = false;
        bool quality = false;
        if (stage == "between passes")
            mp.resolutionIndex = 0; // mode -3: six passes make a set
        if (stage == "during the automatic restart")
            automatic = true;
        if (stage == "during the quality test")
            quality = true;
        if (stage == "stop not confirmed") {
            // Leaving just the stop request unanswered, 'A' for type 1 and a zero byte for type 3,
            // lets the measurement itself run normally. The worker must then give up waiting for
            // the confirmation, warn and still report its end.
            sim.serial->setNeverAnswer(type == 1 ? "A" : QByteArray(1, '\0'));
            QTest::ignoreMessage(QtWarningMsg, "The instrument did not confirm the end of the measurement.");
        }
        rig.start(mp, automatic, false, quality);
        // The stage "at once" matches none of these branches, so the stop follows the start
        // directly with no events handled in between by the test.
        if (stage == "before the first block")
            QTest::qWait(5);
        else if (stage == "after the first block" || stage == "stop not confirmed")
            QVERIFY(rig.waitFor("ChangeProgress"));
        else if (stage == "between passes")
            QTRY_VERIFY_WITH_TIMEOUT(sim.serial->blocksSent() >= 2, Bound);
        else if (stage == "during the quality test")
            QTRY_VERIFY_WITH_TIMEOUT(sim.serial->count("i") == 1, Bound);
        else if (stage == "during the automatic restart")
            QTRY_VERIFY_WITH_TIMEOUT(
                sim.serial ? sim.serial->blocksSent() >= 1 : !sim.hid->lastBlock().isEmpty(), Bound);
        rig.stop();
        QVERIFY(rig.waitForEnd(3000));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!rig.device().isMeasuring());
        // The pause gives a delayed restart the time to show itself: an automatic measurement that
        // started again after the stop would be streaming by now.
        QTest::qWait(100);
        QVERIFY(!sim.isStreaming());
    }

    void hidStopWhileABlockIsHalfReceived()
    {
        SimHidInstrument::Config config;
        config.packetsPerBlock = 2; // every block breaks off after two of its four reports
        auto sim = std::make_shared<SimHidInstrument>(config);
        UsbMeasurementRig rig(nullptr, sim);
        QVERIFY(rig.detect());
        rig.start(plainParameters());
        QTRY_VERIFY_WITH_TIMEOUT(!sim->lastBlock().isEmpty(), Bound);
        // The first half of the block needs a moment to arrive, so that the stop meets a worker
        // that is holding two reports and waiting for the other two.
        QTest::qWait(30);
        QElapsedTimer clock;
        clock.start();
        rig.stop();
        QVERIFY(rig.waitFor("MeasurementStopped", 1, 2000));
        // The worker may wait for the rest of the block, but no longer than its limit for half a
        // block plus a margin for slow machines. The clock starts just before the stop, so the
        // waits above do not count.
        QVERIFY2(clock.elapsed() <
                     UsbMeasurementRig::fastTimings().hidHalfBlockMs + TestTime::deadlineMs(1500),
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QCOMPARE(rig.count("ChangeProgress"), 0);
        QCOMPARE(sim->count(0), 1);
    }

    void missingLibraryEntryEndsAtOnce_data() { addDeviceTypeRows({1, 3, 4}); }
    void missingLibraryEntryEndsAtOnce()
    {
        QFETCH(int, type);
        UsbSetupForTest s(type);
        DevCon worker;
        QSignalSpy stopped(&worker, &DevCon::Stopped);
        QSignalSpy problems(&worker, &DevCon::MeasurementProblem);
        worker.Init(s.setup);
        worker.Start();
        // The reports are checked straight after Start() with no event loop in between, so the
        // worker has to refuse within the call itself. The text must name the entry, here
        // NoiseFilter, for the user to know what is lacking.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(problems.count(), 1);
        QVERIFY(problems.first().first().toString().contains(QStringLiteral("NoiseFilter")));
        QVERIFY(s.nothingSent());
    }

private:
    /// A set-up whose library lacks its entries, on an instrument that must not be touched.
    struct UsbSetupForTest {
        std::unique_ptr<SimSerialInstrument> sim;
        std::unique_ptr<SerialLink> link;
        std::shared_ptr<SimHidInstrument> hid;
        std::unique_ptr<HidDevice> hidDevice;
        UsbMeasurementSetup setup;
        explicit UsbSetupForTest(int type)
        {
            setup.identity.deviceType = type;
            setup.parameters = plainParameters();
            if (type == 4) {
                hid = std::make_shared<SimHidInstrument>();
                // The backend is needed only to open the device and ends with this block, while
                // the opened device lives on in hidDevice.
                SimHidBackend backend;
                backend.instruments << hid;
                hidDevice = backend.open(hid->config().path, nullptr);
                setup.hid = hidDevice.get();
            } else {
                sim = std::make_unique<SimSerialInstrument>(SimSerialInstrument::ofType(type));
                link = TermiosSerialLink::open(sim->node());
                setup.port = link.get();
            }
        }
        bool nothingSent() const
        {
            // The wait gives a request that is already on its way the time to reach the simulator;
            // without it an empty list could simply mean that the check came too early.
            QTest::qWait(50);
            return sim ? sim->requests().isEmpty() : hid->written().isEmpty();
        }
    };
};

// The class uses Q_OBJECT inside a source file and not a header, so the code moc generates for it
// has to be included here, after the class is complete. Without it the program does not link.
QTEST_MAIN(TestDevCon)
#include "tst_devcon.moc"
