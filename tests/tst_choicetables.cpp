/*
 * Checks the tables of choices offered per instrument against each other and against known texts
 * and numbers. The first tests ask `myutils` and `TraceUnits` for index bounds directly, both for
 * reportable combinations and for values outside the tables. The next ones pass the same kinds of
 * arguments through `WidgetFillers` into real combo boxes and compare what ended up in them. The
 * last ones check spacings, fixed vocabularies and the texts a `Sorfile` gives once
 * `setInstrument` has run. No state is shared between the tests, so they can run singly or in any
 * order.
 */
#include <QtTest>

#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "windows/WidgetFillers.h"

#include <QComboBox>

namespace
{
// Returns the rows in order, so that one comparison covers their number, order and text.
QStringList itemsOf(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}
} // namespace

class TestChoiceTables : public QObject
{
    Q_OBJECT

private slots:
    // Every combination an instrument can report: each range's first, default and last pulse
    // and resolution index lie inside their lists, in order.
    void everyRangeStaysInsideItsLists()
    {
        const int pulseCount = myutils::pulseChoices().size();
        // Types 2 to 5 run all ten pairs of flag and variant. Type 1 keeps five: false with 0, and
        // true with 1 to 4. That makes 45 combinations.
        for (int type = 1; type <= 5; ++type) {
            for (bool extended : {false, true}) {
                for (int variant = 0; variant <= 4; ++variant) {
                    // Type 1 reports the flag together with a fine resolution variant, or neither.
                    if (type == 1 && extended != (variant > 0))
                        continue;
                    // The length depends on the variant, so it is read anew here, while one pulse
                    // list serves all combinations.
                    const int resolutionCount = myutils::resolutionChoices(variant).size();
                    const int lastRange = myutils::lastRangeIndex(type, extended);
                    // The last index is inclusive, hence the + 1; this also keeps the range loop
                    // below inside the list.
                    QCOMPARE(myutils::rangeChoices(type, extended).size(), lastRange + 1);
                    const int defaultRange = myutils::defaultRangeIndex(type, extended);
                    // Compared by text because the position of 10 km may differ between range
                    // lists.
                    QCOMPARE(myutils::rangeChoices(type, extended).at(defaultRange), QString("10 km"));
                    for (int range = 0; range <= lastRange; ++range) {
                        // QVERIFY2 prints this on failure; without it the message would not tell
                        // which combination broke.
                        const QString where = QString("type %1 ext %2 variant %3 range %4")
                                                  .arg(type)
                                                  .arg(extended)
                                                  .arg(variant)
                                                  .arg(range);
                        const int pf = myutils::firstPulseIndex(type, extended, range);
                        const int pd = myutils::defaultPulseIndex(type, extended, range);
                        const int pl = myutils::lastPulseIndex(type, extended, range);
                        // Equal indices are allowed, as a range may offer a single choice; only
                        // the upper bound is strict, since indices count from 0.
                        QVERIFY2(0 <= pf && pf <= pd && pd <= pl && pl < pulseCount, qPrintable(where));
                        const int rf = myutils::firstResolutionIndex(type, extended, variant, range);
                        const int rd = myutils::defaultResolutionIndex(type, extended, variant, range);
                        const int rl = myutils::lastResolutionIndex(type, extended, variant, range);
                        QVERIFY2(0 <= rf && rf <= rd && rd <= rl && rl < resolutionCount, qPrintable(where));
                    }
                }
            }
        }
    }

    void unknownDevicesAndIndicesReadTheFirstEntry()
    {
        // Types 0 and 7 lie on either side of the known 1 to 5, and both must give index 0.
        QCOMPARE(myutils::lastRangeIndex(0, true), 0);
        QCOMPARE(myutils::defaultPulseIndex(0, false, 3), 0);
        QCOMPARE(myutils::defaultPulseIndex(7, false, 3), 0);
        // A range index out of the table reads the first row, never outside it.
        QCOMPARE(myutils::defaultPulseIndex(1, false, 200), myutils::defaultPulseIndex(1, false, 0));
        // The negative side of the same rule. Comparing with row 0 instead of a number keeps the
        // test valid when the table's values change.
        QCOMPARE(myutils::lastResolutionIndex(2, true, 4, -3), myutils::lastResolutionIndex(2, true, 4, 0));
        QCOMPARE(TraceUnits::pulseWidthNs(99), 4);
        QCOMPARE(TraceUnits::dataSpacingFor(0, 99, false, 0), TraceUnits::dataSpacingFor(0, 0, false, 0));
        QCOMPARE(TraceUnits::dataSpacingByRange(-1), TraceUnits::dataSpacingByRange(0));
    }

