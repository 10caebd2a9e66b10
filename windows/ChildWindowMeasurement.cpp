// The trace window's side of a running measurement: preparing the window at the start, taking
// each measured block into its trace, finishing (final texts, automatic analysis, autosave,
// remembered choices), letting the traces go when the instrument is lost, and the
// connection-quality indicator. GUI thread; the blocks arrive by queued signals.

#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"
#include "windows/Parameters.h"

#include "ui_ChildWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace
{

constexpr short secondWavelengthNm = 1550;

void showBusy(QProgressBar *bar)
{
    bar->setMaximum(0);
    bar->setValue(-1);
}

/// The trace holds a measurement already: its samples, or the file they went to.
bool holdsAMeasurement(const Sorfile *trace)
{
    return trace && (trace->hasData() || !trace->filePath().isEmpty());
}

} // namespace

void ChildWindow::setMeasurementState(bool automatic, bool finished, int newMeasurementNumber)
{
    if (finished) {
        flushBlockRepaint();
        progressBar->setMaximum(100);
        setMeasuring(false);
        Sorfile *const measured = measurementTrace();
        Sorfile *const second = secondTrace();
        for (Sorfile *trace : {measured, second}) {
            if (trace)
                showMeasurementRows(trace, trace->averagingTimeText());
        }
        const bool autosaving = settings && settings->templateFlags().test(TemplateFlags::Autosave);
        // Only what this measurement brought is analysed and saved: the samples of an earlier
        // one may still be on show, and are no new measurement.
        if (measured && measuredThisRun(measured)) {
            autoanalyseTrace(measured);
            if (autosaving)
                autosave(false);
        } else if (measured && autosaving) {
            UserDialogs::instance().message(this, QMessageBox::Information, tr("Autosave"),
                                            tr("Nothing was measured, so nothing was saved."));
        }
        if (second && measuredThisRun(second))
            autoanalyseTrace(second);
        if (measured && settings)
            settings->setLastMeasurementChoices(measured->measurementParameters());
        return;
    }

    // The samples to come are another measurement than those of a file saved earlier: no save
    // may write them over that file, and the questions name the new measurement.
    renewMeasurementDocument(measurementTrace(), newMeasurementNumber);
    renewMeasurementDocument(secondTrace(), 0);
    measuredTraces.clear();
    // Each block replaces the measurement trace's events: an open edit is cancelled and no
    // edit starts until the end.
    setMeasuring(true);
    setConnectionQuality(-1);
    autoStarted = automatic;
    if (automatic) {
        for (Sorfile *trace : {measurementTrace(), secondTrace()}) {
            if (trace && infoBox(trace))
                infoBox(trace)->setSearching();
        }
        showBusy(progressBar);
    } else if (const Sorfile *measured = measurementTrace();
               measured && measured->measurementParameters().averagingIndex != 0) {
        progressBar->setMaximum(100);
        progressBar->setValue(0);
    } else {
        showBusy(progressBar);
    }
}

bool ChildWindow::measuredThisRun(const Sorfile *trace) const
{
    return std::find(measuredTraces.begin(), measuredTraces.end(), trace) != measuredTraces.end();
}

bool ChildWindow::holdsEarlierMeasurement() const
{
    return holdsAMeasurement(measurementTrace());
}

void ChildWindow::renewMeasurementDocument(Sorfile *trace, int measurementNumber)
{
    if (!holdsAMeasurement(trace))
        return;
    trace->renameAsNewMeasurement(measurementNumber);
    // The title names the active trace.
    if (trace == activeTrace())
        setWindowTitle(trace->fileName());
    if (infoBox(trace))
        infoBox(trace)->setFileName(trace->fileName());
}

void ChildWindow::onProgress(const TracePoints &samples, int count, quint16 lowest, quint16 highest,
                             MeasurementParameters mp, int elapsedSeconds, int percent, short wavelength)
{
    onProgress(MeasuredBlock{samples, count, lowest, highest, mp, elapsedSeconds, percent, wavelength});
}

