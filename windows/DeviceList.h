#pragma once

#include <QDockWidget>
#include <QList>
#include <QString>

#include <memory>

class DeviceLink;
class DeviceListItem;

namespace Ui
{
class DeviceList;
}

// The dock "Device list": the network instruments that discovery found, one row each, and an
// address bar for an instrument typed in by hand. It turns the user's clicks into requests to the
// device manager and shows what the device manager reports back; whether a connection succeeded
// it learns only from a loss report (which returns every row to idle). GUI thread only.
class DeviceList : public QDockWidget
{
    Q_OBJECT

public:
    explicit DeviceList(QWidget *parent = nullptr);
    ~DeviceList() override;

    /// Sends the dock's requests to the device manager and its reports to the dock.
    void connectTo(DeviceLink *link);

    const QList<DeviceListItem *> &items() const { return m_items; }
    /// A connection was asked for through the dock and not yet reported lost.
    bool isConnecting() const { return m_connecting; }
    /// The typed address with leading zeros of each group removed ("010.001.000.192" gives
    /// "10.1.0.192").
    static QString cleanAddress(const QString &typed);

signals:
    void RefreshSignal();
    void ConnectClicked(int tcpdevid);
    void DisconnectClicked();
    void ConnectDevice(QString ip, ushort port);

public slots:
    void on_bRefresh_clicked();
    void on_bConnect_clicked();
    /// A found instrument; tcpdevid -1 announces the instrument connected by a typed address.
    void AddDeviceToList(QString ipport, int tcpdevid, QString waves, QString otdr, QString mfid,
                         QString omid);
    void ConnectClickedSlot(int tcpdevid);
    void DisconnectClickedSlot();
    /// The connection failed or the network instrument was lost: every row back to idle.
    void DeviceDisconnectedSlot();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rowConnectClicked(DeviceListItem *row, int tcpdevid);
    /// Only a connected row accepts clicks while a connection stands.
    void UpdateRowsEnabled();

    std::unique_ptr<Ui::DeviceList> ui;
    QList<DeviceListItem *> m_items; ///< in the order added; children of the row area
    bool m_connecting = false;
};
