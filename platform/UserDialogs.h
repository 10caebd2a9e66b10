#pragma once

#include <QAbstractPrintDialog>
#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// Every message box, question, file, folder, colour and input dialog of the program goes
// through this interface, so that tests can answer them and a run without a display never
// waits on one. GUI thread only.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // title is the box's subject ("Error!", "Input error"; may be empty): the box itself is
    // titled with it and the program's name (ProgramName::messageTitle).

    /// A box with only an OK button.
    virtual void message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                         const QString &text) = 0;

    /// A box with the given buttons; returns the one chosen (defaultButton without a display).
    virtual QMessageBox::StandardButton question(QWidget *parent, QMessageBox::Icon icon,
                                                 const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) = 0;

    /// File to open; empty when cancelled. selectedFilter may be null.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter = nullptr) = 0;

    /// Files to open; empty when cancelled.
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter) = 0;

    /// File to save to; empty when cancelled. selectedFilter may be null.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter = nullptr) = 0;

    /// Existing folder; empty when cancelled.
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;

    /// Colour; an invalid colour when cancelled.
    virtual QColor color(QWidget *parent, const QColor &initial, const QString &title) = 0;

    /// One line of text; false when cancelled. text holds the start text and receives the answer.
    virtual bool inputText(QWidget *parent, const QString &title, const QString &label, QString &text) = 0;

    /// Print dialog on printer, offering only options; the printer takes the choices. The pages
    /// it shows are the printer's from and to pages (QPrinter::setFromTo), when set. False when
    /// cancelled; dialogs that cannot ask (no display) always cancel.
    virtual bool choosePrinter(QWidget * /*parent*/, QPrinter * /*printer*/,
                               QAbstractPrintDialog::PrintDialogOptions /*options*/)
    {
        return false;
    }

    /// Page setup dialog on printer (paper and margins); false when cancelled.
    virtual bool pageSetup(QWidget * /*parent*/, QPrinter * /*printer*/) { return false; }

    /// The dialogs in use: the widget dialogs when there is a display, else the non-interactive ones.
    static UserDialogs &instance();

    /// Replaces the dialogs in use (tests); null restores the default choice. Not owned.
    static void install(UserDialogs *dialogs);
};
