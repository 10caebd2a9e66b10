#include "app/About.h"

#include "platform/TopLevelWindow.h"

#include "ui_About.h"

#include <QDialogButtonBox>

About::About(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::About>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The logo fills as much of its label as it can without being distorted.
    const QSize logo = ui->label_3->pixmap(Qt::ReturnByValue).size();
    if (!logo.isEmpty())
        ui->label_3->setFixedSize(logo.scaled(ui->label_3->maximumSize(), Qt::KeepAspectRatio));
    // The two link lines stay in the form for links the product may get; empty ones take no room.
    ui->label_4->setVisible(!ui->label_4->text().isEmpty());
    ui->label_7->setVisible(!ui->label_7->text().isEmpty());
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    TopLevelWindow::closeOnEscape(this);
}

About::~About() = default;
