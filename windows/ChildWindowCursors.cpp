// Cursors of a trace window: their read-outs (status bar and the information items of the
// documents), what follows when the plot view moves a cursor or steps it by key, and the
// cursor-mode box of the status bar. The plot view keeps the cursors' positions.

#include "windows/ChildWindow.h"
#include "windows/TraceItem.h"

#include "document/Sorfile.h"
#include "windows/ResultText.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// --- read-outs -------------------------------------------------------------------------------------

QString ChildWindow::positionReadout(double position) const
{
    return positionReadout(*activeTrace(), position);
}

QString ChildWindow::positionReadout(const Sorfile &trace, double position) const
{
    const std::optional<double> level = ResultText::roundTo3(levelOf(trace, position));
    return QStringLiteral("%1; %3 %4")
        .arg(trace.distanceFromStartText(position))
        .arg(level ? ResultText::number(*level) : ResultText::noValue())
        .arg(tr("dB"));
}

std::optional<double> ChildWindow::positionOn(const Sorfile &trace, double activePosition) const
{
    const Sorfile *active = activeTrace();
    if (!active)
        return std::nullopt;
    if (&trace == active)
        return activePosition;
    // The plot puts every trace's fibre start at one x and draws all at one scale in metres, so
    // one pixel column crosses every curve at the same distance from its fibre start.
    if (active->pointToDistance(1.0) <= 0.0)
        return std::nullopt;
    return trace.positionFromStart(active->distanceFromStart(activePosition));
}

QString ChildWindow::cursorText(bool isA) const
{
    const Sorfile *active = activeTrace();
    return active ? cursorText(*active, isA) : ResultText::noValue();
}

QString ChildWindow::lossText() const
{
    const Sorfile *active = activeTrace();
    return active ? lossText(*active) : ResultText::noValue();
}

QString ChildWindow::lsaText() const
{
    const Sorfile *active = activeTrace();
    return active ? lsaText(*active) : ResultText::noValue();
}

QString ChildWindow::orlText() const
{
    const Sorfile *active = activeTrace();
    return active ? orlText(*active) : ResultText::noValue();
}

QString ChildWindow::cursorText(const Sorfile &trace, bool isA) const
{
    const std::optional<double> position =
        positionOn(trace, isA ? plot->cursorAPosition() : plot->cursorBPosition());
    return position ? positionReadout(trace, *position) : ResultText::noValue();
}

CursorReadoutTexts ChildWindow::cursorReadouts(const Sorfile &trace) const
{
    return {cursorText(trace, true), cursorText(trace, false), lossText(trace), lsaText(trace),
            orlText(trace)};
}

QString ChildWindow::lossText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, plot->cursorAPosition());
    const std::optional<double> b = positionOn(trace, plot->cursorBPosition());
    if (!a || !b)
        return ResultText::noValue();
    const bool aIsFarther = trace.pointToDistance(*a) > trace.pointToDistance(*b);
    const double farther = levelOf(trace, aIsFarther ? *a : *b);
    const double nearer = levelOf(trace, aIsFarther ? *b : *a);
    const std::optional<double> rounded = ResultText::roundTo3(farther - nearer);
    const QString value = rounded ? QStringLiteral("%1 %2").arg(ResultText::number(-*rounded), tr("dB"))
                                  : ResultText::noValue();
    return value + QStringLiteral("; ") + trace.distanceText(std::abs(*a - *b));
}

QString ChildWindow::lsaText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, plot->cursorAPosition());
    const std::optional<double> b = positionOn(trace, plot->cursorBPosition());
    double slope = 0.0, intercept = 0.0, attenuation = 0.0;
    if (!a || !b || !trace.fitLine(slope, intercept, attenuation, *a, *b))
        return ResultText::noValue();
    return ResultText::valueText(attenuation, tr("dB/km"));
}

QString ChildWindow::orlText(const Sorfile &trace) const
{
    const std::optional<double> a = positionOn(trace, plot->cursorAPosition());
    const std::optional<double> b = positionOn(trace, plot->cursorBPosition());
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
        cursorAText->setText(activeTrace() ? positionReadout(fivePointMarkers().centre)
                                           : ResultText::noValue());
        return;
    }
    cursorBName->show();
    cursorBText->show();
    cursorAName->setText(QStringLiteral("A"));
    cursorBName->setText(QStringLiteral("B"));
    cursorAText->setText(cursorText(true));
    cursorBText->setText(cursorText(false));
}

void ChildWindow::keepCursorsOnTrace(int pointsBefore)
{
    // A block of another range (the automatic range search) may be shorter than the cursors'
    // places: they keep their share of the trace, so that their lines and read-outs stay on it.
    const Sorfile *active = activeTrace();
    const int points = active ? active->pointCount() : 0;
    const double a = plot->cursorAPosition();
    const double b = plot->cursorBPosition();
    if (points <= 0 || (a <= points - 1 && b <= points - 1))
        return;
    const double scale = pointsBefore > points ? double(points) / pointsBefore : 1.0;
    auto onTrace = [&](double position) { return std::clamp(position * scale, 0.0, double(points - 1)); };
    plot->setCursorPositions(onTrace(a), onTrace(b));
}

void ChildWindow::updateCursorReadouts()
{
    // From the stored positions, not through their pixels: a new language, the filter or a
    // measured block must not move a cursor, least of all one scrolled out of view.
    showCursorLabels();
    updateCalcResult(false);
}

// --- moves ---------------------------------------------------------------------------------------

void ChildWindow::cursorMoved(bool isA, int)
{
    cursorBName->show();
    cursorBText->show();
    cursorAName->setText(QStringLiteral("A"));
    cursorBName->setText(QStringLiteral("B"));
    (isA ? cursorAText : cursorBText)->setText(cursorText(isA));
    updateCalcResult(false);
}

void ChildWindow::stepMarker(int delta)
{
    if (!activeItem || !activeItem->markers().keysStepCursor)
        return;
    // In the five-point mode the cursors are not shown: the keys move the centre marker.
    if (calcMode == CalcFivePoint) {
        const int x = plot->markerPixel(MarkerCentre);
        double step = plot->positionAt(x + delta) - plot->positionAt(x);
        // Zoomed in, a pixel may be less than the whole point an edited event moves by.
        if (m_edit && step != 0.0 && std::abs(step) < 1.0)
            step = step > 0 ? 1.0 : -1.0;
        move5PMarker(MarkerCentre, fivePointMarkers(), step);
        return;
    }
    const int active = plot->activeCursorNumber();
    plot->moveCursor(active == MarkerCursorA, plot->markerPixel(active) + delta);
}

// --- status-bar box ------------------------------------------------------------------------------

void ChildWindow::CBCursorsModeActivated(int index)
{
    plot->setCursorMode(index);
}

// --- keys ------------------------------------------------------------------------------------------

void ChildWindow::keyPressEvent(QKeyEvent *event)
{
    emit KeyPressedSignal(event, true);
    keyRepeatCount = event->isAutoRepeat() ? keyRepeatCount + 1 : 0;
    handleKey(event->key(), keyRepeatCount);
}

void ChildWindow::handleKey(int key, int repeatCount)
{
    plot->handleKey(key, repeatCount);
}
