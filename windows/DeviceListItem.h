#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class DeviceList;

namespace Ui
{
class DeviceListItem;
}

// One network instrument in the device list: a connect toggle, the instrument's address and a
// panel with its name, serial number, model and wavelengths (shown as plain text: they come from
// the instrument). The row only reports clicks; the dock decides what they mean. GUI thread only.
class DeviceListItem : public QWidget
{
    Q_OBJECT

public:
    /// tcpdevid: the instrument's index in the device manager's found list; -1 for one reached
    /// by a typed address.
    DeviceListItem(const QString &ipport, const QString &otdr, const QString &mfid, const QString &omid,
                   const QString &waves, int tcpdevid, DeviceList *parent);
    ~DeviceListItem() override;

    int deviceId() const { return m_deviceId; }
    /// "address:port" as the device manager reported it.
    QString address() const { return m_address; }
    /// This row's instrument is connected or being connected.
    bool isConnected() const { return m_connected; }
    bool isRowEnabled() const { return m_rowEnabled; }
    bool isInfoShown() const;

    void setRowEnabled(bool enabled);
    /// Back to idle: not connected, unchecked, enabled.
    void ResetConnected();
    /// Shows the row as the connected one without asking for anything (the instrument was
    /// reached another way).
    void markConnected();

signals:
    void ConnectClicked(int id);
    void DisconnectClicked();

public slots:
    void on_bConnect_clicked();
    void on_bInfo_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showConnected(bool connected);

    std::unique_ptr<Ui::DeviceListItem> ui;
    int m_deviceId = -1;
    bool m_connected = false;
    bool m_rowEnabled = true;
    QString m_address;
};
