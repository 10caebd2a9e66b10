// Renders trace files through the program's real trace windows and report pages, offscreen, so
// that two builds can be compared picture by picture (tools/compare-renders.sh):
//
//     render_views OUTDIR FILE...
//
// For each .sor file a trace window in four view states, each as the plot panel (cached plot
// and overlay) and the overview map, with the report pages printed for that state; a fifth
// state with the further trace active. For each .tzk file its window in four states, its
// printed tables, and its report pages as opened and zoomed. Everything that could differ from run to run is
// fixed: the settings home, the panel size, the report's clock. Exit status 1 when a file could not be opened
// or a picture not written.
#include "document/ProgramSettings.h"
#include "document/ReportSections.h"
#include "document/Sorfile.h"
#include "document/Tzkfile.h"
#include "platform/ByteFiles.h"
#include "platform/ProgramOutput.h"
#include "plotting/TzkReportTables.h"
#include "printing/ReportLayout.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/GraphicPanel.h"
#include "windows/TZKWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace
{

constexpr int panelWidth = 830;
constexpr int panelHeight = 420;
const QSize pageSize(794, 1123); ///< an A4 page at 96 dots per inch

int failures = 0;

void fail(const QString &what, const QString &reason)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(reason));
    ++failures;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG"))
        fail(path, QStringLiteral("the picture could not be written"));
}

QByteArray readFile(const QString &path)
{
    QByteArray bytes;
    QString reason;
    if (!ByteFiles::readWhole(QFile::encodeName(path), bytes, reason))
        fail(path, reason);
    return bytes;
}

Sorfile *loadSor(const QString &path, ProgramSettings *settings)
{
    auto trace = std::make_unique<Sorfile>(settings, false);
    const QByteArray bytes = readFile(path);
    if (bytes.isEmpty())
        return nullptr;
    const TraceLoadResult loaded = trace->loadSor(bytes, path);
    if (!loaded) {
        fail(path, loaded.failure);
        return nullptr;
    }
    return trace.release();
}

GraphicPanel *panel(ChildWindow &window, const char *name)
{
    return window.findChild<GraphicPanel *>(QLatin1String(name));
}

/// The plot panel (cached plot with the overlay) and the overview map as they are on screen.
void saveWindow(ChildWindow &window, const QString &stem)
{
    window.redrawPlot(false);
    settle();
    if (GraphicPanel *plot = panel(window, "graphP"))
        save(plot->grab().toImage(), stem + QStringLiteral("-plot.png"));
    if (GraphicPanel *map = panel(window, "mapGraph"))
        save(map->grab().toImage(), stem + QStringLiteral("-map.png"));
}

QDateTime fixedClock()
{
    return QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC);
}

/// The pages of a normal report with every section, and of a compact and a quick-print page.
void saveReports(ChildWindow &window, const QString &stem)
{
    const ReportSections catalogue(false);
    PrintItem view;
    window.fillPrintView(view);
    const QList<TraceDocument *> traces = window.printedDocuments();
    ReportWindow report{traces, QList<bool>(), view};
    for (int i = 0; i < traces.size(); ++i)
        report.checked << true;

    const struct {
        const char *name;
        bool compact;
        bool quick;
    } kinds[] = {{"report", false, false}, {"compact", true, false}, {"quick", true, true}};
    for (const auto &kind : kinds) {
        ReportLayout layout(catalogue.compactColumns(), catalogue.quickColumns());
        layout.setPage(pageSize, pageSize.width() - 40, pageSize.height() - 40);
        ReportOptions options;
        options.compact = kind.compact;
        options.quickPrint = kind.quick;
        options.headerText = QStringLiteral("%D %T");
        options.footerText = QStringLiteral("%P");
        layout.setOptions(options);
        layout.setSections(catalogue.sections());
        layout.setClock(&fixedClock);
        const QList<QImage> pages = layout.buildPages({report});
        for (int p = 0; p < pages.size(); ++p)
            save(pages.at(p), QStringLiteral("%1-%2%3.png").arg(stem, QLatin1String(kind.name)).arg(p + 1));
    }
}

/// The second view state of every window: zoomed in twice across and once up, then scrolled.
void zoomAndScroll(ChildWindow &window)
{
    TracePlotView &view = window.plotView();
    view.zoomX(true);
    view.zoomX(true);
    view.zoomY(true);
    window.handleKey(Qt::Key_Right, 3);
    window.handleKey(Qt::Key_Down, 2);
}

void openFrame(ChildWindow &window)
{
    panel(window, "graphP")->setFixedSize(panelWidth, panelHeight);
    window.resize(1200, 800);
    window.show();
    settle();
}

