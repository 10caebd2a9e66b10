// The main window's side of the device list dock and the calibration window.

#include "app/MainWindow.h"

#include "windows/CalibrationWindow.h"
#include "windows/DeviceList.h"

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
    deviceList->showNormal();
    deviceList->raise();
}

void MainWindow::onMenuDeviceCalibration()
{
    // The window may outlive this one (it keeps the program running until it is closed).
    QPointer<MainWindow> self(this);
    auto *window = new CalibrationWindow(device.get(), [self] { return self && self->measuring; });
    window->show();
}
