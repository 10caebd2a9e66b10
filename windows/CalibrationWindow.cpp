/*
 * Shows the progress and outcome of one calibration per request. A show event that the program
 * caused sets m_calibrationQueued and emits Calibrate, whose queued connection runs onCalibrate()
 * later from the event loop. That slot asks the measuring callback first, then the device, and
 * passes the result to showOutcome(). showOutcome() keeps it in m_outcome, from which
 * retranslateUi() picks the text, so a language change repeats the current outcome in the new
 * language.
 */
#include "windows/CalibrationWindow.h"

#include "instrument/DeviceLink.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CalibrationWindow::CalibrationWindow(DeviceLink *device, std::function<bool()> measuring, QWidget *parent)
    : QWidget(parent), m_device(device), m_measuring(std::move(measuring))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi();
    connect(this, &CalibrationWindow::Calibrate, this, &CalibrationWindow::onCalibrate, Qt::QueuedConnection);
}

void CalibrationWindow::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CalibrationWindow"));
    setWindowModality(Qt::ApplicationModal);
    resize(247, 174);
    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progressBar->setTextVisible(false);
    verticalLayout->addWidget(progressBar);
    bOK = new QPushButton(this);
    bOK->setObjectName(QStringLiteral("bOK"));
    verticalLayout->addWidget(bOK);
    verticalLayout_2->addLayout(verticalLayout);
    // Must follow the creation of label, progressBar and bOK, since it writes to all three.
    showOutcome(InProgress);
    // Connects on_bOK_clicked() through the object name "bOK"; renaming either one alone would
    // leave the button without effect.
    QMetaObject::connectSlotsByName(this);
}

void CalibrationWindow::retranslateUi()
{
    setWindowTitle(tr("Device calibration"));
    bOK->setText(tr("OK"));
    switch (m_outcome) {
    case InProgress:
        label->setText(tr("Calibration is in progress..."));
        break;
    case Calibrated:
        label->setText(tr("Device is successfully calibrated"));
        break;
    case NotConfirmed:
        label->setText(tr("Calibration failed: the device did not confirm it"));
        break;
    case RefusedWhileMeasuring:
        label->setText(tr("The device cannot be calibrated while a measurement is running"));
        break;
    }
}

void CalibrationWindow::showOutcome(Outcome outcome)
{
    m_outcome = outcome;
    const bool busy = outcome == InProgress;
    bOK->setEnabled(!busy);
    // A busy indicator while waiting; afterwards a full bar only for a confirmed calibration.
    progressBar->setMaximum(busy ? 0 : 1);
    // A range of 0 to 0 makes Qt draw the busy indicator. Afterwards the range is 0 to 1, so 1
    // fills the bar and 0 leaves it empty.
    progressBar->setValue(busy ? -1 : outcome == Calibrated ? 1 : 0);
    retranslateUi();
}

void CalibrationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system restoring a minimised window is no request for a new calibration.
    if (event->spontaneous() || m_calibrationQueued)
        return;
    // Showing the window again before the queued slot has run must not ask for a second
    // calibration.
    m_calibrationQueued = true;
    showOutcome(InProgress);
    emit Calibrate(); // runs from the event loop, once the window has appeared
}

void CalibrationWindow::onCalibrate()
{
    // Cleared before the early return below, so that a refused calibration can be requested again
    // by the next show.
    m_calibrationQueued = false;
    if (m_measuring && m_measuring()) {
        showOutcome(RefusedWhileMeasuring);
        return;
    }
    // The QPointer is null once the device link has been destroyed; that counts as not confirmed.
    const bool confirmed = m_device && m_device->Calibrate();
    showOutcome(confirmed ? Calibrated : NotConfirmed);
}

void CalibrationWindow::on_bOK_clicked()
{
    close();
}

void CalibrationWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
