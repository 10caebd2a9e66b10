/*
 * Shows network instruments as rows in a dock and turns clicks on them, or a typed address, into
 * connect and disconnect requests. The requests leave as signals to the DeviceLink given to
 * connectTo, and its answers come back as signals that add rows or reset them. A row with an id of
 * zero or more is connected by that id; a negative id marks an instrument reached by its address,
 * which is used again to reconnect. While m_connecting is set, rows are enabled according to
 * whether they are connected, and a reported failure or loss clears it.
 */
#include "windows/DeviceList.h"

#include "instrument/DeviceLink.h"
#include "windows/DeviceListItem.h"
#include "windows/MaskedField.h"

#include "ui_DeviceList.h"

#include <QEvent>

DeviceList::DeviceList(QWidget *parent) : QDockWidget(parent), ui(std::make_unique<Ui::DeviceList>())
{
    ui->setupUi(this); // also connects on_bConnect_clicked and on_bRefresh_clicked by name
    MaskedField::attach(ui->tbIP);
    MaskedField::attach(ui->tbPort);
}

DeviceList::~DeviceList() = default;

void DeviceList::connectTo(DeviceLink *link)
{
    // Call this once per link: plain connects are not unique, so a second call would deliver each
    // signal twice and list a found instrument twice.
    connect(this, &DeviceList::RefreshSignal, link, &DeviceLink::SearchDevicesTCP);
    connect(link, &DeviceLink::DeviceDetectedTCP, this, &DeviceList::AddDeviceToList);
    connect(this, &DeviceList::ConnectClicked, link, qOverload<int>(&DeviceLink::ConnectDeviceTCPSlot));
    connect(this, &DeviceList::ConnectDevice, link,
            qOverload<QString, ushort>(&DeviceLink::ConnectDeviceTCPSlot));
    connect(this, &DeviceList::DisconnectClicked, link, &DeviceLink::DisconnectDeviceTCPSlot);
    connect(link, &DeviceLink::UnableToConnectTCP, this, &DeviceList::DeviceDisconnectedSlot);
    // A USB instrument's loss leaves the network rows as they are.
    connect(link, &DeviceLink::NetworkDeviceDisconnected, this, &DeviceList::DeviceDisconnectedSlot);
}

void DeviceList::AddDeviceToList(QString ipport, int tcpdevid, QString waves, QString otdr, QString mfid,
                                 QString omid)
{
    if (tcpdevid < 0) {
        // Reached again by the address of a row already listed: that row is the connected one.
        for (DeviceListItem *row : qAsConst(m_items)) {
            // Both conditions matter: a row that came from a search keeps its own id and is not
            // taken for the typed one, even at the same address.
            if (row->deviceId() < 0 && row->address() == ipport) {
                row->markConnected();
                m_connecting = true;
                UpdateRowsEnabled();
                return;
            }
        }
    }
    auto *row = new DeviceListItem(ipport, otdr, mfid, omid, waves, tcpdevid, this);
    // The insertion must come before the append, while the list's size is still the index just
    // behind the last row.
    ui->devlistLayout->insertWidget(m_items.size(), row); // after the rows, before the spacer
    connect(row, &DeviceListItem::ConnectClicked, this, [this, row](int id) { rowConnectClicked(row, id); });
    connect(row, &DeviceListItem::DisconnectClicked, this, &DeviceList::DisconnectClickedSlot);
    m_items.append(row);
    if (tcpdevid < 0) {
        // The instrument just reached by its typed address: its row is the connected one, so
        // that it can be disconnected from here like any other.
        row->markConnected();
        m_connecting = true;
        UpdateRowsEnabled();
    } else if (m_connecting) {
        // A search result can arrive while a connection is being made or held; its row then joins
        // the others as disabled.
        row->setRowEnabled(false);
    }
}

void DeviceList::rowConnectClicked(DeviceListItem *row, int tcpdevid)
{
    if (tcpdevid >= 0) {
        ConnectClickedSlot(tcpdevid);
        return;
    }
    // A row of a typed address has no place in the found list: connect to its address again.
    const QString address = row->address();
    // The text is split at the last colon: in "a.b.c.d:4000" it is at index 7, giving "a.b.c.d"
    // and 4000. toUShort returns 0 for text that is no number or exceeds 65535.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    emit ConnectDevice(address.left(colon), address.mid(colon + 1).toUShort());
    m_connecting = true;
    UpdateRowsEnabled();
}

void DeviceList::ConnectClickedSlot(int tcpdevid)
{
    emit ConnectClicked(tcpdevid);
    m_connecting = true;
    UpdateRowsEnabled();
}

void DeviceList::DisconnectClickedSlot()
{
    // m_connecting stays set here, and unconnected rows stay disabled, until the link reports the
    // disconnection to DeviceDisconnectedSlot.
    emit DisconnectClicked();
    UpdateRowsEnabled();
}

void DeviceList::DeviceDisconnectedSlot()
{
    m_connecting = false;
    for (DeviceListItem *row : qAsConst(m_items))
        row->ResetConnected();
}

void DeviceList::UpdateRowsEnabled()
{
    for (DeviceListItem *row : qAsConst(m_items))
        row->setRowEnabled(row->isConnected());
}

void DeviceList::on_bRefresh_clicked()
{
    // Connected rows survive a refresh, the rest are deleted before the new search is requested so
    // that old and new results do not mix. Deleting a row also takes it out of the layout, which
    // keeps the insertion index in AddDeviceToList right; erase supplies the next iterator.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((*it)->isConnected()) {
            ++it;
            continue;
        }
        delete *it;
        it = m_items.erase(it);
    }
    emit RefreshSignal();
}

QString DeviceList::cleanAddress(const QString &typed)
{
    QStringList groups = typed.split(QLatin1Char('.'));
    for (QString &group : groups) {
        // At most two leading zeros go and one digit stays: "007" becomes "7", "000" becomes "0",
        // "070" becomes "70", and a single "0" is untouched. Some address parsers read a leading
        // zero as octal, and the row lookup compares plain text.
        if (group.size() >= 3 && group.startsWith(QLatin1String("00")))
            group.remove(0, 2);
        else if (group.size() >= 2 && group.startsWith(QLatin1Char('0')))
            group.remove(0, 1);
    }
    return groups.join(QLatin1Char('.'));
}

void DeviceList::on_bConnect_clicked()
{
    const QString ip = cleanAddress(ui->tbIP->text());
    const QString port = ui->tbPort->text().remove(QLatin1Char(' '));
    const QString address = ip + QLatin1Char(':') + port;
    DeviceListItem *listed = nullptr;
    for (DeviceListItem *row : qAsConst(m_items)) {
        if (row->address() == address) {
            listed = row;
            break;
        }
    }
    if (listed) {
        listed->on_bConnect_clicked(); // a row already connected is thus disconnected
    } else {
        // No row is created yet; it appears when the link reports the instrument with a negative
        // id.
        emit ConnectDevice(ip, port.toUShort());
    }
    m_connecting = true;
    UpdateRowsEnabled();
}

void DeviceList::changeEvent(QEvent *event)
{
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
