#include <QtTest>

#include "document/DeviceCapabilities.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"

// Each device type's row, read through the functions that decide by it: the ranges, the
// resolution tables, the wavelengths, the data spacing and the names stay what each type has
// always had, and an unknown type offers nothing.
class TestDeviceCapabilities : public QObject
{
    Q_OBJECT

    /// The first resolution table of a type: last index at range 0 with the flag and variant 0,
    /// first index at range 0 without the flag and with variant 1.
    static QPair<int, int> resolutionProbe(int type)
    {
        return {myutils::lastResolutionIndex(type, true, 0, 0),
                myutils::firstResolutionIndex(type, false, 1, 0)};
    }

    /// A measurement trace of the type with module kind 4 and four listed wavelengths.
    static void describe(Sorfile &trace, int type, bool extendedRange = true)
    {
        trace.setInstrument(quint32(type), extendedRange, 1, false, 4, {1310, 1550, 1625, 1650});
    }

private slots:
    void rowsDecideAsBefore_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ranges");            // with the extended-range flag
        QTest::addColumn<QString>("shortestRange"); // a trace's first range text with the flag
        QTest::addColumn<int>("resolutionLast");
        QTest::addColumn<int>("resolutionFirst");
        QTest::addColumn<QStringList>("twoWavelengthChoices"); // module kind 5, listed 1625 nm
        QTest::addColumn<int>("secondWavelength");             // module kind 4
        QTest::addColumn<int>("fourthWavelength");
        QTest::addColumn<bool>("spacingByRange");
        QTest::addColumn<int>("indexOf1550"); // module kind 1, reported 1550 nm
        QTest::addColumn<QString>("usbName");

        const QStringList two{"1310 nm", "1550 nm", "1310+1550 nm"};
        const QStringList listed{"1625nm"};
        QTest::newRow("type -1") << -1 << 0 << "0.3 km" << 0 << 0 << QStringList() << 0 << 0 << false << 0
                                 << QString();
        QTest::newRow("type 0") << 0 << 0 << "0.3 km" << 0 << 0 << QStringList() << 0 << 0 << false << 0
                                << QString();
        QTest::newRow("type 1") << 1 << 10 << "0.3 km" << 2 << 0 << two << 1490 << 1650 << false << 1
                                << "OVIXUSBCDC";
        QTest::newRow("type 2") << 2 << 10 << "0.3 km" << 0 << 2 << listed << 1550 << 1650 << false << 0
                                << "OVIXOTDRCDC";
        QTest::newRow("type 3") << 3 << 8 << "1.2 km" << 3 << 0 << QStringList() << 1490 << 0 << true << 0
                                << "OVIXUSBCDCH";
        QTest::newRow("type 4") << 4 << 8 << "1.2 km" << 3 << 0 << QStringList() << 1490 << 0 << true << 1
                                << "OVIXHID";
        QTest::newRow("type 5") << 5 << 10 << "0.3 km" << 0 << 2 << listed << 1550 << 1650 << false << 0
                                << "OVIXOTDRCDC";
        QTest::newRow("type 6") << 6 << 0 << "0.3 km" << 0 << 0 << QStringList() << 0 << 0 << false << 0
                                << QString();
    }

    void rowsDecideAsBefore()
    {
        QFETCH(int, type);
        QFETCH(int, ranges);
        QFETCH(QString, shortestRange);
        QFETCH(int, resolutionLast);
        QFETCH(int, resolutionFirst);
        QFETCH(QStringList, twoWavelengthChoices);
        QFETCH(int, secondWavelength);
        QFETCH(int, fourthWavelength);
        QFETCH(bool, spacingByRange);
        QFETCH(int, indexOf1550);
        QFETCH(QString, usbName);

        QCOMPARE(myutils::rangeChoices(type, true).size(), ranges);
        QCOMPARE(myutils::lastRangeIndex(type, true), qMax(0, ranges - 1));
        QCOMPARE(resolutionProbe(type), qMakePair(resolutionLast, resolutionFirst));
        QCOMPARE(myutils::wavelengthChoices(type, 5, {1625}), twoWavelengthChoices);
        QCOMPARE(myutils::usbDeviceName(type), usbName);

        Sorfile trace(nullptr, true);
        describe(trace, type);
        QCOMPARE(trace.rangeChoiceText(0, false), shortestRange);
        QCOMPARE(trace.wavelengthForIndex(1), secondWavelength);
        QCOMPARE(trace.wavelengthForIndex(3), fourthWavelength);

        // Range "160 km" with the finest resolution: the two ways give different spacings.
        MeasurementParameters mp;
        mp.rangeIndex = 7;
        mp.resolutionIndex = 0;
        trace.setMeasurementParameters(mp);
        trace.recalcAcquisition();
        const int byRange = TraceUnits::dataSpacingByRange(7);
        QCOMPARE(trace.fxdParams().dataSpacing == byRange, spacingByRange);

        Sorfile measured(nullptr, true);
        measured.initNewMeasurement(quint32(type), 0, 0, 0, 1550, 1, {}, "1", "name", "Tx1", 1, nullptr);
        QCOMPARE(int(measured.measurementParameters().wavelengthIndex), indexOf1550);
    }

    // What the main window and the measurement workers read of a row alone.
    void instrumentFeatures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("calibration");
        QTest::addColumn<bool>("rawData");
        QTest::addColumn<bool>("resolutionChosen");
        QTest::newRow("none") << 0 << false << false << false << true;
        QTest::newRow("type 1") << 1 << true << true << true << true;
        QTest::newRow("type 2") << 2 << true << false << false << true;
        QTest::newRow("type 3") << 3 << false << false << true << false;
        QTest::newRow("type 4") << 4 << false << false << true << false;
        QTest::newRow("type 5") << 5 << false << false << false << true;
        QTest::newRow("type 99") << 99 << false << false << false << true;
    }

    void instrumentFeatures()
    {
        QFETCH(int, type);
        QFETCH(bool, checks);
        QFETCH(bool, calibration);
        QFETCH(bool, rawData);
        QFETCH(bool, resolutionChosen);
        const DeviceCapabilities &row = DeviceCapabilities::of(type);
        QCOMPARE(row.deviceType, type >= 1 && type <= 5 ? type : 0);
        QCOMPARE(row.checksBeforeMeasuring, checks);
        QCOMPARE(row.calibration, calibration);
        QCOMPARE(row.rawData, rawData);
        QCOMPARE(!row.resolutionByRange, resolutionChosen);
    }

    // A trace's device type as stored is unsigned: one beyond int reads as unknown.
    void hugeStoredTypeIsUnknown()
    {
        Sorfile trace(nullptr, true);
        trace.setInstrument(0xFFFFFFFFu, false, 0, false, 2, {});
        QCOMPARE(trace.capabilities().known, false);
        QCOMPARE(trace.wavelengthForIndex(1), 0);
    }
};

QTEST_GUILESS_MAIN(TestDeviceCapabilities)
#include "tst_devicecapabilities.moc"
