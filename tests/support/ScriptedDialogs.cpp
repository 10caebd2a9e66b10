/*
 * Stands in for the user: each dialog is first recorded and then, where it needs an answer,
 * answered from the front of a queue. record() runs the one-shot hook before the answer is taken,
 * so the hook can still queue the answer to the very dialog it sees. The file and folder choosers
 * share one queue of names and draw on it in the order they are shown.
 */
#include "support/ScriptedDialogs.h"

#include <QPrinter>

#include <utility>

ScriptedDialogs::ScriptedDialogs()
{
    UserDialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    UserDialogs::install(nullptr);
}

void ScriptedDialogs::record(Shown dialog, const QWidget *parent)
{
    if (parent)
        dialog.over = parent->window()->frameGeometry();
    shown.append(dialog);
    // The dialog is already in shown when the hook runs. Emptying the hook first keeps a dialog
    // opened from inside it from calling it again.
    if (const std::function<void(const Shown &)> hook = std::exchange(whileNextShown, nullptr))
        hook(dialog);
}

int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const Shown &s : shown)
        n += s.kind == kind ? 1 : 0;
    return n;
}

void ScriptedDialogs::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                              const QString &text)
{
    record({QStringLiteral("message"), title, text, icon}, parent);
}

QMessageBox::StandardButton ScriptedDialogs::question(QWidget *, QMessageBox::Icon icon, const QString &title,
                                                      const QString &text,
                                                      QMessageBox::StandardButtons offered,
                                                      QMessageBox::StandardButton defaultButton)
{
    record({QStringLiteral("question"), title, text, icon, offered, defaultButton});
    return buttons.isEmpty() ? defaultButton : buttons.dequeue();
}

QString ScriptedDialogs::nextFile(QString *selectedFilter)
{
    // A queued filter is used up even when the name taken with it means cancelled; without
    // selectedFilter it stays for a later call.
    if (selectedFilter && !filters.isEmpty())
        *selectedFilter = filters.dequeue();
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                                      QString *selectedFilter)
{
    record({QStringLiteral("open"), caption, dir});
    return nextFile(selectedFilter);
}

QStringList ScriptedDialogs::openFileNames(QWidget *, const QString &caption, const QString &dir,
                                           const QString &)
{
    record({QStringLiteral("openMany"), caption, dir});
    const QString answer = nextFile(nullptr);
    // One queue entry holds all the names, one a line. Splitting an empty string would give a list
    // with one empty name instead of an empty list.
    return answer.isEmpty() ? QStringList() : answer.split(QLatin1Char('\n'));
}

QString ScriptedDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &, QString *selectedFilter)
{
    record({QStringLiteral("save"), caption, dir}, parent);
    return nextFile(selectedFilter);
}

QString ScriptedDialogs::existingDirectory(QWidget *, const QString &caption, const QString &dir)
{
    record({QStringLiteral("folder"), caption, dir});
    return nextFile(nullptr);
}

QColor ScriptedDialogs::color(QWidget *, const QColor &, const QString &title)
{
    record({QStringLiteral("color"), title, QString()});
    return colors.isEmpty() ? QColor() : colors.dequeue();
}

bool ScriptedDialogs::inputText(QWidget *, const QString &title, const QString &label, QString &text)
{
    record({QStringLiteral("input"), title, label});
    // Only a null entry cancels; an empty but non-null one is accepted as text. The null entry is
    // removed, or it would cancel the next input too, and text is left as it was.
    if (inputs.isEmpty() || inputs.head().isNull()) {
        if (!inputs.isEmpty())
            inputs.dequeue();
        return false;
    }
    text = inputs.dequeue();
    return true;
}

bool ScriptedDialogs::choosePrinter(QWidget *, QPrinter *printer,
                                    QAbstractPrintDialog::PrintDialogOptions options)
{
    record({QStringLiteral("print"), QString(), QString()});
    lastPrintOptions = options;
    // Read before the printer is switched to PDF output below, to keep the state the dialog was
    // opened with.
    lastPrinterName = printer ? printer->printerName() : QString();
    lastFromPage = printer ? printer->fromPage() : 0;
    lastToPage = printer ? printer->toPage() : 0;
    const QString file = pdfFiles.isEmpty() ? QString() : pdfFiles.dequeue();
    if (file.isEmpty() || !printer)
        return false;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return true;
}

bool ScriptedDialogs::pageSetup(QWidget *, QPrinter *)
{
    record({QStringLiteral("pageSetup"), QString(), QString()});
    return !pageSetups.isEmpty() && pageSetups.dequeue();
}
