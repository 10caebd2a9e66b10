// The calculation modes of a trace window: the result in the status bar, the mode switch and
// the five markers of the five-point mode. The calculations are the trace document's; this file
// decides where the markers stand and how the results read.

#include "windows/ChildWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "platform/TraceMath.h"
#include "windows/ResultText.h"

#include "ui_ChildWindow.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>

// --- mode switch ---------------------------------------------------------------------------------

void ChildWindow::setCalcMode(int mode, bool updateCombo, bool notifyMenu)
{
    if (mode < 0 || mode >= calcModeCount)
        return;
    calcMode = mode;
    updateCalcResult(true);
    // The labels come from the stored positions: a pixel round trip would pull a cursor that is
    // scrolled out of view into it.
    showCursorLabels();
    if (updateCombo)
        cbMode->setCurrentIndex(mode);
    if (notifyMenu)
        emit SetMenuCalcMode(mode);
    plot->updateOverlay();
}

void ChildWindow::changeCalcMode(int mode, bool fromMenu)
{
    if (editMode)
        return; // an open event edit holds the five-point mode
    setCalcMode(mode, fromMenu, !fromMenu);
}

void ChildWindow::CBModeActivated(int index)
{
    if (index < 0 || index >= calcModeCount || editMode)
        return;
    if (settings)
        settings->setDefaultCalcMode(quint8(index));
    setCalcMode(index, false, true);
}

void ChildWindow::readoutsForNewTrace()
{
    updateCalcResult(calcMode == CalcFivePoint && !editMode);
    showCursorLabels();
}

// --- result --------------------------------------------------------------------------------------

void ChildWindow::updateCalcResult(bool reset)
{
    const QString text = activeTrace ? calcResultText(reset) : QString();
    updateEventButtons();
    resultLabel->setText(text);
}

QString ChildWindow::calcResultText(bool reset)
{
    if (calcMode == CalcFivePoint)
        return fivePointResult(reset);

    const Sorfile *trace = activeTrace;
    const double cursorA = plot->cursorAPosition();
    const double cursorB = plot->cursorBPosition();
    const double levelA = trace->levelAt(cursorA);
    const double levelB = trace->levelAt(cursorB);
    const double distanceA = trace->pointToDistance(cursorA);
    const double distanceB = trace->pointToDistance(cursorB);
    const QString suffix = QStringLiteral("; ") + trace->distanceText(std::abs(cursorA - cursorB));

    QString value;
    switch (calcMode) {
    case CalcTwoPoint: {
        // Minus the rounded drop from the nearer to the farther cursor.
        const double drop = distanceA > distanceB ? levelA - levelB : levelB - levelA;
        const std::optional<double> rounded = ResultText::roundTo3(drop);
        value = rounded ? QStringLiteral("%1 %2").arg(ResultText::number(-*rounded), tr("dB"))
                        : ResultText::noValue();
        break;
    }
    case CalcTwoPointSlope:
        // Cursors at the same distance have no slope between them.
        value = ResultText::valueText(TraceMath::twoPointAttenuation(levelA, distanceA, levelB, distanceB),
                                      tr("dB/km"));
        break;
    case CalcLsa: {
        fitValid = false;
        double attenuation = 0.0;
        if (trace->fitLine(fitSlopeL, fitOffsetL, attenuation, cursorA, cursorB)) {
            fitValid = true;
            value = ResultText::valueText(attenuation, tr("dB/km"));
        } else {
            value = ResultText::noValue();
        }
        break;
    }
    case CalcOrl:
        value = ResultText::valueText(trace->returnLoss(cursorA, cursorB), tr("dB"));
        break;
    case CalcReflectance:
        value = ResultText::valueText(trace->reflectance(cursorA, cursorB), tr("dB"));
        break;
    default:
        value = ResultText::noValue();
        break;
    }
    return value + suffix;
}

