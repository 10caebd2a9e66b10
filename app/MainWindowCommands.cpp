// Commands of the main window whose work comes with the trace windows, the file commands,
// printing and the instruments. Until then they do nothing; the action-state rules keep
// most of their actions disabled.
#include "app/MainWindow.h"

#include "instrument/MeasurementParameters.h"

void MainWindow::HandleMessage(QString) {}
void MainWindow::TimerTicks() {}
void MainWindow::onMenuOpen() {}
void MainWindow::onMenuAdd() {}
void MainWindow::onMenuRecentFiles(int) {}
void MainWindow::onMenuNextFile(int) {}
void MainWindow::onMenuPrint() {}
void MainWindow::onMenuBatchPrint() {}
void MainWindow::onMenuBatchAutoAnalysis() {}
void MainWindow::onMenuExit() {}
void MainWindow::onMenuCloseTrace() {}
void MainWindow::onMenuCloseChildWindow() {}
void MainWindow::onMenuSave() {}
void MainWindow::onMenuSaveAs() {}
void MainWindow::onMenuShowParameters() {}
void MainWindow::onMenuShowEventTable() {}
void MainWindow::onMenuShowCableMap() {}
void MainWindow::onMenuFilter() {}
void MainWindow::onMenuTZKLog() {}
void MainWindow::onMenuZoomInX() {}
void MainWindow::onMenuZoomOutX() {}
void MainWindow::onMenuZoomInY() {}
void MainWindow::onMenuZoomOutY() {}
void MainWindow::onMenuAreaZoom() {}
void MainWindow::onMenuCancelZoom() {}
void MainWindow::onMenuShowSidePanel() {}
void MainWindow::onMenuShowGrid() {}
void MainWindow::onMenuChangeCalcMode(int) {}
void MainWindow::onMenuAutoanalysis() {}
void MainWindow::onMenuShorteningCoefficient() {}
void MainWindow::onMenuShowHelp() {}
void MainWindow::onMenuAbout() {}
void MainWindow::onAddRecentFile(QString) {}
void MainWindow::onMenuWindows(int) {}
void MainWindow::onMenuConnect() {}
void MainWindow::onMenuConnectEthernet() {}
void MainWindow::onMenuMeasurement() {}
void MainWindow::onMenuAutomeasurement() {}
void MainWindow::onMenuCheckActiveFiber() {}
void MainWindow::onMenuCheckConnectionQuality() {}
void MainWindow::onMenuDeviceCalibration() {}
void MainWindow::OnDeviceDetected(int, bool, uchar, bool, uchar, short, ushort, QList<short>, QString,
                                  QString, QString)
{
}
void MainWindow::OnDeviceDisconnected() {}
void MainWindow::OnMeasureTraceClosed() {}
void MainWindow::OnDeviceProgressChanged(QVector<quint16>, int, ushort, ushort, MeasurementParameters, int,
                                         int, short)
{
}
void MainWindow::OnDeviceStopMeasure() {}
void MainWindow::OnFiberActive() {}
void MainWindow::OnFiberQuality(char) {}
void MainWindow::OnChildWindowStopMeasurement() {}