/// A .sor file in a trace window: as opened; zoomed and scrolled; grid off, an event selected and
/// the cursors moved; with a further trace and the filter on; with the further trace active.
void renderSor(const QString &path, const QString &further, const QString &stem, ProgramSettings &settings)
{
    Sorfile *trace = loadSor(path, &settings);
    if (!trace)
        return;
    ChildWindow window(&settings);
    openFrame(window);
    window.setFirstTrace(trace);
    settle();
    saveWindow(window, stem + QStringLiteral("-1opened"));
    saveReports(window, stem + QStringLiteral("-1opened"));

    TracePlotView &view = window.plotView();
    zoomAndScroll(window);
    saveWindow(window, stem + QStringLiteral("-2zoomed"));
    saveReports(window, stem + QStringLiteral("-2zoomed"));

    view.cancelZoom(false);
    view.toggleGrid();
    const int points = trace->pointCount();
    view.setCursorPositions(points * 0.3, points * 0.55);
    window.updateCursorReadouts();
    window.onEventTableRowChanged(trace->eventCount() > 1 ? 1 : 0);
    saveWindow(window, stem + QStringLiteral("-3cursors"));
    saveReports(window, stem + QStringLiteral("-3cursors"));

    view.toggleGrid();
    window.onEventTableRowChanged(-1);
    if (Sorfile *second = loadSor(further, &settings)) {
        window.addTrace(second, false, TraceFromFile);
        window.toggleFilter();
        saveWindow(window, stem + QStringLiteral("-4further"));
        saveReports(window, stem + QStringLiteral("-4further"));
        window.setActiveTrace(second, true);
        saveWindow(window, stem + QStringLiteral("-5active"));
        saveReports(window, stem + QStringLiteral("-5active"));
        window.toggleFilter(); // the switch is a stored setting: back as it was
    }
}

/// The printed tables of an older-format trace, on one page image.
void saveTzkTables(const Tzkfile &trace, const QString &stem)
{
    QImage page(pageSize, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    int y = 25;
    const TzkReportTables tables(trace,
                                 {page.height() - 40, page.width() - 40, 25, ReportLayout::RowSpacing});
    TzkReportTables::InfoTable info;
    for (int i = 0; i < Tzkfile::infoCaptionCount; ++i)
        info.itemFlags << true;
    tables.drawInfoTable(painter, info, y);
    y += 20;
    int nextSegment = 0;
    tables.drawSegmentTable(painter, y, nextSegment);
    painter.end();
    save(page, stem + QStringLiteral("-tables.png"));
}

/// A .tzk file in its window: as opened; zoomed and scrolled; the cursors moved and the first
/// segment selected; logarithmic, zoomed, with the last segment selected.
void renderTzk(const QString &path, const QString &stem, ProgramSettings &settings)
{
    auto document = std::make_unique<Tzkfile>(&settings);
    const QByteArray bytes = readFile(path);
    if (bytes.isEmpty())
        return;
    const TraceLoadResult loaded = document->read(bytes, path);
    if (!loaded) {
        fail(path, loaded.failure);
        return;
    }
    TZKWindow window(&settings);
    openFrame(window);
    Tzkfile *trace = document.release();
    window.setFile(trace);
    settle();
    saveWindow(window, stem + QStringLiteral("-1opened"));
    saveTzkTables(*trace, stem);
    saveReports(window, stem + QStringLiteral("-1opened"));

    TracePlotView &view = window.plotView();
    zoomAndScroll(window);
    saveWindow(window, stem + QStringLiteral("-2zoomed"));
    saveReports(window, stem + QStringLiteral("-2zoomed"));

    view.cancelZoom(false);
    const int samples = trace->sampleCount();
    view.setCursorPositions(samples * 0.3, samples * 0.55);
    window.onUkorTableCurrentRowChanged(0, 0, -1, 0);
    saveWindow(window, stem + QStringLiteral("-3cursors"));

    window.toggleLogScale();
    view.zoomX(true);
    window.onUkorTableCurrentRowChanged(trace->segmentCount() - 1, 0, 0, 0);
    saveWindow(window, stem + QStringLiteral("-4log"));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    WindowTestEnvironment environment;
    QApplication app(argc, argv);
    ProgramOutput::quiet(); // standard error carries what went wrong, as in the program
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: render_views OUTDIR FILE...\n");
        return 2;
    }
    const QDir out(arguments.first());
    if (!QDir().mkpath(out.path())) {
        fail(out.path(), QStringLiteral("the folder could not be made"));
        return 1;
    }
    ProgramSettings settings;
    const QStringList files = arguments.mid(1);
    QStringList sorFiles;
    for (const QString &file : files)
        if (file.endsWith(QLatin1String(".sor"), Qt::CaseInsensitive))
            sorFiles << file;
    for (const QString &file : files) {
        const QString stem = out.filePath(QFileInfo(file).completeBaseName());
        if (file.endsWith(QLatin1String(".tzk"), Qt::CaseInsensitive)) {
            renderTzk(file, stem, settings);
        } else {
            // The further trace: the next .sor file of the list, the first after the last.
            const int at = sorFiles.indexOf(file);
            renderSor(file, sorFiles.at((at + 1) % sorFiles.size()), stem, settings);
        }
    }
    return failures == 0 ? 0 : 1;
}
