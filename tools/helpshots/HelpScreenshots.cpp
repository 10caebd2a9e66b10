// Renders the pictures of the user guide from the program's real windows, offscreen, in each
// language: HelpScreenshots OUTDIR writes OUTDIR/<lang>/images/*.png. The trace is a synthetic
// one with a splice, a connector and a reflective fibre end, so that the pictures look like a
// field measurement and stay the same from one build to the next.
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "instrument/NoDeviceLink.h"
#include "sim/SimMeasurement.h"
#include "support/ScriptedDialogs.h"
#include "support/SyntheticTrace.h"
#include "support/TempSettingsHome.h"
#include "support/WrittenTraces.h"
#include "windows/CalibrationWindow.h"
#include "windows/ChildWindow.h"
#include "windows/DeviceList.h"
#include "windows/DeviceListItem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace
{

QByteArray fieldTrace()
{
    SyntheticTrace::Description d;
    d.events = {{1.2, 0.35, 0}, {2.6, 0.5, -42}};
    d.fibreEndKm = 4.4;
    d.endReflectanceDb = -18;
    // A receiver whose noise lies some 25 dB below the fibre's end: the end event's loss is a
    // value the file can hold, not its 32.767 dB limit.
    d.noiseFloorDb = 38;
    d.seed = 7;
    const SyntheticTrace::Trace synthetic = SyntheticTrace::generate(d);
    SorReadResult read = SorReader::parse(WrittenTraces::file(d.points, 7));
    SorTraceData &data = read.data;
    data.samples = TracePoints(synthetic.samples.begin(), synthetic.samples.end());
    // The simulated pulse enters the fibre over its first points, far below the backscatter; an
    // instrument shows the backscatter from its first point, and so the launch's mark lies on it.
    for (int i = 0; i < synthetic.pulsePoints && i + synthetic.pulsePoints < data.samples.size(); ++i)
        data.samples[i] = data.samples[synthetic.pulsePoints];
    // Its averaged noise stays above the lowest level it can record (no "no data" samples).
    for (int i = 1; i < data.samples.size(); ++i)
        if (data.samples[i] == 65535)
            data.samples[i] = data.samples[i - 1];
    // Plausible field values for the information box and the event search.
    data.gen.cableId = QStringLiteral("C-12");
    data.gen.fiberId = QStringLiteral("7");
    data.gen.originatingLocation = QStringLiteral("Node 3");
    data.gen.terminatingLocation = QStringLiteral("Node 5");
    data.gen.operatorName = QStringLiteral("Ivanov");
    data.sup.supplierName = QStringLiteral("Ovix");
    data.fxd.dateTime = 1781085600; // a fixed date keeps the pictures the same from build to build
    data.fxd.lossThreshold = 100;
    data.fxd.reflectanceThreshold = 60000;
    data.fxd.endOfFiberThreshold = 3000;
    data.events.clear();
    return SorWriter::write(data);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

/// Lets the windows' deferred repaints happen: a new block, labels placed around moved cursors.
void settleRepaints()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget *widget, const QString &folder, const char *name)
{
    settleRepaints();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (widget && widget->grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "%s: the picture could not be made\n", qPrintable(path));
    return false;
}

// The newest visible top-level window of a class: the windows that a command opens.
QWidget *openedWindow(const char *className)
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            found = w;
    return found;
}

void closeOpened(const char *className)
{
    while (QWidget *w = openedWindow(className)) {
        w->close();
        w->hide();
        settle();
    }
}

/// The device list as after a search of the network: two instruments, the first connected.
/// A dock of its own, tied to no device manager: the picture sends nothing anywhere.
bool shootDeviceList(const QString &folder)
{
    DeviceList dock;
    dock.AddDeviceToList(QStringLiteral("192.168.1.31:50006"), 0, QStringLiteral("1310/1550"),
                         QStringLiteral("4021"), QStringLiteral("OTDR-2"), QStringLiteral("Tx1"));
    dock.AddDeviceToList(QStringLiteral("192.168.1.32:50006"), 1, QStringLiteral("1310/1550/1625"),
                         QStringLiteral("4077"), QStringLiteral("OTDR-3"), QStringLiteral("Tx0+"));
    if (auto *button = dock.items().first()->findChild<QPushButton *>(QStringLiteral("bConnect")))
        button->click();
    dock.resize(340, 380);
    dock.show();
    return save(&dock, folder, "devicelist");
}

