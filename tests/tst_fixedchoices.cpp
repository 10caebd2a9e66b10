#include <QtTest>

#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/OvixDevice.h"
#include "sim/SimFibre.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/FastInstrumentTimings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "support/TestTime.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/Parameters.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <memory>

// The choices an instrument fixes itself, as the user meets them: the wavelength of a
// single-wavelength instrument and the resolution of the instruments that sample by the range
// (device types 3 and 4). The parameters window shows what the instrument will measure with, and
// the autosave name says the same. A simulated instrument behind the real device manager and
// measurement worker measures; the user chooses 20 km in Control > Parameters, measures, and
// opens the window again.
namespace
{

const int Bound = TestTime::deadlineMs(8000);

constexpr int Range20Km = 4;     ///< in the eight-range list of types 3 and 4
constexpr int wavelengthRow = 7; ///< of an information box

QComboBox *box(QWidget *window, const char *name)
{
    auto *found = window->findChild<QComboBox *>(QLatin1String(name));
    if (!found)
        qFatal("no box %s", name);
    return found;
}

/// Chooses an entry as the user does, with the activated signal.
void choose(QWidget *window, const char *name, int index)
{
    QComboBox *b = box(window, name);
    b->setCurrentIndex(index);
    emit b->activated(index);
}

} // namespace

class TestFixedChoices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsHome> home;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<SimSerialPorts> ports;
    std::shared_ptr<SimHidBackend> hid;
    std::unique_ptr<SimSerialInstrument> serial;
    std::unique_ptr<MainWindow> window;

    MainWindow &w() { return *window; }
    QString autosaveFolder() const { return QDir(home->home()).filePath(QStringLiteral("autosave")); }

    /// The instrument of a device type plugged in, the main window started and the measurement
    /// window prepared for it.
    ChildWindow *startWith(int type)
    {
        ports = std::make_shared<SimSerialPorts>();
        hid = std::make_shared<SimHidBackend>();
        if (type == 4) {
            hid->instruments.append(std::make_shared<SimHidInstrument>());
        } else {
            serial = std::make_unique<SimSerialInstrument>(SimSerialInstrument::ofType(type));
            if (!serial->isValid())
                return nullptr;
            ports->add(*serial);
        }
        OvixDeviceSetup setup;
        setup.usb = FastInstrumentTimings::usb();
        setup.usb.workerStopWaitMs = 3000;
        setup.serialPorts = ports;
        setup.hid = hid;
        window = std::make_unique<MainWindow>(nullptr, SettingsAccess::ReadWrite,
                                              std::make_unique<OvixDevice>(setup));
        window->resize(1000, 700);
        window->show();
        if (!QTest::qWaitFor([&] { return w().measurementTraceWindow() != nullptr; }, Bound))
            return nullptr;
        return w().measurementTraceWindow();
    }

    /// Control > Parameters, as the user opens it.
    Parameters *openParameters(ChildWindow *measuring)
    {
        w().onMenuShowParameters();
        return measuring->openParametersWindow();
    }

