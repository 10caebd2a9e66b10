#pragma once

#include "platform/UserDialogs.h"

// The ordinary dialogs of the desktop.
class WidgetDialogs : public UserDialogs
{
public:
    void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) override;
    QMessageBox::StandardButton question(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                         const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QString *selectedFilter) override;
    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                              const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QString *selectedFilter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QColor color(QWidget *parent, const QColor &initial, const QString &title) override;
    bool inputText(QWidget *parent, const QString &title, const QString &label, QString &text) override;
    bool choosePrinter(QWidget *parent, QPrinter *printer,
                       QAbstractPrintDialog::PrintDialogOptions options) override;
    bool pageSetup(QWidget *parent, QPrinter *printer) override;

    /// The title of a box about subject that the title bar never cuts: the subject with the
    /// program's name when a box of reasonable width shows both, else the subject alone.
    static QString boxTitle(const QString &subject);
    /// The least width of a box that shows title whole in its title bar.
    static int boxWidthForTitle(const QString &title);
    /// Gives box that title and widens it to show the title whole.
    static void setFittingTitle(QMessageBox &box, const QString &subject);
};
