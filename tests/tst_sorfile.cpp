/*
 * Checks the trace document Sorfile through its public calls: defaults, texts shown for stored
 * numbers, unit conversions, the noise filter, file round trips and acquisition settings. Qt Test
 * runs the private slots one after another, and each test builds its own traces on the stack, so
 * no state passes between them. Traces get their content from fillTrace, from bytes made by
 * WrittenTraces, or from parameters set field by field. Expected values are mostly literals worked
 * out by hand; the filter tests instead call NoiseFilter directly and compare the document with
 * its result.
 */
#include <QtTest>

#include "document/NoiseFilter.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "support/WrittenTraces.h"

namespace
{

/// A trace with a given spacing and group index, and n samples of a straight falling line.
void fillTrace(Sorfile &trace, qint32 dataSpacing, qint32 groupIndex, int n = 1000)
{
    // Starts from the trace's present parameters, so fields not set here keep their values.
    SorFxdParams fxd = trace.fxdParams();
    fxd.dataSpacing = dataSpacing;
    fxd.groupIndex = groupIndex;
    fxd.pulseWidth = 10;
    // The parameters go in before the samples, because filtered samples are built from the pulse
    // width and spacing that the raw samples came with.
    trace.setFxdParams(fxd);
    TracePoints samples(n);
    // Stored values rise while the drawn line falls, since a larger value lies lower on screen.
    // Odd samples sit 5 higher, a ripple that gives the filter something to change. The last
    // sample is the maximum: 10000 + 999 + 5 = 11004 for 1000 samples, 10000 + 63 + 5 = 10068 for
    // 64.
    for (int i = 0; i < n; ++i)
        samples[i] = quint16(10000 + i + (i % 2) * 5);
    trace.setSamples(samples);
}

} // namespace

class TestSorfile : public QObject
{
    Q_OBJECT

private slots:
    void newDocumentDefaults()
    {
        Sorfile trace(nullptr, false);
        QVERIFY(!trace.isFiltered());
        QVERIFY(!trace.isModified());
        QCOMPARE(trace.cursorATime(), 0);
        QCOMPARE(trace.cursorBTime(), 0);
        QCOMPARE(trace.eventCount(), 0);
        QCOMPARE(trace.maxZoomY(), 32.0);
        QCOMPARE(trace.caption(0), QString("Date/time"));
        QCOMPARE(trace.caption(23), QString("Result"));
        // className() names the nearest class that has Q_OBJECT, so this fails if the macro is
        // dropped from Sorfile.
        QCOMPARE(QString(trace.metaObject()->className()), QString("Sorfile"));
    }

    void measurementWithoutDataIsNeverModified()
    {
        Sorfile trace(nullptr, true);
        // The change is remembered although isModified() still says no: once data is present the
        // same flag shows, without a second setModified().
        trace.setModified();
        QVERIFY(!trace.isModified());
        trace.setHasData(true);
        QVERIFY(trace.isModified());
        // Giving the trace a path clears the modified state, and fileName() keeps only the part
        // after the last slash.
        trace.setFilePath("/tmp/x/a.sor");
        QVERIFY(!trace.isModified());
        QCOMPARE(trace.fileName(), QString("a.sor"));
    }

    void distanceTextSwitchesUnits()
    {
        // Group index 1.5 and a spacing that gives exactly 0.1 m per point.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 50000, 150000); // 0.1 m per point at group index 1.5
        // The finer spacing gets one decimal more than the 2 m spacing below, 5 against 4.
        QCOMPARE(trace.distanceDecimals(), 5);
        const double metresPerPoint = trace.pointToDistance(1.0);
        // 4 distance decimals: force them through a coarser spacing.
        Sorfile coarse(nullptr, false);
        fillTrace(coarse, 1000000, 150000); // 2 m per point
        QCOMPARE(coarse.distanceDecimals(), 4);
        // Dividing metres by this gives the point position to pass in, so the checks below can be
        // written in metres.
        const double perPoint = coarse.pointToDistance(1.0);
        // The unit changes at 1000 m exactly: 999.6 m is not rounded up into kilometres. With 4
        // decimals 1.23456789 km becomes 1.2346 km, and trailing zeros are dropped, so 1000 m
        // reads "1 km".
        QCOMPARE(coarse.distanceText(999.6 / perPoint), QString("999.6 m"));
        QCOMPARE(coarse.distanceText(1000.0 / perPoint), QString("1 km"));
        QCOMPARE(coarse.distanceText(1234.56789 / perPoint), QString("1.2346 km"));
        QVERIFY(metresPerPoint > 0.09 && metresPerPoint < 0.11);
    }

