#include "windows/DeviceListItem.h"

#include "windows/DeviceList.h"

#include "ui_DeviceListItem.h"

#include <QEvent>
#include <QIcon>

namespace
{
const QString foundIcon = QStringLiteral(":/icons/ethernet_detected");
const QString connectedIcon = QStringLiteral(":/icons/ethernet");
} // namespace

DeviceListItem::DeviceListItem(const QString &ipport, const QString &otdr, const QString &mfid,
                               const QString &omid, const QString &waves, int tcpdevid, DeviceList *parent)
    : QWidget(parent), ui(std::make_unique<Ui::DeviceListItem>()), m_deviceId(tcpdevid), m_address(ipport)
{
    ui->setupUi(this); // also connects on_bConnect_clicked and on_bInfo_clicked by name
    // What an instrument calls itself is shown as it is, never read as markup.
    for (QLabel *label : {ui->label, ui->lOTDRName, ui->lOTDRID, ui->lOpticalModule, ui->lWavelength})
        label->setTextFormat(Qt::PlainText);
    // Long names wrap (or, without a space, are cut) rather than push the row's buttons out of
    // the dock's sight.
    for (QLabel *label : {ui->lOTDRName, ui->lOTDRID, ui->lOpticalModule, ui->lWavelength}) {
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    ui->label->setText(ipport);
    ui->lOTDRName->setText(mfid);
    ui->lOTDRID->setText(otdr);
    ui->lOpticalModule->setText(omid);
    ui->lWavelength->setText(waves);
    ui->fInfo->hide();
}

DeviceListItem::~DeviceListItem() = default;

bool DeviceListItem::isInfoShown() const
{
    return !ui->fInfo->isHidden();
}

void DeviceListItem::on_bConnect_clicked()
{
    // The button's own toggle is undone: its check mark shows the connection, which only the
    // dock's reports change.
    ui->bConnect->setChecked(m_connected);
    if (!m_rowEnabled)
        return;
    if (m_connected) {
        ui->bConnect->setEnabled(false);
        emit DisconnectClicked();
        return;
    }
    showConnected(true);
    emit ConnectClicked(m_deviceId);
}

void DeviceListItem::on_bInfo_clicked()
{
    ui->fInfo->setVisible(ui->fInfo->isHidden());
}

void DeviceListItem::setRowEnabled(bool enabled)
{
    m_rowEnabled = enabled;
    ui->bConnect->setEnabled(enabled);
}

void DeviceListItem::ResetConnected()
{
    showConnected(false);
    setRowEnabled(true);
}

void DeviceListItem::markConnected()
{
    showConnected(true);
}

void DeviceListItem::showConnected(bool connected)
{
    m_connected = connected;
    ui->bConnect->setIcon(QIcon(connected ? connectedIcon : foundIcon));
    ui->bConnect->setChecked(connected);
}

void DeviceListItem::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