    void fillTypeOneExtendedShortestRange()
    {
        QComboBox pulse, resolution;
        WidgetFillers::fillPulseAndResolution(1, true, 1, &pulse, &resolution, 0);
        QCOMPARE(itemsOf(pulse), (QStringList{"4 ns", "10 ns", "30 ns", "100 ns", "300 ns", "1 us"}));
        // The default is selected, not the first row: here row 1 in both boxes.
        QCOMPARE(pulse.currentText(), QString("10 ns"));
        QCOMPARE(itemsOf(resolution), (QStringList{"0.1 m", "0.2 m", "0.4 m"}));
        QCOMPARE(resolution.currentText(), QString("0.2 m"));
    }

    void fillTypeOneLongestRange()
    {
        QComboBox pulse, resolution;
        WidgetFillers::fillPulseAndResolution(1, false, 0, &pulse, &resolution, 7);
        // Row 0 is the first pulse of this range, not of every range: the shortest extended one
        // starts at 4 ns. A row number alone therefore does not identify a pulse.
        QCOMPARE(pulse.itemText(0), QString("10 ns"));
        QCOMPARE(pulse.itemText(pulse.count() - 1), QString("20 us"));
        QCOMPARE(pulse.currentText(), QString("3 us"));
        QCOMPARE(itemsOf(resolution), (QStringList{"10 m", "20 m", "40 m"}));
        QCOMPARE(resolution.currentText(), QString("40 m"));
    }

    void fillSkipsResolutionsBeyondTheList()
    {
        QComboBox pulse, resolution;
        WidgetFillers::fillPulseAndResolution(2, true, 0, &pulse, &resolution, 0);
        QCOMPARE(itemsOf(resolution), QStringList{"0.4 m"});
        // A type-1 instrument that reports the flag without a fine variant: the last range
        // allows index 9 of a list of 8.
        WidgetFillers::fillPulseAndResolution(1, true, 0, &pulse, &resolution, 9);
        // The boxes are reused from the fill above, so a single item also proves that the old "0.4
        // m" was cleared. Index 7 is the last of 8, and nothing is added for 8 and 9.
        QCOMPARE(itemsOf(resolution), QStringList{"40 m"});
        // A row must be selected even when the list was cut short; -1 would mean no selection.
        QCOMPARE(resolution.currentIndex(), 0);
    }

    void fillAllCombos()
    {
        QComboBox wavelength, range, pulse, resolution, averaging;
        WidgetFillers::fillMeasurementCombos(2, false, 0, {1310, 1550}, 0, &wavelength, &range, &pulse,
                                             &resolution, &averaging, 3);
        // Wavelengths passed in as numbers are written without a space, unlike the fixed texts
        // such as "1310 nm" below.
        QCOMPARE(itemsOf(wavelength), (QStringList{"1310nm", "1550nm"}));
        QCOMPARE(range.count(), 8);
        QCOMPARE(range.itemText(0), QString("1.2 km"));
        QCOMPARE(averaging.count(), 8);
        QCOMPARE(averaging.itemText(0), QString("live"));

        QComboBox w3, r3;
        // Null stands for a box the caller does not have; the other boxes must still be filled.
        WidgetFillers::fillMeasurementCombos(3, true, 0, {}, 5, &w3, &r3, nullptr, nullptr, nullptr, 0);
        QCOMPARE(w3.count(), 0);                     // module kind 5 is for type 1 only
        QCOMPARE(r3.itemText(0), QString("1.2 km")); // types 3 and 4 ignore the flag
        QCOMPARE(myutils::wavelengthChoices(1, 5, {}).last(), QString("1310+1550 nm"));
        QCOMPARE(myutils::wavelengthChoices(4, 4, {}), (QStringList{"1310 nm", "1490 nm"}));
    }

