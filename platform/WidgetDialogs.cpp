#include "platform/WidgetDialogs.h"

#include "platform/ProgramName.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

void WidgetDialogs::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                            const QString &text)
{
    QMessageBox box(icon, ProgramName::messageTitle(title), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // texts carry file names and instruments' own words
    box.exec();
}

QMessageBox::StandardButton WidgetDialogs::question(QWidget *parent, QMessageBox::Icon icon,
                                                    const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, ProgramName::messageTitle(title), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString WidgetDialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

QStringList WidgetDialogs::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString WidgetDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString WidgetDialogs::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QColor WidgetDialogs::color(QWidget *parent, const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title);
}

bool WidgetDialogs::inputText(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

bool WidgetDialogs::choosePrinter(QWidget *parent, QPrinter *printer,
                                  QAbstractPrintDialog::PrintDialogOptions options)
{
    QPrintDialog dialog(printer, parent);
    dialog.setEnabledOptions(options);
    if (printer && printer->toPage() > 0)
        dialog.setMinMax(1, printer->toPage()); // the page range it shows ends at the document's last page
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDialogs::pageSetup(QWidget *parent, QPrinter *printer)
{
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