private slots:
    void initTestCase()
    {
        ResourceBundle::registerAll();
        CrossThreadTypes::registerAll();
    }

    void init()
    {
        home = std::make_unique<TempSettingsHome>();
        {
            // Every finished measurement is saved by the template, which names the wavelength,
            // the range and the resolution.
            ProgramSettings settings;
            QVERIFY(QDir().mkpath(autosaveFolder()));
            QVERIFY(settings
                        .setTemplate(QStringLiteral("RUN"), true, true, true, false, true, false,
                                     autosaveFolder())
                        .ok);
            MeasurementParameters live;
            live.averagingIndex = 0;
            live.rangeIndex = 3;
            live.pulseIndex = 3;
            live.resolutionIndex = 3;
            settings.setLastMeasurementChoices(live);
        }
        dialogs = std::make_unique<ScriptedDialogs>();
    }

    void cleanup()
    {
        window.reset();
        serial.reset();
        hid.reset();
        ports.reset();
        dialogs.reset();
        home.reset();
    }

    void instrumentsChoicesAreShownAndNamed_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("wavelength");
        QTest::newRow("type 3 (1550 nm)") << 3 << QStringLiteral("1550 nm");
        QTest::newRow("type 4 (1625 nm)") << 4 << QStringLiteral("1625 nm");
    }

    void instrumentsChoicesAreShownAndNamed()
    {
        QFETCH(int, type);
        QFETCH(QString, wavelength);
        ChildWindow *measuring = startWith(type);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        QCOMPARE(trace->wavelengthText(), wavelength);

        // Before measuring: the instrument's wavelength and the resolution of 10 km, both greyed.
        Parameters *parameters = openParameters(measuring);
        QVERIFY(parameters);
        QVERIFY(QTest::qWaitForWindowExposed(parameters));
        QComboBox *wavelengths = box(parameters, "tbWavelength");
        QComboBox *resolutions = box(parameters, "tbResolution");
        QCOMPARE(wavelengths->currentText(), wavelength);
        QVERIFY(!wavelengths->isEnabled());
        QCOMPARE(box(parameters, "tbRange")->currentText(), QStringLiteral("10 km"));
        QCOMPARE(resolutions->currentText(), QStringLiteral("2.5 m"));
        QVERIFY(!resolutions->isEnabled());

        // The user chooses 20 km: the resolution follows the range.
        choose(parameters, "tbRange", Range20Km);
        QCOMPARE(box(parameters, "tbRange")->currentText(), QStringLiteral("20 km"));
        QCOMPARE(resolutions->currentText(), QStringLiteral("5 m"));
        QVERIFY(!resolutions->isEnabled());
        QCOMPARE(wavelengths->currentText(), wavelength);
        QTest::mouseClick(parameters->findChild<QPushButton *>(QStringLiteral("bOk")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return measuring->openParametersWindow() == nullptr; }, Bound));
        QCOMPARE(trace->wavelengthText(), wavelength);
        QCOMPARE(measuring->infoBox(trace)->value(wavelengthRow), wavelength);

        // A live measurement, stopped after its first blocks, is autosaved.
        w().onMenuMeasurement();
        QVERIFY(w().isMeasuring());
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));
        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return !w().isMeasuring(); }, Bound));
        QCOMPARE(int(trace->measurementParameters().rangeIndex), Range20Km);

        // The data say 20 km at 5 m: the points lie 5.1 m apart.
        const double metresPerPoint = trace->pointToDistance(1.0);
        QVERIFY2(qAbs(metresPerPoint - SimFibre::metresPerPoint(trace->dataSpacing())) < 1e-6,
                 qPrintable(QString::number(metresPerPoint)));
        QVERIFY2(metresPerPoint > 5.0 && metresPerPoint < 5.2, qPrintable(QString::number(metresPerPoint)));
        QCOMPARE(trace->wavelengthText(), wavelength);

        // The autosave name says what the instrument measured with.
        const QString saved = QFileInfo(trace->filePath()).fileName();
        const QString nm = wavelength.left(4);
        QCOMPARE(saved, QStringLiteral("RUN%1NM20KM5M001.sor").arg(nm));
        QCOMPARE(trace->autosaveName(QStringLiteral("RUN"), true, true, false, true, false),
                 QStringLiteral("RUN%1NM20KM5M").arg(nm));

        // After the measurement the window shows the same.
        parameters = openParameters(measuring);
        QVERIFY(parameters);
        QVERIFY(QTest::qWaitForWindowExposed(parameters));
        QCOMPARE(box(parameters, "tbWavelength")->currentText(), wavelength);
        QCOMPARE(box(parameters, "tbRange")->currentText(), QStringLiteral("20 km"));
        QCOMPARE(box(parameters, "tbResolution")->currentText(), QStringLiteral("5 m"));
        QVERIFY(!box(parameters, "tbResolution")->isEnabled());
        const QString snapshots = qEnvironmentVariable("OVIX_SNAPSHOT_DIR");
        if (!snapshots.isEmpty())
            parameters->grab().save(
                QDir(snapshots).filePath(QStringLiteral("parameters-type%1.png").arg(type)));
        parameters->close();
        QCOMPARE(measuring->infoBox(trace)->value(wavelengthRow), wavelength);

        // S (quick save) saves the measurement by the template too, into the title's folder.
        QVERIFY(QTest::qWaitFor([&] { return measuring->openParametersWindow() == nullptr; }, Bound));
        QTest::keyClick(window.get(), Qt::Key_S);
        const QString quick =
            QDir(autosaveFolder()).filePath(QStringLiteral("RUN/RUN%1NM20KM5M001.sor").arg(nm));
        QVERIFY2(QFileInfo::exists(quick), qPrintable(quick));
    }

    // The autosave name of a measurement of an instrument that samples by the range names the
    // resolution of its data: the one the range gives, whatever resolution index the trace keeps.
    void autosaveNameNamesTheDataResolution_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("key");
        const QStringList keys{"0_4M", "0_8M", "1_2M", "2_5M", "5M", "10M", "20M", "40M"};
        for (int type : {3, 4}) {
            for (int range = 0; range < keys.size(); ++range)
                QTest::addRow("type %d, range %d", type, range) << type << range << keys.at(range);
        }
    }

    void autosaveNameNamesTheDataResolution()
    {
        QFETCH(int, type);
        QFETCH(int, range);
        QFETCH(QString, key);
        ProgramSettings settings;
        Sorfile trace(&settings, true);
        trace.initNewMeasurement(quint32(type), 0, 0, 0, 1550, 1, {}, QStringLiteral("7007"),
                                 QStringLiteral("Sim-H"), QStringLiteral("Tx2"), 1, &settings);
        MeasurementParameters mp = trace.measurementParameters();
        mp.rangeIndex = quint8(range);
        mp.resolutionIndex = quint8(myutils::defaultResolutionIndex(type, false, 0, range));
        const int points =
            SimFibre::pointsFor(SimFibre::rangeMetres(range, false),
                                SimFibre::metresPerPoint(TraceUnits::dataSpacingByRange(range)));
        QVERIFY(trace.setMeasurementData(TracePoints(points, 5000), points, 5000, 5000, -1, mp));

        QCOMPARE(trace.autosaveName(QStringLiteral("T"), true, false, false, true, false),
                 QStringLiteral("T1550NM") + key);
        // The name's resolution is the data's: a resolution choice of that name gives the same spacing.
        const int named = myutils::resolutionChoices(0).indexOf(trace.measuredResolutionText(false));
        QVERIFY(named >= 0);
        QCOMPARE(TraceUnits::dataSpacingFor(range, named, false, 0), trace.dataSpacing());
    }

    // An instrument that lets the user choose keeps the chosen resolution in the name.
    void chosenResolutionIsNamed()
    {
        ProgramSettings settings;
        Sorfile trace(&settings, true);
        trace.initNewMeasurement(1, 0, 0, 0, 1310, 1, {}, QStringLiteral("4021"), QStringLiteral("Sim-OTDR"),
                                 QStringLiteral("Tx1"), 1, &settings);
        MeasurementParameters mp = trace.measurementParameters();
        mp.rangeIndex = quint8(Range20Km);
        mp.resolutionIndex = 2; // 1.2 m
        QVERIFY(trace.setMeasurementData(TracePoints(100, 5000), 100, 5000, 5000, -1, mp));
        QCOMPARE(trace.autosaveName(QStringLiteral("T"), true, false, false, true, false),
                 QStringLiteral("T1310NM1_2M"));
    }

    // Types 3 and 4 offer no wavelength list for module kind 5: the instrument measures at the
    // wavelength it reported, and the trace keeps it.
    void instrumentWithoutAWavelengthListKeepsItsOwn()
    {
        ProgramSettings settings;
        Sorfile trace(&settings, true);
        trace.initNewMeasurement(3, 0, 0, 0, 1625, 5, {}, QStringLiteral("7007"), QStringLiteral("Sim-H"),
                                 QStringLiteral("Tx0"), 1, &settings);
        QVERIFY(!trace.wavelengthChosen());
        QCOMPARE(trace.nominalWavelength(), qint16(1625));
        QCOMPARE(trace.measuredWavelength(0), 1625);
        QVERIFY(trace.setMeasurementData(TracePoints(100, 5000), 100, 5000, 5000, -1,
                                         trace.measurementParameters()));
        QCOMPARE(trace.nominalWavelength(), qint16(1625));
        QCOMPARE(trace.autosaveName(QStringLiteral("T"), true, false, false, false, false),
                 QStringLiteral("T1625NM"));

        // A module with a list keeps choosing from it.
        Sorfile listed(&settings, true);
        listed.initNewMeasurement(3, 0, 0, 0, 1310, 2, {}, QStringLiteral("7007"), QStringLiteral("Sim-H"),
                                  QStringLiteral("Tx0"), 1, &settings);
        QVERIFY(listed.wavelengthChosen());
        QCOMPARE(listed.measuredWavelength(1), 1550);
    }
};

QTEST_MAIN(TestFixedChoices)
#include "tst_fixedchoices.moc"
