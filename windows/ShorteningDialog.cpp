/*
 * Checks the typed coefficient and stores it with the accepted flag before closing. OK, Cancel and
 * the window's own close button all end in closeEvent, which emits the signal.
 */
#include "windows/ShorteningDialog.h"

#include "platform/UserDialogs.h"

#include "ui_ShorteningDialog.h"

#include <QCloseEvent>
#include <QEvent>

ShorteningDialog::ShorteningDialog(QWidget *parent) : QWidget(parent), ui(new Ui::ShorteningDialog)
{
    ui->setupUi(this);
}

ShorteningDialog::~ShorteningDialog() = default;

void ShorteningDialog::on_bOk_clicked()
{
    // The mask leaves "2." or "." when digits are missing; what is no number counts as 0.
    bool isNumber = false;
    float value = ui->tbUkor->text().toFloat(&isNumber);
    if (!isNumber)
        value = 0.f;
    // Both bounds are allowed. The negated form also refuses NaN, which fails every comparison,
    // and the 0 set above for unreadable text.
    if (!(value >= lowest && value <= highest)) {
        UserDialogs::instance().message(this, QMessageBox::Critical, tr("Invalid input"),
                                        tr("Shortening coefficient must be between 1 and 4"));
        return;
    }
    // Set before close(), which runs closeEvent at once, so receivers of CloseSignal already see
    // the result.
    m_accepted = true;
    m_coefficient = value;
    close();
}

void ShorteningDialog::on_bCancel_clicked()
{
    close();
}

void ShorteningDialog::closeEvent(QCloseEvent *event)
{
    emit CloseSignal(this);
    event->accept();
}

void ShorteningDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