    void valueTexts()
    {
        Sorfile trace(nullptr, false);
        SorFxdParams fxd;
        // Zero means not known here and is shown as dashes.
        fxd.averagingTime = 0;
        fxd.groupIndex = 146830;
        fxd.backscatter = 800;
        fxd.lossThreshold = 200;
        fxd.reflectanceThreshold = 40000;
        trace.setFxdParams(fxd);
        QCOMPARE(trace.averagingTimeText(), QString("---"));
        // Stored integers are scaled for display: group index by 100000 (146830 gives 1.4683),
        // backscatter by 10 and both thresholds by 1000. Backscatter and reflectance are stored
        // positive and shown negative. The loss text is padded to two digits before the point.
        QCOMPARE(trace.groupIndexText(), QString("1.4683"));
        QCOMPARE(trace.backscatterText(), QString("-80.0"));
        QCOMPARE(trace.lossThresholdText(), QString("00.200"));
        QCOMPARE(trace.reflectanceThresholdText(), QString("-40.000"));
        QCOMPARE(trace.averagesText(), QString("---"));
        QCOMPARE(trace.resolutionText(), QString("---")); // no data spacing
        // Less than 2 s comes from other makers' instruments: their stored seconds.
        fxd.averagingTime = 19;
        trace.setFxdParams(fxd);
        QCOMPARE(trace.averagingTimeText(), QString("1.9 s"));
        fxd.averagingTime = 10;
        trace.setFxdParams(fxd);
        QCOMPARE(trace.averagingTimeText(), QString("1 s"));
        fxd.averagingTime = 20;
        trace.setFxdParams(fxd);
        QCOMPARE(trace.averagingTimeText(), QString("2 s"));
        // Times are stored in tenths of a second. From 2 s up the fraction is cut, not rounded, so
        // 155 reads "15 s", while 19 keeps its tenth.
        fxd.averagingTime = 155;
        fxd.groupIndex = 150000;
        fxd.averages = 4096;
        trace.setFxdParams(fxd);
        QCOMPARE(trace.averagingTimeText(), QString("15 s"));
        QCOMPARE(trace.groupIndexText(), QString("1.5"));
        QCOMPARE(trace.averagesText(), QString("4096"));

        QCOMPARE(TraceUnits::formatPulseWidth(1000), QString("1 us"));
        // The part below a whole microsecond is dropped, so 2500 ns reads "2 us".
        QCOMPARE(TraceUnits::formatPulseWidth(2500), QString("2 us"));
        QCOMPARE(TraceUnits::formatPulseWidth(300), QString("300 ns"));
        QCOMPARE(TraceUnits::formatWavelength(1550), QString("1550 nm"));
    }

