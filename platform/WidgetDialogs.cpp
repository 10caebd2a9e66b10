/*
 * Asks the user through Qt's modal dialogs and returns once they are closed. Message boxes and
 * questions are built by hand so that their title can be fitted before they run: boxTitle chooses
 * a text by its measured width, and setFittingTitle stretches the box to hold it. File, folder,
 * colour and text requests go to Qt's static functions, while the two printer dialogs work
 * directly on the caller's QPrinter.
 */
#include "platform/WidgetDialogs.h"

#include "platform/ProgramName.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace
{

/// What a title bar takes beside its text: the window's icon and its three buttons.
constexpr int titleBarRoom = 150;
/// A box is not widened beyond this for its title.
constexpr int widestTitledBox = 560;

/// Window managers write titles in a bold font, a little larger than the box's own.
int titleWidth(const QString &title)
{
    QFont font = QApplication::font("QMessageBox");
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarRoom;
}

} // namespace

QString WidgetDialogs::boxTitle(const QString &subject)
{
    // The limit itself still fits: a text 410 pixels wide plus 150 of title bar room gives 560 and
    // passes, 411 does not.
    return ProgramName::fittingMessageTitle(
        subject, [](const QString &full) { return titleWidth(full) <= widestTitledBox; });
}

int WidgetDialogs::boxWidthForTitle(const QString &title)
{
    // The cap matters for a subject too wide even alone: 700 pixels of text would ask for 850 and
    // get 560.
    return qMin(titleWidth(title), widestTitledBox);
}

// Needs a box that already has its text and buttons, since the spacer goes in a new row below the
// existing ones and spans their columns. The layout takes ownership of the spacer.
void WidgetDialogs::setFittingTitle(QMessageBox &box, const QString &subject)
{
    const QString title = boxTitle(subject);
    box.setWindowTitle(title);
    // The box sizes itself from its layout's minimum: a spacer across it sets the width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(boxWidthForTitle(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void WidgetDialogs::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                            const QString &text)
{
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    setFittingTitle(box, title);
    box.setTextFormat(Qt::PlainText); // texts carry file names and instruments' own words
    box.exec();
}

QMessageBox::StandardButton WidgetDialogs::question(QWidget *parent, QMessageBox::Icon icon,
                                                    const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, QString(), text, buttons, parent);
    setFittingTitle(box, title);
    // Under the default format Qt would render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // The box holds standard buttons alone, so the int from exec() is one of their values and the
    // cast is exact.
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

// Qt's dialog itself asks before an existing file is replaced, as no option here turns that off.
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
    // An empty answer and a cancelled dialog both give an empty string, so ok tells them apart; on
    // cancel the caller's text stays as it was.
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
    // A last page of 0 means that no range was set, and the dialog then keeps its own limits.
    if (printer && printer->toPage() > 0)
        dialog.setMinMax(1, printer->toPage()); // the page range it shows ends at the document's last page
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDialogs::pageSetup(QWidget *parent, QPrinter *printer)
{
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