void ChildWindow::onProgress(MeasuredBlock block)
{
    // After the instrument was lost, or once the measurement trace has left, no member names a
    // trace for the block: it is dropped.
    Sorfile *target = measurementTrace();
    if (Sorfile *secondWavelength = secondTrace()) {
        const bool second = block.wavelength == secondWavelengthNm;
        target = second ? secondWavelength : target;
        block.parameters.wavelengthIndex = second ? 1 : 0;
    }
    const int pointsBefore = target ? target->pointCount() : 0;
    if (!target || !target->setMeasurementData(block.levels, block.points, block.smallest, block.largest,
                                               block.seconds, block.parameters))
        return;
    if (!measuredThisRun(target)) {
        // The trace is dated by its measurement, not by the opening of its window.
        measuredTraces.push_back(target);
        target->setCurrentDateTime();
        if (infoBox(target))
            infoBox(target)->setDateTime(target->dateTimeText());
    }
    if (target == activeTrace()) {
        // The block replaced the trace's events: the table must not list the old ones.
        if (ui->eventTable->rowCount() > 0)
            fillEventTable();
        keepCursorsOnTrace(pointsBefore);
    }

    if (autoStarted) {
        autoStarted = false;
        for (Sorfile *trace : {measurementTrace(), secondTrace()}) {
            if (trace && infoBox(trace))
                infoBox(trace)->setPulseAndRange(trace->pulseWidthText(), trace->traceLengthText());
        }
    } else {
        const QString averaging = block.parameters.averagingIndex == 0 ? tr("Live") : QString();
        for (Sorfile *trace : {measurementTrace(), secondTrace()}) {
            if (trace)
                showMeasurementRows(trace, averaging);
        }
    }

    progressBar->setTextVisible(false);
    if (block.percent != -1) {
        progressBar->setMaximum(100);
        progressBar->setValue(block.percent);
    }
    scheduleBlockRepaint();
}

void ChildWindow::scheduleBlockRepaint()
{
    if (!blockRepaintTimer) {
        blockRepaintTimer = new QTimer(this);
        blockRepaintTimer->setSingleShot(true);
        blockRepaintTimer->setInterval(blockFrameMs);
        connect(blockRepaintTimer, &QTimer::timeout, this, &ChildWindow::repaintBlocks);
    }
    // A running timer already covers this block: it fires once for all of them.
    if (!blockRepaintTimer->isActive())
        blockRepaintTimer->start();
}

void ChildWindow::flushBlockRepaint()
{
    if (!blockRepaintTimer || !blockRepaintTimer->isActive())
        return;
    blockRepaintTimer->stop();
    repaintBlocks();
}

void ChildWindow::repaintBlocks()
{
    ++m_blockRepaints;
    redrawPlot(false);
    updateCursorReadouts();
}

void ChildWindow::showProgressBar(bool running)
{
    // An idle bar looks like an empty input field.
    progressBar->setVisible(running);
}

quint64 ChildWindow::measurementChoices() const
{
    const Sorfile *measured = measurementTrace();
    return measured ? measured->measurementChoices() : 0;
}

void ChildWindow::onDeviceDisconnected()
{
    if (parametersWindow)
        parametersWindow->close();
    // Without the instrument the measurement is over: no stop question can help any more.
    measuring = false;
    showProgressBar(false);
    autoStarted = false;
    // The pair stays when either trace holds data: closing the empty measurement trace would
    // take a measured second wavelength with it.
    Sorfile *const measured = measurementTrace();
    Sorfile *const second = secondTrace();
    const bool anyData = (measured && measured->hasData()) || (second && second->hasData());
    // An empty measurement trace holds nothing worth a question: it goes without one.
    if (measured && !anyData) {
        closeTrace(measured, true);
        return;
    }
    flushBlockRepaint();
    if (measured) {
        measured->clearMeasurement();
        if (second && infoBox(measured))
            infoBox(measured)->setCollapsed(false);
    }
    if (second)
        second->clearMeasurement();
    // Without the instrument the pair are traces like those from files.
    for (const auto &each : m_items)
        each->setRole(TraceFromFile);
    updateEventButtons();
}

void ChildWindow::setConnectionQuality(int quality)
{
    if (quality == -1) {
        qualityCaption->hide();
        qualityIcon->hide();
        return;
    }
    qualityIcon->setPixmap(QPixmap(quality == 0 ? QStringLiteral(":/icons/good_quality")
                                                : QStringLiteral(":/icons/bad_quality")));
    qualityCaption->show();
    qualityIcon->show();
}

bool ChildWindow::isConnectionQualityShown() const
{
    return !qualityIcon->isHidden();
}

void ChildWindow::showMeasurementRows(Sorfile *trace, const QString &averagingTime)
{
    if (infoBox(trace))
        infoBox(trace)->setMeasurementInfo(trace->wavelengthText(), trace->pulseWidthText(),
                                           trace->traceLengthText(), averagingTime);
}
