// The main window's side of the device list dock and the calibration window.

#include "app/MainWindow.h"

#include "windows/CalibrationWindow.h"
#include "windows/DeviceList.h"
#include "windows/WindowPlacement.h"

#include "ui_MainWindow.h"

#include <QPointer>

void MainWindow::createDeviceList()
{
    deviceList = new DeviceList(this);
    addDockWidget(Qt::RightDockWidgetArea, deviceList); // so that it can be docked left or right
    deviceList->setFloating(true);
    deviceList->connectTo(device.get());
    deviceList->hide();
}

void MainWindow::onMenuConnectEthernet()
{
    // The first time it floats beside the main window; later where the user left it.
    const bool firstShow = !deviceListPlaced && deviceList->isFloating();
    deviceList->showNormal();
    if (firstShow) {
        WindowPlacement::placeBeside(deviceList, this, ui->mdiArea);
        deviceListPlaced = true;
    }
    deviceList->raise();
}

void MainWindow::onMenuDeviceCalibration()
{
    // The window may outlive this one (it keeps the program running until it is closed).
    QPointer<MainWindow> self(this);
    auto *window = new CalibrationWindow(device.get(), [self] { return self && self->measuring; });
    window->show();
    WindowPlacement::placeBeside(window, this, ui->mdiArea);
}
