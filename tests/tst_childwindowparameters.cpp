/*
 * Drives the parameters dialog of a trace window from end to end: each scenario builds settings
 * and a window, gives the window a trace, opens the dialog, edits widgets found by object name and
 * clicks a button. Results are then read from the trace, the settings, the window's trace list or
 * the recorded message boxes. Clicks act at once, while deletion of the dialog and the notice
 * about defaults are waited for through the event loop. A trace must be set before the dialog is
 * opened.
 */
#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/Parameters.h"
#include "windows/SorTraceItem.h"
#include "windows/TraceItem.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace
{

// The thresholds equal the defaults that okTellsWhichDefaultsChanged installs, so there only a
// row's overrides can cause a difference. The pointer goes to setFirstTrace and no test deletes
// it.
Sorfile *fileTrace(ProgramSettings *settings)
{
    auto *trace = new Sorfile(settings, false);
    SorGenParams gen;
    gen.cableId = QStringLiteral("C-1");
    gen.fiberType = 652;
    gen.currentDataFlag = QStringLiteral("BC");
    trace->setGenParams(gen);
    SorFxdParams fxd;
    fxd.dataSpacing = 50000;
    fxd.groupIndex = 146800;
    fxd.pulseWidth = 100;
    fxd.backscatter = 800;
    fxd.lossThreshold = 200;
    fxd.reflectanceThreshold = 40000;
    fxd.endOfFiberThreshold = 3000;
    fxd.traceType = QStringLiteral("ST");
    trace->setFxdParams(fxd);
    TracePoints samples(1000);
    // A rising ramp with a small ripple: 5000, 5004, 5006, 5010 and so on. The last sample is 5000
    // + 2997 + 1 = 7998, well inside quint16.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = quint16(5000 + i * 3 + (i % 2));
    trace->setSamples(samples);
    trace->setFilePath(QStringLiteral("/tmp/c1.sor"));
    return trace;
}

// Starts at 1310 alone, so the window first holds one trace and choosing both wavelengths has
// something to add.
Sorfile *twoWavelengthMeasurement(ProgramSettings *settings)
{
    auto *trace = new Sorfile(settings, true);
    trace->initNewMeasurement(1, 0, 0, 0, 1310, 5, {}, QStringLiteral("123"), QStringLiteral("OTDR"),
                              QStringLiteral("Tx2"), 1, settings);
    return trace;
}

// The name must be that of an existing child button, since the lookup result is used directly.
// click() emits its signals before returning, so callers can check results on the next line.
void click(QWidget *w, const char *name)
{
    w->findChild<QAbstractButton *>(QLatin1String(name))->click();
}

} // namespace