    void dataSpacing()
    {
        QCOMPARE(TraceUnits::dataSpacingFor(0, 0, true, 3), 26042);     // 0.05 m
        QCOMPARE(TraceUnits::dataSpacingFor(0, 7, false, 0), 20000000); // 40 m
        // Two different sets of arguments must lead to one spacing, so they are compared with each
        // other.
        QCOMPARE(TraceUnits::dataSpacingFor(5, 0, true, 1), TraceUnits::dataSpacingFor(0, 0, false, 2));
        QCOMPARE(TraceUnits::dataSpacingByRange(0), 208333);
        QCOMPARE(TraceUnits::dataSpacingByRange(7), 20000000);
    }

    void vocabularies()
    {
        QCOMPARE(myutils::fiberTypeText(3), QString("[G.655] Non-zero dispersion shifted SMF"));
        // An unknown index returns the caller's fallback text; a known one, as in the next check,
        // ignores it.
        QCOMPARE(myutils::conditionText(7, "keep"), QString("keep"));
        QCOMPARE(myutils::traceTypeText(3, ""), QString("Reference"));
        QCOMPARE(myutils::usbDeviceName(5), QString("OVIXOTDRCDC"));
        // QString() compares equal to any empty string, so a null or an empty result passes.
        QCOMPARE(myutils::usbDeviceName(9), QString());
        QCOMPARE(myutils::inputModeText(4), QString("Differential input"));
        QCOMPARE(myutils::inputModeText(7), QString());
        QCOMPARE(myutils::rangeTextV13(11), QString("30 km"));
        QCOMPARE(myutils::pulseWidthText(13), QString("---"));
    }

    // The stored choice texts of a trace name the resolution that its sampling variant gives.
    void traceChoiceTextsNameTheRealResolution()
    {
        Sorfile typeOne(nullptr, true);
        typeOne.setInstrument(1, true, 1, false, 2, {});
        QCOMPARE(typeOne.resolutionChoiceText(0, false), QString("0.1 m"));
        QCOMPARE(typeOne.rangeChoiceText(0, true), QString("0_3KM"));

        Sorfile fine(nullptr, true);
        fine.setInstrument(2, true, 3, true, 0, {1310});
        QCOMPARE(fine.resolutionChoiceText(0, false), QString("0.05 m"));
        // The second argument picks the form of the text: true gives capitals, no space and an
        // underscore for the decimal point.
        QCOMPARE(fine.resolutionChoiceText(0, true), QString("0_05M"));
        // The finer list has more entries in front: 40 m is index 10 here but index 7 in the list
        // of 8 for variant 0.
        QCOMPARE(fine.resolutionChoiceText(10, false), QString("40 m"));

        Sorfile noFlag(nullptr, true);
        noFlag.setInstrument(5, false, 1, false, 0, {1550});
        // The variant decides the text even without the flag: variant 1 gives 0.1 m, as for the
        // type 1 trace above.
        QCOMPARE(noFlag.resolutionChoiceText(0, false), QString("0.1 m"));

        Sorfile eightRanges(nullptr, true);
        eightRanges.setInstrument(3, true, 0, false, 2, {});
        QCOMPARE(eightRanges.rangeChoiceText(0, false), QString("1.2 km"));
        // Eight ranges end at index 7, so 8 is the first index outside and gives the placeholder.
        // Averaging has the same limit, and its placeholder is the same in the capitals form.
        QCOMPARE(eightRanges.rangeChoiceText(8, false), QString("---"));
        QCOMPARE(eightRanges.averagingChoiceText(7, true), QString("10MIN"));
        QCOMPARE(eightRanges.averagingChoiceText(8, true), QString("---"));
    }
};

QTEST_MAIN(TestChoiceTables)
#include "tst_choicetables.moc"
