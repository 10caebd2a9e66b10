// Cursors of a trace window: their read-outs (status bar and the information items of the
// documents), moving them and the five-point markers with the mouse and the keys, and the
// cursor-mode box of the status bar.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "windows/ResultText.h"

#include "ui_ChildWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <cstdlib>

namespace
{

/// Pixels an arrow key moves: 1 for the fresh press and 10 repeats, then 5, from the 31st repeat 10.
int keyStep(int repeatCount)
{
    return repeatCount > 30 ? 10 : (repeatCount > 10 ? 5 : 1);
}

} // namespace

// --- read-outs -------------------------------------------------------------------------------------

QString ChildWindow::positionReadout(double position) const
{
    return positionReadout(*activeTrace, position);
}

QString ChildWindow::positionReadout(const Sorfile &trace, double position) const
{
    const std::optional<double> level = ResultText::roundTo3(trace.levelAt(position));
    return QStringLiteral("%1; %3 %4")
        .arg(trace.distanceFromStartText(position))
        .arg(level ? ResultText::number(*level) : ResultText::noValue())
        .arg(tr("dB"));
}

std::optional<double> ChildWindow::positionOn(const Sorfile &trace, double activePosition) const
{
    if (!activeTrace)
        return std::nullopt;
    if (&trace == activeTrace)
        return activePosition;
    // The plot draws a further trace with the pixels per point of the active trace times this
    // scale, so one pixel column crosses both curves at the same distance.
    const double scale =
        activeTrace->relativeScale(trace.pointCount(), trace.dataSpacing(), trace.groupIndex());
    const int activePoints = activeTrace->pointCount();
    if (!(scale > 0) || !std::isfinite(scale) || activePoints <= 0)
        return std::nullopt;
    return activePosition * trace.pointCount() / (activePoints * scale);
}

QString ChildWindow::cursorText(bool isA) const
{
    return activeTrace ? cursorText(*activeTrace, isA) : ResultText::noValue();
}

QString ChildWindow::lossText() const
{
    return activeTrace ? lossText(*activeTrace) : ResultText::noValue();
}

QString ChildWindow::lsaText() const
{
    return activeTrace ? lsaText(*activeTrace) : ResultText::noValue();
}

QString ChildWindow::orlText() const
{
    return activeTrace ? orlText(*activeTrace) : ResultText::noValue();
}

QString ChildWindow::cursorText(const Sorfile &trace, bool isA) const
{
    const std::optional<double> position = positionOn(trace, isA ? cursorA : cursorB);
    return position ? positionReadout(trace, *position) : ResultText::noValue();
}

QString ChildWindow::lossText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, cursorA);
    const std::optional<double> b = positionOn(trace, cursorB);
    if (!a || !b)
        return ResultText::noValue();
    const bool aIsFarther = trace.pointToDistance(*a) > trace.pointToDistance(*b);
    const double farther = trace.levelAt(aIsFarther ? *a : *b);
    const double nearer = trace.levelAt(aIsFarther ? *b : *a);
    const std::optional<double> rounded = ResultText::roundTo3(farther - nearer);
    const QString value = rounded ? QStringLiteral("%1 %2").arg(ResultText::number(-*rounded), tr("dB"))
                                  : ResultText::noValue();
    return value + QStringLiteral("; ") + trace.distanceText(std::abs(*a - *b));
}

QString ChildWindow::lsaText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, cursorA);
    const std::optional<double> b = positionOn(trace, cursorB);
    double slope = 0.0, intercept = 0.0, attenuation = 0.0;
    if (!a || !b || !trace.fitLine(slope, intercept, attenuation, *a, *b))
        return ResultText::noValue();
    return ResultText::valueText(attenuation, tr("dB/km"));
}

QString ChildWindow::orlText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, cursorA);
    const std::optional<double> b = positionOn(trace, cursorB);
    if (!a || !b)
        return ResultText::noValue();
    return ResultText::valueText(trace.returnLoss(*a, *b), tr("dB"));
}

void ChildWindow::showCursorLabels()
{
    if (calcMode == CalcFivePoint) {
        cursorAName->setText(QStringLiteral("0:"));
        cursorBName->hide();
        cursorBText->hide();
        cursorAText->setText(activeTrace ? positionReadout(marker0) : ResultText::noValue());
        return;
    }
    cursorBName->show();
    cursorBText->show();
    cursorAName->setText(QStringLiteral("A"));
    cursorBName->setText(QStringLiteral("B"));
    cursorAText->setText(cursorText(true));
    cursorBText->setText(cursorText(false));
}

void ChildWindow::updateCursorReadouts()
{
    // From the stored positions, not through their pixels: a new language, the filter or a
    // measured block must not move a cursor, least of all one scrolled out of view.
    showCursorLabels();
    updateCalcResult(false);
}