/// The calibration window after the instrument confirmed its calibration.
bool shootCalibration(const QString &folder)
{
    struct ConfirmingInstrument : NoDeviceLink {
        bool Calibrate() override { return true; }
    } instrument;
    CalibrationWindow window(&instrument);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    for (int i = 0; i < 50 && window.outcome() == CalibrationWindow::InProgress; ++i)
        settle();
    return save(&window, folder, "calibration");
}

/// A measurement window while the instrument averages: the network simulator (as
/// network_instrument_sim runs it) measures its fibre at 20 km, and the block so far is drawn with
/// the progress bar.
bool shootMeasurement(const QString &folder)
{
    ProgramSettings settings;
    Sorfile *trace = SimMeasurement::networkTrace(&settings, 2); // 30 s
    SorFxdParams fxd = trace->fxdParams();
    fxd.dateTime = 1781085600; // a fixed date keeps the picture the same from build to build
    trace->setFxdParams(fxd);
    ChildWindow window(&settings);
    window.resize(1000, 640);
    window.show();
    window.setFirstTrace(trace);
    window.setMeasurementState(false, false);
    window.onProgress(SimMeasurement::networkBlock(*trace, 12, 40));
    return save(&window, folder, "measuring");
}

bool shoot(const QString &trace, LanguageSwitch::Language language, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: the folder could not be made\n", qPrintable(folder));
        return false;
    }
    MainWindow window;
    window.onMenuChooseLanguage(language);
    window.resize(1100, 720);
    window.show();
    settle();
    if (!window.openFile(true, trace)) {
        std::fprintf(stderr, "%s: the trace could not be opened\n", qPrintable(trace));
        return false;
    }
    if (QMdiSubWindow *sub = window.findChild<QMdiArea *>()->currentSubWindow()) {
        sub->showMaximized();
        settle();
    }
    window.onMenuAutoanalysis();
    bool ok = save(&window, folder, "main");
    QMdiSubWindow *sub = window.findChild<QMdiArea *>()->currentSubWindow();
    ok = save(sub ? sub->widget() : nullptr, folder, "tracewindow") && ok;
    window.onMenuShowEventTable();
    ok = save(sub ? sub->widget() : nullptr, folder, "events") && ok;
    window.onMenuShowEventTable();

    window.onMenuShowParameters();
    ok = save(openedWindow("Parameters"), folder, "parameters") && ok;
    closeOpened("Parameters");

    window.onMenuPrint();
    QWidget *print = openedWindow("PrintWidget");
    if (print)
        print->resize(1000, 700);
    ok = save(print, folder, "print") && ok;
    closeOpened("PrintWidget");

    ok = shootDeviceList(folder) && ok;
    ok = shootCalibration(folder) && ok;
    ok = shootMeasurement(folder) && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: HelpScreenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The program's windows read and write settings: keep them in a folder of their own.
    TempSettingsHome home;
    QTemporaryDir files;
    ScriptedDialogs dialogs;
    if (!home.isValid() || !files.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    ResourceBundle::registerAll();
    const QString trace = files.filePath(QStringLiteral("route-12.sor"));
    if (!WrittenTraces::write(trace, fieldTrace())) {
        std::fprintf(stderr, "%s: the trace could not be written\n", qPrintable(trace));
        return 1;
    }
    bool ok = shoot(trace, LanguageSwitch::English, out + QStringLiteral("/en/images"));
    ok = shoot(trace, LanguageSwitch::Russian, out + QStringLiteral("/ru/images")) && ok;
    return ok ? 0 : 1;
}