class TestChildWindowParameters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    void acceptedChangesReachTheTrace()
    {
        // Declaration order matters here and in the other tests: locals are destroyed in reverse,
        // so the window goes before the settings whose address it holds, and the settings before
        // their temporary home.
        TempSettingsHome home;
        ProgramSettings settings;
        ChildWindow window(&settings);
        window.resize(800, 600);
        Sorfile *trace = fileTrace(&settings);
        window.setFirstTrace(trace);

        window.showParameters();
        // QPointer becomes null when the dialog is destroyed, which lets the end of the test
        // observe the deletion without touching a dangling pointer.
        QPointer<Parameters> dialog = window.openParametersWindow();
        QVERIFY(dialog);
        window.showParameters(); // one window at a time
        QCOMPARE(window.openParametersWindow(), dialog.data());
        dialog->findChild<QComboBox *>(QStringLiteral("tbCable"))->setEditText(QStringLiteral("C-2"));
        click(dialog, "bOk");
        QCOMPARE(trace->genParams().cableId, QString("C-2"));
        QVERIFY(trace->isModified());
        // The window forgets the dialog as soon as OK is handled, though the object itself may
        // live until the event loop runs.
        QVERIFY(!window.openParametersWindow());
        QTRY_VERIFY(dialog.isNull()); // it deletes itself once its result was read
        QVERIFY(settings.history(SettingsValues::CableIds).contains(QStringLiteral("C-2")));
    }

    void cancelAndUnchangedOkLeaveTheTrace()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        ChildWindow window(&settings);
        Sorfile *trace = fileTrace(&settings);
        window.setFirstTrace(trace);

        window.showParameters();
        Parameters *dialog = window.openParametersWindow();
        dialog->findChild<QComboBox *>(QStringLiteral("tbCable"))->setEditText(QStringLiteral("C-9"));
        click(dialog, "bCancel");
        QCOMPARE(trace->genParams().cableId, QString("C-1"));

        // The same trace is used again, so the unmodified check below covers both the cancelled
        // edit and an OK with nothing edited.
        window.showParameters();
        click(window.openParametersWindow(), "bOk");
        QVERIFY(!trace->isModified());
        QCOMPARE(trace->groupIndex(), 146800);
    }

    // OK makes the file's analysis values the defaults, but never a maker's "not set" threshold
    // (0xFFFF, -65.535 dB); the user is told which defaults changed, and nothing when none did.
    void okTellsWhichDefaultsChanged_data()
    {
        // Thresholds are whole thousandths of a dB, so 200 reads 0.200 dB. Reflectance is stored
        // without its sign: 45500 reads -45.500 dB. An empty list of lines means no message is
        // expected.
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("reflectance");
        QTest::addColumn<int>("endOfFiber");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all as the defaults") << 200 << 40000 << 3000 << QStringList();
        QTest::newRow("reflectance not set") << 200 << 0xFFFF << 3000 << QStringList();
        QTest::newRow("every threshold not set") << 0xFFFF << 0xFFFF << 0xFFFF << QStringList();
        // Loss 100 and end of fiber 5000 differ from 200 and 3000 and give one line each, in this
        // order; the unset reflectance gives none.
        QTest::newRow("two changed, one not set")
            << 100 << 0xFFFF << 5000
            << QStringList{"Loss threshold: 0.100 dB (was 0.200 dB)",
                           "End of fiber threshold: 5.000 dB (was 3.000 dB)"};
        QTest::newRow("reflectance changed")
            << 200 << 45500 << 3000 << QStringList{"Reflectance threshold: -45.500 dB (was -40.000 dB)"};
    }

    void okTellsWhichDefaultsChanged()
    {
        QFETCH(int, loss);
        QFETCH(int, reflectance);
        QFETCH(int, endOfFiber);
        QFETCH(QStringList, lines);
        TempSettingsHome home;
        ScriptedDialogs dialogs;
        ProgramSettings settings;
        settings.setAnalysisParameters(146800, 200, 40000, 3000, 800);
        ChildWindow window(&settings);
        Sorfile *trace = fileTrace(&settings);
        SorFxdParams fxd = trace->fxdParams();
        fxd.lossThreshold = quint16(loss);
        fxd.reflectanceThreshold = quint16(reflectance);
        fxd.endOfFiberThreshold = quint16(endOfFiber);
        trace->setFxdParams(fxd);
        window.setFirstTrace(trace);

        window.showParameters();
        click(window.openParametersWindow(), "bOk");
        // An unset threshold must leave the earlier default: 0xFFFF with fallback 200 gives 200,
        // while 100 gives 100.
        const auto expected = [](int value, int fallback) {
            return quint16(value == 0xFFFF ? fallback : value);
        };
        QCOMPARE(settings.lossThreshold(), expected(loss, 200));
        QCOMPARE(settings.reflectanceThreshold(), expected(reflectance, 40000));
        QCOMPARE(settings.endOfFiberThreshold(), expected(endOfFiber, 3000));
        QCOMPARE(trace->fxdParams().reflectanceThreshold, quint16(reflectance)); // the file keeps its own
        // Lets a queued message appear first; otherwise the check for no dialogs could pass merely
        // because it ran too early.
        QCoreApplication::processEvents();
        if (lines.isEmpty()) {
            QCOMPARE(dialogs.shown.size(), 0);
            return;
        }
        QTRY_COMPARE(dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown told = dialogs.shown.first();
        QCOMPARE(told.title, QString("Defaults changed"));
        QCOMPARE(told.icon, QMessageBox::Information);
        // The first line of the text is an introduction and is skipped; the rest must match in
        // content and order.
        QCOMPARE(told.text.split('\n').mid(1), lines);
    }

    // The printed report shows the analysis thresholds as the parameters window does, signs included.
    void reportShowsThresholdsAsTheWindowDoes()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        ChildWindow window(&settings);
        Sorfile *trace = fileTrace(&settings);
        SorFxdParams fxd = trace->fxdParams();
        // Backscatter is kept in tenths of a dB without its sign, unlike the thresholds: 600 is
        // shown as -60.0.
        fxd.backscatter = 600;
        trace->setFxdParams(fxd);
        window.setFirstTrace(trace);
        window.showParameters();
        Parameters *dialog = window.openParametersWindow();
        QVERIFY(dialog);
        const struct {
            int item;
            const char *edit;
            const char *shown;
        } fields[] = {
            {22, "tbLT", "00.200"}, {23, "tbRT", "-40.000"}, {24, "tbET", "03.000"}, {25, "tbBC", "-60.0"}};
        // Each row ties a report item to its edit field. The literal pins the format, and the
        // report must be that same text after a colon and a space.
        for (const auto &field : fields) {
            const QString edited = dialog->findChild<QLineEdit *>(QLatin1String(field.edit))->text();
            QCOMPARE(edited, QString(field.shown));
            QCOMPARE(trace->infoValue(field.item), QStringLiteral(": ") + edited);
        }
        click(dialog, "bCancel");
    }

    void closingTheTraceWindowClosesItsParameters()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        // Declared outside the inner block so that it outlives the window, which is destroyed with
        // the dialog still open.
        QPointer<Parameters> dialog;
        {
            ChildWindow window(&settings);
            window.setFirstTrace(fileTrace(&settings));
            window.showParameters();
            dialog = window.openParametersWindow();
            QVERIFY(dialog);
        }
        QTRY_VERIFY(dialog.isNull());
    }

    void choosingTwoWavelengthsAddsAndRemovesTheGreenTrace()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        ChildWindow window(&settings);
        window.resize(800, 600);
        Sorfile *measurement = twoWavelengthMeasurement(&settings);
        window.setFirstTrace(measurement);
        QCOMPARE(window.traceList().size(), 1);

        window.showParameters();
        QComboBox *wavelength =
            window.openParametersWindow()->findChild<QComboBox *>(QStringLiteral("tbWavelength"));
        QCOMPARE(wavelength->itemText(2), QString("1310+1550 nm"));
        wavelength->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it to imitate one.
        emit wavelength->activated(2);
        click(window.openParametersWindow(), "bOk");
        QCOMPARE(window.traceList().size(), 2);
        Sorfile *second = window.traceList().last();
        QCOMPARE(window.item(second)->colour(), QColor(Qt::green));
        // The added trace is the second wavelength, index 1, and takes its group index from the
        // 1550 value of the first.
        QCOMPARE(second->measurementParameters().wavelengthIndex, quint8(1));
        QCOMPARE(second->nominalWavelength(), qint16(1550));
        QCOMPARE(second->groupIndex(), measurement->groupIndex1550());

        window.showParameters();
        // OK closed the earlier dialog, so the combo box has to be looked up again in the new one.
        wavelength = window.openParametersWindow()->findChild<QComboBox *>(QStringLiteral("tbWavelength"));
        wavelength->setCurrentIndex(1);
        emit wavelength->activated(1);
        click(window.openParametersWindow(), "bOk");
        QCOMPARE(window.traceList().size(), 1);
        // With 1550 alone chosen, the first trace stays and switches to the 1550 group index,
        // while the green one is removed.
        QCOMPARE(measurement->groupIndex(), measurement->groupIndex1550());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestChildWindowParameters)
#include "tst_childwindowparameters.moc"
