#pragma once

#include "platform/UserDialogs.h"

#include <QList>
#include <QQueue>
#include <QRect>

#include <functional>

// Dialogs that answer from a script and remember what they were asked. Installing one
// makes it the program's dialogs until it is destroyed.
class ScriptedDialogs : public UserDialogs
{
public:
    struct Shown {
        QString kind; ///< "message", "question", "open", "openMany", "save", "folder", "color", "input",
                      ///< "print", "pageSetup"
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton;      ///< offered by a question
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; ///< of a question
        QRect over = QRect(); ///< frame of the window the dialog opens over; empty without a parent
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, taken in order; when a queue is empty the dialog is cancelled (or its default taken).
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> fileNames; ///< for open, save and folder choosers; "" means cancelled
    QQueue<QString> filters;   ///< selected filter handed back with the next file name, when given
    QQueue<QColor> colors;
    QQueue<QString> inputs; ///< a null QString means cancelled
    /// Print dialogs: a PDF file the printer then writes to; "" or an empty queue means cancelled.
    QQueue<QString> pdfFiles;
    QQueue<bool> pageSetups; ///< page setup dialogs: accepted or not (empty: cancelled)
    QAbstractPrintDialog::PrintDialogOptions lastPrintOptions; ///< options the last print dialog offered
    QString lastPrinterName;                                   ///< printer the last print dialog opened on
    int lastFromPage = 0; ///< pages the last print dialog showed (the printer's from and to pages)
    int lastToPage = 0;

    QList<Shown> shown;
    /// Called once, with the next dialog shown, before it is answered: what happens meanwhile
    /// elsewhere (a real dialog runs an event loop, in which other windows' commands run). It is
    /// taken out before the call, so it may set itself again.
    std::function<void(const Shown &)> whileNextShown;

    int count(const QString &kind) const;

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

private:
    QString nextFile(QString *selectedFilter);
    void record(Shown dialog, const QWidget *parent = nullptr);
};
