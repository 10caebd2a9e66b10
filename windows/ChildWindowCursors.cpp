// Cursors of a trace window: their read-outs (status bar and the information items of the
// documents), moving them with the mouse and the keys, and the two mode boxes of the status bar.
//
// Still to come with the calculation modes: the results of updateCalcResult, the five-point
// markers' moves and picks in dragMarker, and the mode switch (setCalcMode).

#include "windows/ChildWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"

#include "ui_ChildWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{

const QString noValue = QStringLiteral("---");

/// floor(x x 1000 + 0.5) / 1000 as the read-outs show it; 0 for a value out of range.
double roundTo3(double value)
{
    const double scaled = std::floor(value * 1000.0 + 0.5);
    if (!std::isfinite(scaled) || std::abs(scaled) > std::numeric_limits<qint32>::max())
        return 0.0;
    return qint32(scaled) / 1000.0;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// --- read-outs -------------------------------------------------------------------------------------

QString ChildWindow::cursorText(bool isA) const
{
    if (!activeTrace)
        return noValue;
    const double position = isA ? cursorA : cursorB;
    return QStringLiteral("%1; %3 %4")
        .arg(activeTrace->distanceText(position))
        .arg(number(roundTo3(activeTrace->levelAt(position))))
        .arg(tr("dB"));
}

QString ChildWindow::lossText() const
{
    if (!activeTrace)
        return noValue;
    const bool aIsFarther = activeTrace->pointToDistance(cursorA) > activeTrace->pointToDistance(cursorB);
    const double farther = activeTrace->levelAt(aIsFarther ? cursorA : cursorB);
    const double nearer = activeTrace->levelAt(aIsFarther ? cursorB : cursorA);
    return QStringLiteral("%1 %2%3").arg(number(-roundTo3(farther - nearer)), tr("dB"),
                                         QStringLiteral("; ") +
                                             activeTrace->distanceText(std::abs(cursorA - cursorB)));
}

QString ChildWindow::lsaText() const
{
    double slope = 0.0, intercept = 0.0, attenuation = 0.0;
    if (!activeTrace || !activeTrace->fitLine(slope, intercept, attenuation, cursorA, cursorB))
        return noValue;
    return QStringLiteral("%1 %2").arg(number(roundTo3(attenuation)), tr("dB/km"));
}

QString ChildWindow::orlText() const
{
    if (!activeTrace)
        return noValue;
    return QStringLiteral("%1 %2").arg(number(roundTo3(activeTrace->returnLoss(cursorA, cursorB))), tr("dB"));
}

void ChildWindow::showCursorReadouts()
{
    if (calcMode == CalcFivePoint) {
        cursorAName->setText(QStringLiteral("0:"));
        cursorBName->hide();
        cursorBText->hide();
        const double level = activeTrace ? activeTrace->levelAt(marker0) : 0.0;
        cursorAText->setText(activeTrace ? QStringLiteral("%1; %3 %4")
                                               .arg(activeTrace->distanceText(marker0))
                                               .arg(number(roundTo3(level)))
                                               .arg(tr("dB"))
                                         : noValue);
    } else {
        cursorBName->show();
        cursorBText->show();
        cursorAName->setText(QStringLiteral("A"));
        cursorBName->setText(QStringLiteral("B"));
        cursorAText->setText(cursorText(true));
        cursorBText->setText(cursorText(false));
    }
    updateCalcResult(false);
}

void ChildWindow::updateCursorReadouts()
{
    // From the stored positions, not from their pixels: a new language, filter or measurement
    // block must not move the cursors.
    showCursorReadouts();
}

void ChildWindow::updateCalcResult(bool)
{
    // The calculation modes fill resultLabel; until then it stays empty.
    updateEventButtons();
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

void ChildWindow::dragMarker(int x, bool press)
{
    if (!activeTrace || calcMode == CalcFivePoint)
        return; // the five-point markers come with the calculation modes
    const int b = markerPixel(MarkerCursorA);
    const int c = markerPixel(MarkerCursorB);
    if (press) {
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
            draggedMarker = std::abs(x - b) < std::abs(x - c) ? MarkerCursorA : MarkerCursorB;
            break;
        }
    }
    if (draggedMarker == MarkerCursorA || draggedMarker == MarkerCursorB) {
        moveCursor(draggedMarker == MarkerCursorA, x);
        return;
    }
    if (draggedMarker != MarkerPair)
        return;
    // The pair keeps its spacing and is centred on the mouse.
    const int half = std::abs(c - b) / 2;
    if (x - half < PlotView::leftMargin || x + half >= panelWidth)
        return;
    moveCursor(b < c, x - half);
    moveCursor(!(b < c), x + half);
}

// --- status-bar boxes ------------------------------------------------------------------------------

void ChildWindow::CBModeActivated(int index)
{
    if (index < 0 || index >= calcModeCount)
        return;
    if (settings)
        settings->setDefaultCalcMode(quint8(index));
    calcMode = index;
    showCursorReadouts();
    emit SetMenuCalcMode(index);
    updateOverlay();
}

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
    const int step = repeatCount > 30 ? 10 : (repeatCount > 10 ? 5 : 1);
    const int direction = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_viewX.zoom == 1.0) {
            if (activeTrace) {
                moveCursor(activeCursor == MarkerCursorA, markerPixel(activeCursor) + direction * step);
                updateOverlay();
            }
        } else {
            scrollByKey(m_viewX, ui->hScrollBar, direction * step);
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
