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
    if (m_edit)
        return; // an open event edit holds the five-point mode
    setCalcMode(mode, fromMenu, !fromMenu);
}

void ChildWindow::CBModeActivated(int index)
{
    if (index < 0 || index >= calcModeCount || m_edit)
        return;
    if (settings)
        settings->setDefaultCalcMode(quint8(index));
    setCalcMode(index, false, true);
}

void ChildWindow::readoutsForNewTrace()
{
    updateCalcResult(calcMode == CalcFivePoint && !m_edit);
    showCursorLabels();
}

// --- result --------------------------------------------------------------------------------------

void ChildWindow::updateCalcResult(bool reset)
{
    const QString text = activeTrace() ? calcResultText(reset) : QString();
    updateEventButtons();
    resultLabel->setText(text);
}

QString ChildWindow::calcResultText(bool reset)
{
    if (calcMode == CalcFivePoint)
        return fivePointResult(reset);

    const Sorfile *trace = activeTrace();
    const double cursorA = plot->cursorAPosition();
    const double cursorB = plot->cursorBPosition();
    const double levelA = levelOf(*trace, cursorA);
    const double levelB = levelOf(*trace, cursorB);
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
        m_lsaFit.reset();
        double slope = 0.0, offset = 0.0, attenuation = 0.0;
        if (trace->fitLine(slope, offset, attenuation, cursorA, cursorB)) {
            m_lsaFit = TraceMath::LineFit{slope, offset, attenuation};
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
    if (reset && !m_edit)
        placeFivePointMarkers();
    else if (!m_edit)
        refitFivePoint(); // the samples may have changed (a measured block, the filter)
    const std::optional<TraceMath::TwoLineLoss> &fit = fivePointFit();
    return fit ? ResultText::valueText(fit->loss, tr("dB")) : ResultText::noValue();
}

const std::optional<TraceMath::TwoLineLoss> &ChildWindow::fivePointFit() const
{
    return m_edit ? m_edit->fit() : m_fivePointFit;
}

// --- five-point markers ----------------------------------------------------------------------------

void ChildWindow::placeFivePointMarkers()
{
    // Across the visible plot: the centre in the middle, the sections a quarter wide each.
    const int left = PlotView::leftMargin;
    const int plotWidth = plot->plotWidthPx();
    const TracePlotView &view = *plot;
    setFivePointMarkers({view.positionAt(plotWidth / 2 + left), view.positionAt(left),
                         view.positionAt(plotWidth / 4 + left), view.positionAt(3 * plotWidth / 4 + left),
                         view.positionAt(view.panelWidthPx() - 1)});
}

void ChildWindow::setFivePointMarkers(const FivePointMarkers::Markers &markers)
{
    FivePointMarkers::Markers m = markers;
    // A short trace ends before the panel does.
    const Sorfile *active = activeTrace();
    FivePointMarkers::keepInside(m, active ? active->pointCount() - 1 : 0);
    m_markers = m;
    refitFivePoint();
}

void ChildWindow::refitFivePoint()
{
    const FivePointMarkers::Markers &m = m_markers;
    const Sorfile *active = activeTrace();
    m_fivePointFit = active
                         ? active->fitSections(m.centre, {m.leftStart, m.leftEnd, m.rightStart, m.rightEnd})
                         : std::nullopt;
}

void ChildWindow::pressOtherMarker(int)
{
    m_markersAtPress = fivePointMarkers();
}

void ChildWindow::moveOtherMarker(int marker, double delta)
{
    move5PMarker(marker, m_markersAtPress, delta);
}

void ChildWindow::move5PMarker(int marker, const FivePointMarkers::Markers &from, double delta)
{
    cursorBName->hide();
    cursorBText->hide();
    cursorAName->setText(QStringLiteral("0:"));
    if (!activeTrace() || !std::isfinite(delta))
        return;
    // An edited event stands on whole data points.
    if (m_edit)
        delta = TraceUnits::roundHalfAway(delta);
    // The read-out follows the mouse even where the markers cannot go.
    if (marker == MarkerCentre)
        cursorAText->setText(positionReadout(from.centre + delta));
    const std::optional<FivePointMarkers::Markers> moved =
        FivePointMarkers::dragged(from, marker, delta, activeTrace()->pointCount() - 1);
    if (!moved || *moved == fivePointMarkers())
        return;
    if (m_edit) {
        if (!m_edit->moveMarkers(*moved))
            return;
        fillEventTable();
        redrawPlot(false);
    } else {
        m_markers = *moved;
        refitFivePoint();
    }
    updateCalcResult(false);
}
