/*
 * Builds traces in memory, shows them in a real window and drives its plot with mouse events. A
 * test makes a trace, passes it to openWindow, then calls press, drag and release with x positions
 * in panel pixels. The plot is found by its object name, so the helpers depend on the window's
 * child keeping that name.
 */
#include "support/TraceWindowFixture.h"

#include "document/Sorfile.h"
#include "windows/ChildWindow.h"
#include "windows/GraphicPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

namespace TraceWindowFixture
{

Sorfile *makeTrace(const Shape &shape, const QString &name)
{
    auto *trace = new Sorfile(nullptr, false);
    // Works on a copy and sets it back, so the fields not named here keep the values of a new
    // trace.
    SorFxdParams fxd = trace->fxdParams();
    fxd.dataSpacing = shape.dataSpacing;
    fxd.groupIndex = shape.groupIndex;
    fxd.pulseWidth = shape.pulseWidth;
    fxd.backscatter = 800;
    trace->setFxdParams(fxd);
    TracePoints samples(shape.points);
    // With the default shape, point 3999 gets 2000 + 3999 = 5999 and point 4000 gets 2000 + 4000 +
    // 500 = 6500. Levels must stay within 0 to 65535, as the cast wraps beyond that.
    for (int i = 0; i < shape.points; ++i)
        samples[i] = quint16(shape.startLevel + shape.fall * i + (i >= shape.stepAt ? shape.stepLoss : 0));
    trace->setSamples(samples);
    trace->setFilePath(QStringLiteral("/nonexistent/") + name);
    return trace;
}

KeyEvent eventAt(const Sorfile &trace, double point, const QString &code, qint16 loss, quint16 attenuation)
{
    KeyEvent event;
    event.time = trace.pointToTime(point);
    event.code = code;
    event.loss = loss;
    event.attenuation = attenuation;
    for (qint32 &marker : event.markers)
        marker = event.time;
    return event;
}

GraphicPanel *plotOf(ChildWindow &window)
{
    return window.findChild<GraphicPanel *>(QStringLiteral("graphP"));
}

// Null for a null trace and for one whose parent is not a ChildWindow.
InfoBox *infoBoxOf(const Sorfile *trace)
{
    const auto *window = trace ? qobject_cast<const ChildWindow *>(trace->parent()) : nullptr;
    return window ? window->infoBox(trace) : nullptr;
}

std::unique_ptr<ChildWindow> openWindow(Sorfile *trace, double cursorA, double cursorB,
                                        ProgramSettings *settings)
{
    auto window = std::make_unique<ChildWindow>(settings);
    // The panel is fixed before the window is shown, and the events are processed before the trace
    // goes in, so the trace meets a plot that already has its final size.
    plotOf(*window)->setFixedSize(panelWidth, panelHeight);
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    // The cursors are given as point numbers but stored as times, converted with the trace's own
    // spacing and index, so these must be set beforehand.
    trace->setCursorTimes(trace->pointToTime(cursorA), trace->pointToTime(cursorB));
    window->setFirstTrace(trace);
    QCoreApplication::processEvents();
    return window;
}

namespace
{
void send(ChildWindow &window, QEvent::Type type, int x)
{
    QWidget *panel = plotOf(window);
    const QPoint pos(x, 200);
    // Qt reports the buttons still held apart from the one that caused the event: a release holds
    // none, and a move is caused by none but has the left one held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, panel->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the panel has handled the event when the helper returns.
    QCoreApplication::sendEvent(panel, &event);
}
} // namespace

void press(ChildWindow &window, int x)
{
    send(window, QEvent::MouseButtonPress, x);
}

void drag(ChildWindow &window, int x)
{
    send(window, QEvent::MouseMove, x);
}

void release(ChildWindow &window, int x)
{
    send(window, QEvent::MouseButtonRelease, x);
}

void keepPicture(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("OVIX_PICTURE_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name));
}

void keepPicture(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("OVIX_PICTURE_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

} // namespace TraceWindowFixture