// --- moves ---------------------------------------------------------------------------------------

void ChildWindow::moveCursor(bool isA, int x)
{
    cursorBName->show();
    cursorBText->show();
    cursorAName->setText(QStringLiteral("A"));
    cursorBName->setText(QStringLiteral("B"));
    if (x < PlotView::leftMargin)
        x = PlotView::leftMargin;
    if (x >= panelWidth)
        x = panelWidth - 1;
    setMarkerFromPixel(isA ? MarkerCursorA : MarkerCursorB, x);
    (isA ? cursorAText : cursorBText)->setText(cursorText(isA));
    updateCalcResult(false);
}

void ChildWindow::moveMarker(int marker, int x)
{
    switch (marker) {
    case MarkerCentre:
    case MarkerLeftStart:
    case MarkerLeftEnd:
    case MarkerRightStart:
    case MarkerRightEnd:
        move5PMarker(marker, x);
        break;
    case MarkerCursorA:
    case MarkerCursorB:
        moveCursor(marker == MarkerCursorA, x);
        break;
    default:
        break;
    }
}

void ChildWindow::dragMarker(int x, bool press)
{
    if (!activeTrace)
        return;
    if (press && calcMode == CalcFivePoint) {
        draggedMarker = FivePointMarkers::pick(x, markerPixel(MarkerCentre), markerPixel(MarkerLeftStart),
                                               markerPixel(MarkerLeftEnd), markerPixel(MarkerRightStart),
                                               markerPixel(MarkerRightEnd));
        moveMarker(draggedMarker, x);
        return;
    }
    if (press) {
        const int b = markerPixel(MarkerCursorA);
        const int c = markerPixel(MarkerCursorB);
        switch (cursorMode) {
        case CursorOnlyA:
            draggedMarker = MarkerCursorA;
            break;
        case CursorOnlyB:
            draggedMarker = MarkerCursorB;
            break;
        case CursorPair:
            draggedMarker = MarkerPair;
            break;
        default:
            // A press half-way between the two takes B.
            draggedMarker = std::abs(x - b) < std::abs(x - c) ? MarkerCursorA : MarkerCursorB;
            break;
        }
    }
    if (draggedMarker != MarkerPair) {
        moveMarker(draggedMarker, x);
        return;
    }
    // The pair keeps its spacing and is centred on the mouse.
    const int b = markerPixel(MarkerCursorA);
    const int c = markerPixel(MarkerCursorB);
    const int half = std::abs(c - b) / 2;
    if (x - half < PlotView::leftMargin || x + half >= panelWidth)
        return;
    moveCursor(b < c, x - half);
    moveCursor(!(b < c), x + half);
}

// --- status-bar box ------------------------------------------------------------------------------

void ChildWindow::CBCursorsModeActivated(int index)
{
    cursorMode = index;
}

// --- keys ------------------------------------------------------------------------------------------

void ChildWindow::keyPressEvent(QKeyEvent *event)
{
    emit KeyPressedSignal(event, true);
    keyRepeatCount = event->isAutoRepeat() ? keyRepeatCount + 1 : 0;
    handleKey(event->key(), keyRepeatCount);
}

void ChildWindow::scrollByKey(AxisView &axis, QScrollBar *bar, int delta)
{
    int scroll = axis.scroll + delta;
    if (scroll < 0)
        scroll = 0;
    if (scroll >= axis.scrollMax)
        scroll = std::max(0, axis.scrollMax - 1);
    axis.scroll = scroll;
    {
        const QSignalBlocker blocker(bar);
        bar->setValue(scroll);
    }
    redrawIfSor(false);
}

void ChildWindow::handleKey(int key, int repeatCount)
{
    const int step = keyStep(repeatCount);
    const int direction = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_viewX.zoom != 1.0) {
            scrollByKey(m_viewX, ui->hScrollBar, direction * step);
        } else if (activeTrace) {
            // In the five-point mode the cursors are not shown: the keys move the centre marker.
            if (calcMode == CalcFivePoint)
                move5PMarker(MarkerCentre, markerPixel(MarkerCentre) + direction * step);
            else
                moveCursor(activeCursor == MarkerCursorA, markerPixel(activeCursor) + direction * step);
            updateOverlay();
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_viewY.zoom > 1.0)
            scrollByKey(m_viewY, ui->vScrollBar, direction * step);
        break;
    case Qt::Key_W:
        if (cursorMode == CursorNearer && calcMode != CalcFivePoint)
            activeCursor = activeCursor == MarkerCursorA ? MarkerCursorB : MarkerCursorA;
        break;
    default:
        break;
    }
}
