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
    const std::optional<double> level = ResultText::roundTo3(activeTrace->levelAt(position));
    return QStringLiteral("%1; %3 %4")
        .arg(activeTrace->distanceFromStartText(position))
        .arg(level ? ResultText::number(*level) : ResultText::noValue())
        .arg(tr("dB"));
}

QString ChildWindow::cursorText(bool isA) const
{
    if (!activeTrace)
        return ResultText::noValue();
    return positionReadout(isA ? cursorA : cursorB);
}

QString ChildWindow::lossText() const
{
    if (!activeTrace)
        return ResultText::noValue();
    const bool aIsFarther = activeTrace->pointToDistance(cursorA) > activeTrace->pointToDistance(cursorB);
    const double farther = activeTrace->levelAt(aIsFarther ? cursorA : cursorB);
    const double nearer = activeTrace->levelAt(aIsFarther ? cursorB : cursorA);
    const std::optional<double> rounded = ResultText::roundTo3(farther - nearer);
    const QString value = rounded ? QStringLiteral("%1 %2").arg(ResultText::number(-*rounded), tr("dB"))
                                  : ResultText::noValue();
    return value + QStringLiteral("; ") + activeTrace->distanceText(std::abs(cursorA - cursorB));
}

QString ChildWindow::lsaText() const
{
    double slope = 0.0, intercept = 0.0, attenuation = 0.0;
    if (!activeTrace || !activeTrace->fitLine(slope, intercept, attenuation, cursorA, cursorB))
        return ResultText::noValue();
    return ResultText::valueText(attenuation, tr("dB/km"));
}

QString ChildWindow::orlText() const
{
    if (!activeTrace)
        return ResultText::noValue();
    return ResultText::valueText(activeTrace->returnLoss(cursorA, cursorB), tr("dB"));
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
