/*
 * Lets code written against UserDialogs run unattended along its normal paths. The overrides
 * ignore the parent widget, and the class adds no state, so one call does not affect the next.
 * Callers have to handle the cancelled result of a chooser, since no call here yields a choice.
 */
#pragma once

#include "platform/UserDialogs.h"

// Dialogs of a run without a display (command-line conversion, CI): each text goes to
// standard error and the default answer is taken at once; choosers answer "cancelled".
class NonInteractiveDialogs : public UserDialogs
{
public:
    void message(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text) override;
    // The caller's defaultButton decides the outcome, so pass the answer that is acceptable with
    // nobody there to confirm it.
    QMessageBox::StandardButton question(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                         const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    // selectedFilter is not set, so a caller that reads it afterwards must have initialised it.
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
};