QString ChildWindow::fivePointResult(bool reset)
{
    if (reset && !editMode)
        placeFivePointMarkers();
    fitValid = false;
    double loss = 0.0;
    QString text = ResultText::noValue();
    if (activeTrace->twoLineLoss(fitSlopeL, fitOffsetL, fitSlopeR, fitOffsetR, loss, marker0, marker3,
                                 marker4, marker5, marker6)) {
        fitValid = true;
        text = ResultText::valueText(loss, tr("dB"));
    } else {
        loss = 0.0;
    }
    if (editMode) {
        // The edited event follows its markers.
        activeTrace->calcEventParameters(loss, marker0, marker3, marker4, marker5, marker6);
        fillEventTable();
    }
    return text;
}

// --- five-point markers ----------------------------------------------------------------------------

void ChildWindow::placeFivePointMarkers()
{
    // Across the visible plot: the centre in the middle, the sections a quarter wide each.
    const int left = PlotView::leftMargin;
    const int plotWidth = plot->plotWidthPx();
    setMarkerFromPixel(MarkerCentre, plotWidth / 2 + left);
    setMarkerFromPixel(MarkerLeftStart, left);
    setMarkerFromPixel(MarkerLeftEnd, plotWidth / 4 + left);
    setMarkerFromPixel(MarkerRightStart, 3 * plotWidth / 4 + left);
    setMarkerFromPixel(MarkerRightEnd, plot->panelWidthPx() - 1);
    // A short trace ends before the panel does.
    setFivePointMarkers(fivePointMarkers());
}

void ChildWindow::setFivePointMarkers(const FivePointMarkers::Markers &markers)
{
    FivePointMarkers::Markers m = markers;
    FivePointMarkers::keepInside(m, activeTrace ? activeTrace->pointCount() - 1 : 0);
    marker0 = m.centre;
    marker3 = m.leftStart;
    marker4 = m.leftEnd;
    marker5 = m.rightStart;
    marker6 = m.rightEnd;
}

void ChildWindow::move5PMarker(int marker, int x)
{
    cursorBName->hide();
    cursorBText->hide();
    cursorAName->setText(QStringLiteral("0:"));
    if (!activeTrace)
        return;
    const double lastPoint = activeTrace->pointCount() - 1;
    const FivePointMarkers::Markers m = fivePointMarkers();
    // Position under the mouse; a whole data point while an event is edited.
    const auto positionAt = [this, x](int dragMarker) {
        setMarkerFromPixel(dragMarker, x);
        double position = *markerField(dragMarker);
        if (editMode)
            position = TraceUnits::roundHalfAway(position);
        return position;
    };

    switch (marker) {
    case MarkerCentre: {
        dragPos0 = positionAt(MarkerDragCentre);
        // The read-out follows the mouse even where the markers cannot go.
        cursorAText->setText(positionReadout(dragPos0));
        const double delta = dragPos0 - marker0;
        const bool fits = delta != 0.0 && marker3 + delta >= 0.0 && marker6 + delta <= lastPoint &&
                          (!editMode || activeTrace->fitsBetweenNeighbours(marker3 + delta, marker6 + delta));
        if (!fits)
            return;
        marker0 = dragPos0;
        marker3 += delta;
        marker4 += delta;
        marker5 += delta;
        marker6 += delta;
        updateCalcResult(false);
        if (editMode)
            redrawPlot(false);
        return;
    }
    case MarkerLeftStart: {
        dragPos3 = positionAt(MarkerDragLeftStart);
        const double position = FivePointMarkers::limitLeftStart(dragPos3, m, lastPoint);
        if (editMode && !activeTrace->fitsBetweenNeighbours(position, marker6))
            return;
        marker3 = position;
        break;
    }
    case MarkerLeftEnd:
        dragPos4 = positionAt(MarkerDragLeftEnd);
        marker4 = FivePointMarkers::limitLeftEnd(dragPos4, m, lastPoint);
        break;
    case MarkerRightStart:
        dragPos5 = positionAt(MarkerDragRightStart);
        marker5 = FivePointMarkers::limitRightStart(dragPos5, m, lastPoint);
        break;
    case MarkerRightEnd: {
        dragPos6 = positionAt(MarkerDragRightEnd);
        const double position = FivePointMarkers::limitRightEnd(dragPos6, m, lastPoint);
        if (editMode && !activeTrace->fitsBetweenNeighbours(marker3, position))
            return;
        marker6 = position;
        break;
    }
    default:
        return;
    }
    updateCalcResult(false);
}
