#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class DeviceLink;
class QLabel;
class QProgressBar;
class QPushButton;

// The small window that calibrates the connected instrument: each time the program shows it, it
// asks the device manager to calibrate (once the window has appeared) and then says whether the
// instrument confirmed it. The window system showing it again after it was minimised is not a new
// request. It never calibrates while a measurement runs, and says so.
//
// Made without a parent, application-modal, shown without blocking; it deletes itself when
// closed. GUI thread only; the device manager's calibration blocks the GUI thread for under a
// second, during which the window does not repaint.
class CalibrationWindow : public QWidget
{
    Q_OBJECT

public:
    /// How the calibration went, as the window last showed it.
    enum Outcome { InProgress, Calibrated, NotConfirmed, RefusedWhileMeasuring };

    /// measuring: whether a measurement runs now (none: never); asked before each calibration.
    explicit CalibrationWindow(DeviceLink *device, std::function<bool()> measuring = {},
                               QWidget *parent = nullptr);

    Outcome outcome() const { return m_outcome; }

signals:
    void Calibrate();

public slots:
    void on_bOK_clicked();
    void onCalibrate();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void showOutcome(Outcome outcome);

    QPointer<DeviceLink> m_device;
    std::function<bool()> m_measuring;
    Outcome m_outcome = InProgress;
    bool m_calibrationQueued = false;
    QLabel *label = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *bOK = nullptr;
};
