/*
 * Edits a list of names held only in the list widget; nothing reaches the caller until it reads
 * the rows while handling Closing. The buttons for OK and Cancel both end in close(), and
 * closeEvent is the one place that emits the signal.
 */
#include "windows/OperatorsWidget.h"

#include "platform/UserDialogs.h"
#include "ui_OperatorsWidget.h"

#include <QCloseEvent>

OperatorsWidget::OperatorsWidget(const QStringList &operators, int currentRow, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::OperatorsWidget>())
{
    ui->setupUi(this);
    // Deletion is deferred until after the close event, so the editor is still alive while Closing
    // is handled.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lwOperators->addItems(operators);
    ui->lwOperators->setCurrentRow(currentRow);
}

OperatorsWidget::~OperatorsWidget() = default;

int OperatorsWidget::currentRow() const
{
    return ui->lwOperators->currentRow();
}

QStringList OperatorsWidget::operatorNames() const
{
    QStringList names;
    for (int row = 0; row < ui->lwOperators->count(); ++row)
        names.append(ui->lwOperators->item(row)->text());
    return names;
}

void OperatorsWidget::closeEvent(QCloseEvent *event)
{
    // A second close() before the deferred deletion would send another close event.
    if (!m_closingSent) {
        // Set before the signal, so that a receiver calling close() from its slot doesn't get
        // Closing again.
        m_closingSent = true;
        emit Closing(this);
    }
    event->accept();
}

void OperatorsWidget::on_bAdd_clicked()
{
    QString name;
    if (!UserDialogs::instance().inputText(this, tr("Enter new operator"), tr("Operator:"), name) ||
        name.isEmpty())
        return;
    ui->lwOperators->addItem(name);
    // The new name becomes the current row, which is what currentRow() then reports.
    ui->lwOperators->setCurrentRow(ui->lwOperators->count() - 1);
}

void OperatorsWidget::on_bEdit_clicked()
{
    QListWidgetItem *item = ui->lwOperators->currentItem();
    if (!item)
        return;
    QString name = item->text();
    // Cancelling or clearing the text leaves the old name in place.
    if (!UserDialogs::instance().inputText(this, tr("Edit operator"), tr("Operator:"), name) ||
        name.isEmpty())
        return;
    item->setText(name);
}

void OperatorsWidget::on_bDelete_clicked()
{
    const int row = ui->lwOperators->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller; without the delete it would leak.
    delete ui->lwOperators->takeItem(row);
}

void OperatorsWidget::on_bOk_clicked()
{
    // Must come before close(), which emits Closing before it returns.
    accepted = true;
    close();
}

void OperatorsWidget::on_bCancel_clicked()
{
    close();
}