    void resolutionText()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, TraceUnits::dataSpacingFor(0, 7, false, 0), 146800); // 40 m nominal
        // The expected text is computed from the trace's own conversion, because the real distance
        // per point depends on the group index and need not equal the nominal one. Wide spacings
        // are shown in whole metres, the fine one below with two decimals.
        QCOMPARE(trace.resolutionText(), QString("%1 m").arg(qRound(trace.pointToDistance(1.0))));
        Sorfile fine(nullptr, false);
        fillTrace(fine, 26042, 146800);
        QCOMPARE(fine.resolutionText(), QString("0.05 m"));
    }

    void vocabularyOfTheTrace()
    {
        Sorfile trace(nullptr, false);
        SorGenParams gen;
        gen.fiberType = 654;
        gen.currentDataFlag = "XX";
        trace.setGenParams(gen);
        QCOMPARE(trace.fiberTypeIndex(), 654);
        QCOMPARE(trace.fiberTypeText(), QString("[G.654]"));
        // An unknown flag still gets an index, 2, but an empty text. The trace type that was never
        // set likewise gives index 0 and no text.
        QCOMPARE(trace.conditionIndex(), 2);
        QCOMPARE(trace.conditionText(), QString());
        QCOMPARE(trace.traceTypeIndex(), 0);
        QCOMPARE(trace.traceTypeText(), QString());
        gen.fiberType = 655;
        gen.currentDataFlag = "RC";
        trace.setGenParams(gen);
        SorFxdParams fxd;
        fxd.traceType = "RF";
        trace.setFxdParams(fxd);
        QCOMPARE(trace.fiberTypeText(), QString("[G.655] Non-zero dispersion shifted SMF"));
        QCOMPARE(trace.conditionText(), QString("Repair"));
        QCOMPARE(trace.traceTypeText(), QString("Reference"));
        gen.fiberType = 2; // a code that looks like an index stays a code
        trace.setGenParams(gen);
        QCOMPARE(trace.fiberTypeText(), QString("[G.2]"));
    }

    void conversionsWithoutUsableDivisors()
    {
        Sorfile trace(nullptr, false);
        // With no parameters set, spacing and group index offer nothing to divide by. The
        // conversions must then return zero rather than infinity or an undefined integer, even for
        // a huge point such as 1e300.
        QCOMPARE(trace.pointToDistance(100.0), 0.0);
        QCOMPARE(trace.timeToPoint(100.0), 0.0);
        QCOMPARE(trace.pointToTime(1e300), 0);
        QCOMPARE(trace.relativeScale(1, 2, 3), 0.0);
        QCOMPARE(trace.levelToY(1.0, 100, 1.0, 0), 20 + 100); // flat range falls back to a span of 1 dB
    }

    void conversions()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 100000, 150000);
        // A spacing of 100000 makes 100000 / 10000 = 10 time units per point, so time 1000 is
        // point 100, and back again.
        QCOMPARE(trace.timeToPoint(1000.0), 100.0);
        QCOMPARE(trace.pointToTime(100.0), 1000);
        QCOMPARE(trace.timeToDistance(1000.0, 2), trace.pointToDistance(100.0, 2));
        // Point 10 at 2.5 pixels per point is 25, plus a left margin of 30, minus the scroll
        // offset of 5.
        QCOMPARE(TraceUnits::pointToScreenX(10.0, 5, 2.5), 25 + 30 - 5);
        // Levels 10 .. 11.004 dB over a height of 1004 px: 1 px per 0.001 dB.
        QCOMPARE(trace.maxSample(), quint16(11004));
        QCOMPARE(trace.levelToY(10.0, 1004, 1.0, 0), 20);
        QCOMPARE(trace.levelToY(11.004, 1004, 1.0, 0), 20 + 1004);
        // Sample 10500 is 0.5 dB above the minimum, hence 500 px, plus the top margin of 20, minus
        // the offset of 10.
        QCOMPARE(trace.sampleToY(10500, 1004, 1.0, 10), 20 + 500 - 10);
    }

    void filterSwitchSwapsCopiesWithoutChangingThem()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 2000000, 150000, 64);
        const TracePoints raw = trace.rawPoints();
        const TracePoints filtered = trace.filteredPoints();
        // Without this the swap checks below would pass even if the switch did nothing.
        QVERIFY(raw != filtered);
        trace.setFiltered(true);
        QCOMPARE(trace.displayedPoints(), filtered);
        trace.setFiltered(false);
        QCOMPARE(trace.displayedPoints(), raw);
        QCOMPARE(trace.rawPoints(), raw);
        QCOMPARE(trace.filteredPoints(), filtered);
        // The largest horizontal zoom follows the number of points: 64 / 10 = 6.4.
        QCOMPARE(trace.maxZoomX(), 6.4);
        QCOMPARE(trace.pointCount(), 64);
        QCOMPARE(trace.minSample(), quint16(10000));
        QCOMPARE(trace.maxSample(), quint16(10068));
        QCOMPARE(trace.levelSpan(), 10.068 - 10.0);
    }

    // The filtered samples are built on first use, from the raw samples and the pulse width and
    // spacing they came with: whenever the filter is switched on, the trace shows and exports
    // what it would have shown had the filter been on from the start, and the file it saves
    // holds the raw samples, byte for byte, with the filter off or on.
    void filterOnAtAnyTimeShowsAndSavesTheSame_data()
    {
        // Qt Test calls this slot first and then runs the test once per row. Column names and
        // types must match the QFETCH lines there.
        QTest::addColumn<bool>("onBeforeReading");
        QTest::addColumn<bool>("pulseChangedAfterReading");
        QTest::newRow("on before reading") << true << false;
        QTest::newRow("on after reading") << false << false;
        QTest::newRow("on after a new pulse width") << false << true;
    }
    void filterOnAtAnyTimeShowsAndSavesTheSame()
    {
        QFETCH(bool, onBeforeReading);
        QFETCH(bool, pulseChangedAfterReading);
        const QByteArray file = WrittenTraces::file(6000, 7);
        Sorfile trace(nullptr, false);
        // Set before loading, so loadSor() has to keep the switch as it is; the first
        // displayedPoints() check shows whether it did.
        trace.setFiltered(onBeforeReading);
        QVERIFY(trace.loadSor(file, "a.sor"));
        const TracePoints raw = trace.rawPoints();
        // Worked out while the trace still has the pulse width it was read with. The last row
        // changes the width afterwards and must still get these samples.
        const TracePoints filtered = NoiseFilter::filtered(raw, trace.pulseWidth(), trace.dataSpacing());
        QVERIFY(filtered != raw);
        QCOMPARE(trace.displayedPoints(), onBeforeReading ? filtered : raw);
        const QByteArray saved = trace.saveSor();
        if (pulseChangedAfterReading) {
            SorFxdParams fxd = trace.fxdParams();
            fxd.pulseWidth = qint16(fxd.pulseWidth * 8);
            trace.setFxdParams(fxd);
        }

        trace.setFiltered(true);
        QCOMPARE(trace.displayedPoints(), filtered);
        QCOMPARE(trace.filteredPoints(), filtered);
        QCOMPARE(trace.rawPoints(), raw);
        const QList<QByteArray> lines = trace.toCsv(false).split('\n');
        QCOMPARE(lines.at(100).mid(lines.at(100).indexOf(";-") + 2),
                 QByteArray::number(filtered.at(100) / 1000.0, 'g', 6));
        // A changed pulse width is itself part of the saved file, so the bytes can only be
        // compared when it was left alone.
        if (!pulseChangedAfterReading)
            QCOMPARE(trace.saveSor(), saved);
        trace.setFiltered(false);
        QCOMPARE(trace.displayedPoints(), raw);
        if (!pulseChangedAfterReading)
            QCOMPARE(trace.saveSor(), saved);
        QCOMPARE(saved, file); // the reader and writer of today keep every byte
    }

    // New raw samples (a measured block) replace the filtered ones with theirs.
    void newSamplesFilterAnew()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 2000000, 150000, 64);
        trace.setFiltered(true);
        const TracePoints first = trace.displayedPoints();
        TracePoints samples(80);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = quint16(12000 + 7 * i + (i % 3) * 40);
        trace.setSamples(samples);
        // 10 and 2000000 are the pulse width and spacing given by fillTrace; setSamples() leaves
        // them in place.
        const TracePoints filtered = NoiseFilter::filtered(samples, 10, 2000000);
        // Also differs from the first filtered set, so a stale copy would be caught.
        QVERIFY(filtered != samples && filtered != first);
        QCOMPARE(trace.displayedPoints(), filtered);
        trace.setFiltered(false);
        QCOMPARE(trace.displayedPoints(), samples);
        QCOMPARE(trace.filteredPoints(), filtered);
    }

    void acquisitionFromChoices()
    {
        Sorfile trace(nullptr, true);
        trace.setInstrument(1, true, 1, false, 2, {});
        MeasurementParameters mp;
        mp.wavelengthIndex = 1;
        mp.rangeIndex = 5;
        mp.pulseIndex = 6;
        mp.resolutionIndex = 0;
        trace.setMeasurementParameters(mp);
        trace.setSamples(TracePoints(4096, 1000));
        // Derives the stored parameters from the chosen indices and the sample count, so choices
        // and samples must be set before it.
        trace.recalcAcquisition();
        const SorFxdParams &fxd = trace.fxdParams();
        QCOMPARE(fxd.dataSpacing, 52083); // 0.1 m
        QCOMPARE(fxd.pulseWidth, qint16(3000));
        // 5.2083 time units per point times 4096 points gives 21333 after rounding.
        QCOMPARE(fxd.acquisitionRange, qRound(52083 / 10000.0 * 4096));
        QCOMPARE(fxd.pulsePoints, 4096);
        QCOMPARE(trace.nominalWavelength(), qint16(1550));
        // The actual wavelength is stored in tenths of a nanometre, the nominal one in whole
        // nanometres.
        QCOMPARE(fxd.actualWavelength, qint16(15500));

        Sorfile byRange(nullptr, true);
        byRange.setInstrument(4, false, 0, false, 4, {});
        // The other choices are reused. With this range and the different instrument settings the
        // spacing becomes 20000000, and the same wavelength index 1 now means 1490 nm instead of
        // 1550 nm.
        mp.rangeIndex = 7;
        byRange.setMeasurementParameters(mp);
        byRange.recalcAcquisition();
        QCOMPARE(byRange.dataSpacing(), 20000000);
        QCOMPARE(byRange.nominalWavelength(), qint16(1490));
    }

    void wavelengthForIndex()
    {
        Sorfile typeOne(nullptr, true);
        typeOne.setInstrument(1, false, 0, false, 3, {1310, 1550, 1625, 1650});
        QCOMPARE(typeOne.wavelengthForIndex(2), 1625);
        QCOMPARE(typeOne.wavelengthForIndex(3), 1650);
        // An index outside the list gives 0 instead of reading past its end; below, one past the
        // end, a negative index and a trace with no instrument are checked too.
        QCOMPARE(typeOne.wavelengthForIndex(9), 0);
        Sorfile network(nullptr, true);
        network.setInstrument(5, false, 0, false, 0, {1310, 1550});
        QCOMPARE(network.wavelengthForIndex(1), 1550);
        QCOMPARE(network.wavelengthForIndex(2), 0);
        QCOMPARE(network.wavelengthForIndex(-1), 0);
        Sorfile none(nullptr, false);
        QCOMPARE(none.wavelengthForIndex(0), 0);
    }

    void groupIndicesAndParameterChanges()
    {
        Sorfile trace(nullptr, true);
        trace.setInstrument(1, false, 0, false, 5, {});
        MeasurementParameters mp;
        mp.wavelengthIndex = 1;
        trace.setMeasurementParameters(mp);
        trace.setGroupIndices(146800, 146850);
        // Wavelength index 1 selects the second of the two group indices. An index of -1 in
        // groupIndexText() stands for the current wavelength.
        QCOMPARE(trace.groupIndex(), 146850);
        QCOMPARE(trace.groupIndexText(0), QString("1.468"));
        QCOMPARE(trace.groupIndexText(1), QString("1.4685"));
        QCOMPARE(trace.groupIndexText(-1), QString("1.4685"));

        // Starts as true to prove that the call writes it even when it reports no change.
        bool two = true;
        QVERIFY(!trace.takeParameterChanges(two));
        QVERIFY(!two);
        trace.setTwoWavelengthsChosen(true);
        QVERIFY(trace.takeParameterChanges(two));
        QVERIFY(two);
        // Taking the changes also clears them, so a second call finds nothing.
        QVERIFY(!trace.takeParameterChanges(two));
    }

    void applyParametersReplacesTheWavelengthIndex()
    {
        Sorfile trace(nullptr, true);
        MeasurementParameters mp;
        mp.wavelengthIndex = 2;
        mp.rangeIndex = 4;
        mp.averagingIndex = 3;
        // The separate wavelength index 1 wins over the 2 inside mp, while the other choices, such
        // as range index 4, are taken over unchanged.
        trace.applyParameters(mp, 1, 200, 40000, 5000, 800, "cable", "fiber", 652, "A", "B", "code", "BC",
                              "op");
        QCOMPARE(trace.measurementParameters().wavelengthIndex, quint8(1));
        QCOMPARE(trace.measurementParameters().rangeIndex, quint8(4));
        QCOMPARE(trace.lossThreshold(), quint16(200));
        QCOMPARE(trace.backscatterCoefficient(), qint16(800));
        QCOMPARE(trace.genParams().operatorName, QString("op"));
        QCOMPARE(trace.conditionText(), QString("Backing"));
    }
};

// Supplies main() and runs the slots. The moc include after it is needed because a class with
// Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestSorfile)
#include "tst_sorfile.moc"
