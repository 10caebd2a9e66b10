/*
 * Opens the print window, works its controls by object name, and checks what comes out: page
 * counts, PDF files, the saved settings and the dialogs that were asked for. Dialogs are scripted:
 * a test queues the answers, clicks, then reads the record of what was shown, so an answer has to
 * be queued before the click that uses it. The environment holding those queues is new for each
 * test function, while the output folder is shared by all of them. The first tests build the
 * window directly; later ones reach it through ReportPrintWindows for quick print, or through
 * MainWindow and its commands.
 */
#include <QtTest>

#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "document/Sorfile.h"
#include "document/Tzkfile.h"
#include "platform/TopLevelWindow.h"
#include "platform/WidgetDialogs.h"
#include "printing/PreviewView.h"
#include "printing/PrintWidget.h"
#include "printing/ReportPrintWindows.h"
#include "support/PlotPainting.h"
#include "support/RussianCatalogue.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "support/WrittenTraces.h"
#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

namespace
{

using TracePtr = std::unique_ptr<Sorfile>;

// With the default count, eventAt() is called with 100 and 150; a third event would get 200.
TracePtr makeTrace(int eventCount = 2)
{
    TracePtr trace(TraceWindowFixture::makeTrace());
    KeyEventList events;
    for (int i = 0; i < eventCount; ++i)
        events << TraceWindowFixture::eventAt(*trace, 100 + i * 50);
    trace->setKeyEvents(events, SorEventsTrailer{0});
    return trace;
}

QByteArray pdfBytes(const QString &path)
{
    // A file that cannot be opened gives an empty array, the same as an empty file, so pdfPages()
    // tests for existence first.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Pages of a PDF file written by the printer; -1 when there is no file.
int pdfPages(const QString &path)
{
    // Without this test a missing file would count as 0 pages and look like a file that was
    // written without any.
    if (!QFile::exists(path))
        return -1;
    // Page objects; the page tree is "/Type /Pages".
    const QByteArray bytes = pdfBytes(path);
    // "/Type /Page" is also the beginning of "/Type /Pages", so the first count includes the page
    // tree nodes and they are taken off again. Two pages under one tree node count 3 - 1 = 2. The
    // search relies on these dictionaries standing in the file as plain text with one space
    // between the names.
    return bytes.count("/Type /Page") - bytes.count("/Type /Pages");
}

// Finds a widget at any depth, so one on a tab that is not in front is found too. A missing name
// ends the whole test program through qFatal(), not just the running test, which is why callers
// use the result without a null check.
template <typename T> T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Stands in for typing a value and leaving the field. QLineEdit::setText() does not emit
// editingFinished, so the signal is emitted by hand; without it the window would not be told that
// the edit is complete. Neither step consults a validator, so out-of-range values such as "75" or
// "-3" can be tried.
void editText(QWidget &window, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(window, name);
    edit->setText(text);
    emit edit->editingFinished();
}

/// A report of one section with the traces, all of them ticked for printing.
void showTraces(PrintWidget &window, const QList<TraceDocument *> &traces)
{
    // All the traces go into one item because BuildWindowList(false) ticks only the first window's
    // boxes. Added as separate items, the traces after the first would start unticked. The items
    // must be added before the list is built from them.
    window.AddPrintItem(traces, PrintItem());
    window.BuildWindowList(false);
}

/// Chooses "PDF file", the last of the printers.
void choosePdfFile(QWidget &window)
{
    auto *printers = child<QComboBox>(window, "cbPrinter");
    // The number of installed printers differs between machines, so the entry is reached from the
    // end of the list.
    printers->setCurrentIndex(printers->count() - 1);
}

// Sets the window's QPrinter itself, going past the printer box and the file dialog, so that the
// print that follows writes to the path without asking.
void directToPdf(PrintWidget &window, const QString &path)
{
    window.printer()->setOutputFormat(QPrinter::PdfFormat);
    window.printer()->setOutputFileName(path);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around every row, not just around every function.
class TestPrintWidget : public QObject
{
    Q_OBJECT

private slots:
    // A check that fails here keeps the test function from running.
    void init()
    {
        env = std::make_unique<WindowTestEnvironment>();
        QVERIFY(output.isValid());
    }

    // The windows a test keeps as locals are destroyed when its function returns, before this
    // runs, so they go before the environment they use.
    void cleanup() { env.reset(); }

    // "PDF file" is always in the printer list, and chosen when no printer is installed: Print
    // saves the settings, asks for a file name beside the first trace's file and writes every
    // page there, on the paper the report was laid out for.
    void pdfFilePrinterWritesEveryPage()
    {
        PrintWidget window(nullptr, false);
        QCOMPARE(env->home.readSettingsFile("printsettings.cf").size(), 36); // written at opening
        auto *printers = child<QComboBox>(window, "cbPrinter");
        QCOMPARE(printers->itemText(printers->count() - 1), QString("PDF file"));
        // With a default printer the starting choice depends on the machine, so it is not checked
        // there. The PDF entry is then chosen explicitly in either case.
        if (QPrinterInfo::defaultPrinterName().isEmpty())
            QCOMPARE(printers->currentIndex(), printers->count() - 1);
        printers->setCurrentIndex(printers->count() - 1);
        // Set after the printer is chosen and before showTraces() builds the pages, so the layout
        // and the paper size checked in the file at the end belong together.
        window.printer()->setPageSize(QPageSize(QPageSize::Letter));
        const TracePtr a = makeTrace(), b = makeTrace();
        a->setFilePath(output.filePath("route7.sor"));
        showTraces(window, {a.get(), b.get()});
        QVERIFY(window.PageCount() >= 2);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("1/%1").arg(window.PageCount()));

        editText(window, "tbHeader", "Route 7 %P");
        const QString pdf = output.filePath("report"); // the suffix is added
        // The click below runs the whole print, dialog included, before it returns, so the answer
        // has to be waiting already.
        env->dialogs.fileNames.enqueue(pdf);
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.count("print"), 0);
        QCOMPARE(env->dialogs.count("save"), 1);
        // The suggestion comes from the first trace's path, route7.sor becoming route7.pdf in the
        // same folder. It does not depend on the queued answer.
        QCOMPARE(env->dialogs.shown.last().text, output.filePath("route7.pdf"));
        QCOMPARE(pdfPages(pdf + ".pdf"), window.PageCount());
        // On Letter paper (612 x 792 points), as chosen.
        const QByteArray bytes = pdfBytes(pdf + ".pdf");
        // Letter is 8.5 x 11 inches at 72 points to the inch: 8.5 * 72 = 612 and 11 * 72 = 792.
        // Only the start of each number is matched, so a size written with decimals passes as
        // well.
        QVERIFY(bytes.contains("/MediaBox [0 0 612") && bytes.contains(" 792"));
        // The placeholder %P is saved as typed, not replaced by a page number.
        QVERIFY(env->home.readSettingsFile("printsettings.cf").contains("Route 7 %P"));
        QCOMPARE(env->dialogs.count("message"), 0);
    }

    // A .tzk window prints its own page, after the pages of the .sor window before it; the PDF
    // file is suggested beside the first ticked window's file, a .tzk one too.
    void tzkWindowPrints()
    {
        PrintWidget window(nullptr, false);
        choosePdfFile(window);
        const TracePtr sor = makeTrace();
        sor->setFilePath(output.filePath("route7.sor"));
        QFile seed(QFINDTESTDATA("../fuzz/seeds/tzkreader/v12-segments.tzk"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        Tzkfile tzk(nullptr);
        // The bytes and the path are passed separately: line4.tzk is never written to the output
        // folder, and its path serves for the file name suggested further down.
        QVERIFY(tzk.read(seed.readAll(), output.filePath("line4.tzk")));
        PrintItem magenta;
        // A colour of its own makes the .tzk page recognisable by counting pixels: the first .sor
        // page must have none of it, the .tzk page more than 50.
        magenta.colours << QColor(200, 0, 200);
        window.AddPrintItem({sor.get()}, PrintItem());
        window.AddPrintItem({&tzk}, magenta);
        window.BuildWindowList(false); // the first window ticked
        const int sorPages = window.PageCount();
        QVERIFY(sorPages >= 1);
        using PlotPainting::magentaPixels;
        QCOMPARE(magentaPixels(window.pages().first()), 0);

        window.traceBoxes().at(1)->click();
        QCOMPARE(window.PageCount(), sorPages + 1);
        QVERIFY(magentaPixels(window.pages().last()) > 50);
        // With the .sor window unticked only the .tzk page is left, which also makes the .tzk
        // window the first ticked one for the file name suggested next.
        window.traceBoxes().at(0)->click();
        QCOMPARE(window.PageCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("1/1"));

        // An empty answer cancels the dialog, but the dialog is still recorded, so the suggested
        // name can be checked without writing a file.
        env->dialogs.fileNames.enqueue(QString()); // cancelled
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.count("save"), 1);
        QCOMPARE(env->dialogs.shown.last().text, output.filePath("line4.pdf"));
        // Ticking the .sor window again puts it first once more, so the suggestion changes from
        // line4.pdf back to route7.pdf.
        window.traceBoxes().at(0)->click();
        env->dialogs.fileNames.enqueue(QString());
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.shown.last().text, output.filePath("route7.pdf"));
    }

    // A PDF file that cannot be written is reported with its name and the reason; an old file
    // of that name is left as it was.
    void pdfFileFailureIsReported()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        choosePdfFile(window);
        // The folder is never created, so the file cannot be opened for writing.
        const QString pdf = output.filePath("missing-folder/report.pdf");
        env->dialogs.fileNames.enqueue(pdf);
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.count("message"), 1);
        // The message shows the path with the platform's separators, backslashes on Windows, so
        // the expected path is converted before the search.
        QVERIFY(env->dialogs.shown.last().text.contains(QDir::toNativeSeparators(pdf)));
        QVERIFY(!QFile::exists(pdf));
    }

    // An installed printer goes through the print dialog, which shows the report's pages.
    void printerGoesThroughThePrintDialog()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace(), b = makeTrace();
        showTraces(window, {a.get(), b.get()});
        const int pages = window.PageCount();
        QVERIFY(pages >= 2);
        auto *printers = child<QComboBox>(window, "cbPrinter");
        // An entry that exists only in the box, so the test needs no installed printer. Inserting
        // above the current entry moves the current index up by one, and the new entry still has
        // to be selected explicitly.
        printers->insertItem(0, "Office", "Office");
        printers->setCurrentIndex(0);
        const QString pdf = output.filePath("printed.pdf");
        // Print dialogs take their answers from this queue, apart from the fileNames queue of the
        // save dialog. The print ends up in this file, where its pages can be counted.
        env->dialogs.pdfFiles.enqueue(pdf);
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.count("print"), 1);
        QCOMPARE(env->dialogs.count("save"), 0);
        QCOMPARE(env->dialogs.lastPrintOptions,
                 QAbstractPrintDialog::PrintDialogOptions(QAbstractPrintDialog::PrintSelection));
        QCOMPARE(env->dialogs.lastFromPage, 1);
        QCOMPARE(env->dialogs.lastToPage, pages);
        QCOMPARE(pdfPages(pdf), pages);
    }

    // The print dialog itself reads "Pages from 1 to N" for a report of N pages.
    void printDialogShowsTheReportsPages()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace(), b = makeTrace();
        showTraces(window, {a.get(), b.get()});
        auto *printers = child<QComboBox>(window, "cbPrinter");
        printers->insertItem(0, "Office", "Office");
        printers->setCurrentIndex(0);
        // The scripted dialogs create no QPrintDialog, so the real implementation is installed for
        // this one click.
        WidgetDialogs real;
        UserDialogs::install(&real);
        int from = -1, to = -1;
        // The print dialog is modal and keeps click() from returning until it closes. The timer
        // fires inside the dialog's own event loop, which is the only chance to look at it. The
        // captured locals are still alive then, because click() has not returned.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            // Without a QPrintDialog in front, from and to stay -1 and the comparisons below fail.
            if (!dialog)
                return;
            // "from" and "to" are the object names that Qt's own print dialog gives these boxes.
            for (QSpinBox *box : dialog->findChildren<QSpinBox *>()) {
                if (box->objectName() == "from")
                    from = box->value();
                if (box->objectName() == "to")
                    to = box->value();
            }
            // Ends the dialog's event loop; otherwise the click would never return.
            dialog->reject();
        });
        child<QPushButton>(window, "bPrint")->click();
        // The scripted dialogs go back before the comparisons, because a failed QCOMPARE returns
        // at once and would leave a pointer to the local object installed.
        UserDialogs::install(&env->dialogs);
        QCOMPARE(from, 1);
        QCOMPARE(to, window.PageCount());
    }

    // Settings are saved before the file name is asked for, so a cancelled print still stores the
    // edited footer.
    void cancelledPrintKeepsSavedSettings()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        choosePdfFile(window);
        editText(window, "tbFooter", "sheet %P");
        child<QPushButton>(window, "bPrint")->click(); // no file name queued: cancelled
        QCOMPARE(env->dialogs.count("save"), 1);
        QCOMPARE(env->dialogs.count("message"), 0);
        QVERIFY(env->home.readSettingsFile("printsettings.cf").contains("sheet %P"));
    }

    // No page: Print neither asks nor saves; the label reads 0/0.
    void noPagesNoPrint()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        child<QPushButton>(window, "bDeselectAll")->click();
        QCOMPARE(window.PageCount(), 0);
        // Pages are numbered from 0 in the window and from 1 in the label, so -1 means that there
        // is no current page.
        QCOMPARE(window.CurrentPage(), -1);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("0/0"));
        // Editing a field does not save it; only Print does. If the text is missing from the file
        // afterwards, Print stopped before the saving step.
        editText(window, "tbHeader", "never saved");
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(env->dialogs.count("print"), 0);
        QVERIFY(!env->home.readSettingsFile("printsettings.cf").contains("never saved"));
    }

    // Quick print: one page, printed without a dialog; the saved margins stay.
    void quickPrintOnePage()
    {
        const QString pdf = output.filePath("quick.pdf");
        const TracePtr a = makeTrace(), b = makeTrace();
        // quickPrint() makes a print window of its own, so the test reaches that window's printer
        // through the callback, which runs before the print.
        ReportPrintWindows windows([&pdf](PrintWidget &w) { directToPdf(w, pdf); });
        windows.quickPrint({a.get(), b.get()}, PrintItem());
        // Two such traces fill two or more pages in an ordinary report, as other tests here check;
        // quick print still gives one.
        QCOMPARE(pdfPages(pdf), 1);
        QCOMPARE(env->dialogs.count("print"), 0);
        QCOMPARE(env->dialogs.count("save"), 0);
        QCOMPARE(env->dialogs.count("message"), 0);
        // 0x0a is 10, so the last four bytes of the file must each still read 10 after the quick
        // print.
        QCOMPARE(env->home.readSettingsFile("printsettings.cf").right(4), QByteArray("\x0a\x0a\x0a\x0a"));
    }

    // Quick print with no printer installed asks for a PDF file instead of failing.
    void quickPrintWithoutPrinterAsksForPdfFile()
    {
        const TracePtr a = makeTrace();
        // The window's printer as Qt makes it when there is no printer at all.
        ReportPrintWindows windows([](PrintWidget &w) {
            w.printer()->setOutputFormat(QPrinter::PdfFormat);
            // PDF format with an empty file name is the state that makes quick print ask. With a
            // name set, as directToPdf() does, no save dialog appears.
            w.printer()->setOutputFileName(QString());
        });
        const QString pdf = output.filePath("quick-pdf.pdf");
        env->dialogs.fileNames.enqueue(pdf);
        windows.quickPrint({a.get()}, PrintItem());
        QCOMPARE(env->dialogs.count("save"), 1);
        QCOMPARE(env->dialogs.count("message"), 0);
        QCOMPARE(pdfPages(pdf), 1);

        // The answer queue is empty by now, which counts as cancelling. The counters run on
        // through the test, so 2 save dialogs means one more than before.
        windows.quickPrint({a.get()}, PrintItem()); // cancelled: nothing, and no complaint
        QCOMPARE(env->dialogs.count("save"), 2);
        QCOMPARE(env->dialogs.count("message"), 0);
    }

    // Calls PrintAllPages() directly, past the button and its dialogs: an output file that cannot
    // be opened gives false and exactly one message.
    void failedPrintIsReported()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        directToPdf(window, output.filePath("missing-folder/report.pdf"));
        QVERIFY(!window.PrintAllPages());
        QCOMPARE(env->dialogs.count("message"), 1);
    }

    // Fewer pages after a change: the current page moves to the last one left.
    void currentPageFollowsFewerPages()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace(), b = makeTrace();
        showTraces(window, {a.get(), b.get()});
        const int before = window.PageCount();
        QVERIFY(before >= 2);
        child<QPushButton>(window, "bLast")->click();
        // The current page counts from 0, so the last of, say, 3 pages is 2.
        QCOMPARE(window.CurrentPage(), before - 1);
        // The second trace's box off: its pages go.
        window.traceBoxes().at(1)->click();
        QVERIFY(window.PageCount() < before);
        QCOMPARE(window.CurrentPage(), window.PageCount() - 1);
        // arg() replaces every %1, so the label for 3 pages is expected to be "3/3".
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("%1/%1").arg(window.PageCount()));
        // On the last page Next has nowhere to go and must leave the page as it is.
        child<QPushButton>(window, "bNext")->click();
        QCOMPARE(window.CurrentPage(), window.PageCount() - 1);
    }

    // Unchecking a window's first trace unchecks the rest of it; checking it again checks only it.
    void firstBoxSpeaksForItsWindow()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace(), b = makeTrace(), c = makeTrace();
        window.AddPrintItem({a.get(), b.get()}, PrintItem());
        window.AddPrintItem({c.get()}, PrintItem());
        window.BuildWindowList(false);
        const QList<QCheckBox *> &boxes = window.traceBoxes();
        QCOMPARE(boxes.size(), 3);
        // Building the list with false ticks the boxes of the first window only, here those of a
        // and b.
        QVERIFY(boxes.at(0)->isChecked() && boxes.at(1)->isChecked() && !boxes.at(2)->isChecked());
        boxes.at(0)->click();
        QVERIFY(!boxes.at(0)->isChecked() && !boxes.at(1)->isChecked());
        boxes.at(0)->click();
        QVERIFY(boxes.at(0)->isChecked() && !boxes.at(1)->isChecked());
    }

    // Rows are told apart by the text under Qt::ToolTipRole: "0" for the row that is first at
    // opening, "2" for a page break that bBreak inserts. bDeleteBreak is enabled while a break is
    // the current row and disabled on the first section.
    void sectionListButtons()
    {
        PrintWidget window(nullptr, false);
        auto *list = child<QListWidget>(window, "lwPrint");
        auto *deleteBreak = child<QPushButton>(window, "bDeleteBreak");
        const int rows = list->count();
        QCOMPARE(rows, 9);
        QCOMPARE(list->currentRow(), 0);

        child<QPushButton>(window, "bUp")->click(); // first row: nothing moves
        QCOMPARE(list->item(0)->data(Qt::ToolTipRole).toString(), QString("0"));

        // The break goes to index 0 + 1 = 1 while row 0 stays current, so the delete button stays
        // disabled until row 1 is selected.
        child<QPushButton>(window, "bBreak")->click(); // below the current row, which stays
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->item(1)->data(Qt::ToolTipRole).toString(), QString("2"));
        QVERIFY(!deleteBreak->isEnabled());
        list->setCurrentRow(1);
        QVERIFY(deleteBreak->isEnabled());
        deleteBreak->click();
        QCOMPARE(list->count(), rows);

        // Row -1 clears the selection, and one below -1 is index 0.
        list->setCurrentRow(-1);
        child<QPushButton>(window, "bBreak")->click(); // no current row: at the top
        QCOMPARE(list->item(0)->data(Qt::ToolTipRole).toString(), QString("2"));

        // The break just inserted makes 10 rows, so the last one is at index 9, and Down must
        // leave it there.
        list->setCurrentRow(list->count() - 1);
        const QString last = list->item(list->count() - 1)->text();
        child<QPushButton>(window, "bDown")->click();
        QCOMPARE(list->item(list->count() - 1)->text(), last);
    }

    // An out-of-range margin is brought to the nearest limit and the field shows the corrected
    // value: 75 becomes 50 and -3 becomes 0, while 12.5 keeps its fraction. The pages are laid out
    // again after an edit, which shows in their width and offset.
    void marginEdits()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        // Taken before any edit, as the values that the later checks compare with.
        const QPointF offset = window.PageOffset();
        const int width = window.pages().first().width();

        editText(window, "tbRightMargin", "75");
        QCOMPARE(child<QLineEdit>(window, "tbRightMargin")->text(), QString("50"));
        QCOMPARE(window.PageOffset(), offset); // only the right edge moved
        QVERIFY(window.pages().first().width() < width - 100);

        editText(window, "tbLeftMargin", "-3");
        QCOMPARE(child<QLineEdit>(window, "tbLeftMargin")->text(), QString("0"));
        editText(window, "tbTopMargin", "12.5");
        QCOMPARE(child<QLineEdit>(window, "tbTopMargin")->text(), QString("12.5"));
        // The left margin went down to 0 and the top one up to 12.5, so the offset must move left
        // and down.
        QVERIFY(window.PageOffset().x() < offset.x());
        QVERIFY(window.PageOffset().y() > offset.y());
    }

    void previewFitWidthAndDrag()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        showTraces(window, {a.get()});
        PreviewView *preview = window.preview();
        preview->resize(800, 600);
        preview->setScale(PreviewView::FitWidth);
        // Fit width divides the view's width less 35 by the paper's width, here 765 over the
        // paper's width. The 800 is the width of the preview widget itself.
        QCOMPARE(preview->scale(), (800 - 35) / window.PaperSize().width());

        preview->setScale(2);
        QScrollBar *bar = preview->verticalScrollBar();
        // The bar needs this much room so that neither 100 nor the 160 expected later is cut off
        // at its end.
        QVERIFY(bar->maximum() > 200);
        bar->setValue(100);
        // (QTest would take a null point for the widget's centre.)
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(preview->viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(0, -50), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(preview->viewport(), &move);
        QCOMPARE(bar->value(), 100); // a drag from the top-left pixel does not pan

        QTest::mousePress(preview->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent drag(QEvent::MouseMove, QPointF(100, 40), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(preview->viewport(), &drag);
        // The pointer moved up from y = 100 to y = 40, and the page follows it: 100 + 60 = 160.
        QCOMPARE(bar->value(), 160);

        // Repeated zooming out must not bring the scale down to zero or below.
        for (int i = 0; i < 20; ++i)
            preview->zoomOut();
        QVERIFY(preview->scale() > 0);
    }

    // The section names and the scale box's entries are whole in both languages, in the window
    // as it opens.
    void textsFit_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void textsFit()
    {
        QFETCH(bool, russian);
        // Made before the window and kept until the end of the test, so that it is in place while
        // the window creates its texts.
        const RussianCatalogue catalogue(russian);
        QVERIFY(catalogue.isReady());
        PrintWidget window(nullptr, false);
        TopLevelWindow::centreOn(&window, nullptr);
        window.show();
        // The widths measured below are settled only once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *sections = child<QListWidget>(window, "lwPrint");
        QVERIFY(sections->count() >= 8);
        // A maximum of 0 means that there is nothing to scroll sideways to, so no row is wider
        // than the view.
        QCOMPARE(sections->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < sections->count(); ++row) {
            // A row has to pass two checks: its rectangle ends inside the view, and it is at least
            // as wide as the text it shows.
            const QRect shown = sections->visualItemRect(sections->item(row));
            QVERIFY2(shown.right() < sections->viewport()->width(), qPrintable(sections->item(row)->text()));
            QVERIFY(shown.width() >= sections->fontMetrics().horizontalAdvance(sections->item(row)->text()));
        }
        auto *scale = child<QComboBox>(window, "cbScale");
        // Measures the first entry only, which must leave at least 16 pixels over.
        QVERIFY2(scale->width() >= scale->fontMetrics().horizontalAdvance(scale->itemText(0)) + 16,
                 qPrintable(scale->itemText(0)));
    }

    // Print in the main window: the active window first, every trace window listed; quick print
    // of the active window sends one page.
    void mainWindowCommands()
    {
        QTemporaryDir files;
        for (const char *name : {"a.sor", "b.sor"})
            QVERIFY(WrittenTraces::write(files.filePath(name), WrittenTraces::file(2000, name[0])));
        // The callback holds this by reference, and it is declared before main, so it outlives the
        // window that keeps the callback.
        const QString pdf = output.filePath("space.pdf");
        MainWindow main;
        main.onMenuChooseLanguage(LanguageSwitch::English);
        main.setPrintWindows(
            std::make_unique<ReportPrintWindows>([&pdf](PrintWidget &w) { directToPdf(w, pdf); }));
        // Passing true opens a file in a window of its own, which gives the two boxes checked
        // below. corpusReportToPdf() passes false to put a second trace into the same window.
        QVERIFY(main.openFile(true, files.filePath("a.sor")));
        QVERIFY(main.openFile(true, files.filePath("b.sor")));
        QVERIFY(main.command("Print")->isEnabled());
        QVERIFY(!main.command("Batch print")->isEnabled());

        main.onMenuPrint();
        PrintWidget *shown = nullptr;
        // onMenuPrint() hands back no window, so the new one is looked for among the application's
        // top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PrintWidget *>(w))
                shown = p;
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // The window deletes itself once closed, so the pointer must not be used after close().
        QVERIFY(shown->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(shown->traceBoxes().size(), 2);
        // b.sor was opened last, so its window is the active one and comes first; the other window
        // is listed but starts unticked.
        QCOMPARE(shown->traceBoxes().at(0)->text(), QString("b.sor")); // the active window
        QVERIFY(!shown->traceBoxes().at(1)->isChecked());
        shown->close();

        QTest::keyClick(&main, Qt::Key_Space);
        QCOMPARE(pdfPages(pdf), 1);
    }

    // The compact report's plots show no events: the option says what it covers, and rests
    // while the compact report is chosen.
    void eventsOptionSaysWhatItCovers()
    {
        PrintWidget window(nullptr, false);
        window.show();
        auto *events = child<QCheckBox>(window, "chbEvents");
        auto *compact = child<QCheckBox>(window, "chbCompactReport");
        // Climbs from the checkbox to the top and brings forward each tab page it passes. A page's
        // parent is the stack inside the QTabWidget, so the tab widget itself is two parents up.
        // At the outermost level that grandparent is null, and the cast then gives null too.
        for (QWidget *page = compact; page && page->parentWidget(); page = page->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page); // the Report tab
        }
        QVERIFY(compact->isVisible());
        QVERIFY(events->toolTip().contains(QStringLiteral("compact report")));
        QVERIFY(events->isEnabled());
        // Clicks near the left edge, on the box itself: the middle of a wide checkbox can lie
        // beyond its text, where a click does nothing.
        QTest::mouseClick(compact, Qt::LeftButton, Qt::NoModifier, QPoint(5, compact->height() / 2));
        QVERIFY(compact->isChecked());
        QVERIFY(!events->isEnabled());
        TraceWindowFixture::keepPicture(&window, QStringLiteral("print-window-compact.png"));
        QTest::mouseClick(compact, Qt::LeftButton, Qt::NoModifier, QPoint(5, compact->height() / 2));
        QVERIFY(events->isEnabled());
    }

    // Space prints the active window wherever the focus is inside it: in its event table, on a
    // button of the event panel, on the plot.
    void spacePrintsWhereverTheFocusIs_data()
    {
        // Holds the object name that the test looks up in the trace window.
        QTest::addColumn<QString>("focused");
        QTest::newRow("event table") << "eventTable";
        QTest::newRow("Add event button") << "bAddEvent";
        QTest::newRow("plot") << "graphP";
    }
    void spacePrintsWhereverTheFocusIs()
    {
        QFETCH(QString, focused);
        QTemporaryDir files;
        QVERIFY(WrittenTraces::write(files.filePath("a.sor"), WrittenTraces::file(2000, 'a')));
        // One file per row: the output folder is kept between rows, and a PDF left by an earlier
        // row would let the page count pass without a print.
        const QString pdf = output.filePath("space-" + focused + ".pdf");
        MainWindow main;
        main.onMenuChooseLanguage(LanguageSwitch::English);
        main.setPrintWindows(
            std::make_unique<ReportPrintWindows>([&pdf](PrintWidget &w) { directToPdf(w, pdf); }));
        main.show();
        QVERIFY(main.openFile(true, files.filePath("a.sor")));
        // Brings up the event table before the lookup, as the target widget must be visible for
        // the test to go on.
        main.command("Show event table")->menuAction()->trigger();
        ChildWindow *window = main.findChild<ChildWindow *>();
        QVERIFY(window);
        auto *target = window->findChild<QWidget *>(focused);
        QVERIFY(target && target->isVisible());
        // The key goes to the target widget itself, not to the main window. A button normally
        // takes Space as a click on itself, so the print must come first there.
        QTest::keyClick(target, Qt::Key_Space);
        QCOMPARE(pdfPages(pdf), 1);
    }

    // With no printer, quick print asks for a PDF file over the program's window, not at the
    // screen's corner where the never-shown print window stands.
    void quickPrintFileDialogOpensOverTheMainWindow()
    {
        QTemporaryDir files;
        QVERIFY(WrittenTraces::write(files.filePath("a.sor"), WrittenTraces::file(2000, 'a')));
        MainWindow main;
        main.onMenuChooseLanguage(LanguageSwitch::English);
        auto windows = std::make_unique<ReportPrintWindows>([](PrintWidget &w) {
            w.printer()->setOutputFormat(QPrinter::PdfFormat);
            w.printer()->setOutputFileName(QString());
        });
        // Done while the pointer is still held here; the next line moves the object into the main
        // window.
        windows->setAnchor(&main);
        main.setPrintWindows(std::move(windows));
        // Well away from the screen's corner, so that a dialog placed over the corner could not
        // match the main window's frame.
        main.setGeometry(150, 120, 500, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.openFile(true, files.filePath("a.sor")));
        QTest::keyClick(&main, Qt::Key_Space); // cancelled: nothing is written
        QCOMPARE(env->dialogs.count("save"), 1);
        QCOMPARE(env->dialogs.shown.last().over, main.frameGeometry());
    }

    // The report of a window with two corpus traces and a long comment, printed to a PDF file
    // in both languages; kept in OVIX_PICTURE_DIR for a look when that names a folder.
    void corpusReportToPdf_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("english") << int(LanguageSwitch::English);
        QTest::newRow("russian") << int(LanguageSwitch::Russian);
    }
    void corpusReportToPdf()
    {
        QFETCH(int, language);
        REQUIRE_CORPUS_FILE(first, "example1-noyes-ofl280.sor");
        REQUIRE_CORPUS_FILE(second, "example3-anritsu-accessmastermt9085.sor");
        MainWindow main;
        main.onMenuChooseLanguage(language);
        QVERIFY(main.openFile(true, first));
        QVERIFY(main.openFile(false, second));
        Sorfile *active = main.activeChildWindow()->activeTraceDocument();
        SorGenParams gen = active->genParams();
        gen.comment = QString::fromUtf8(language == LanguageSwitch::Russian
                                            ? "Муфта в колодце 12 перемонтирована после повреждения кабеля "
                                              "экскаватором; повторное измерение через неделю.\nСварки 3 и 4 "
                                              "выше нормы."
                                            : "Closure in manhole 12 rebuilt after the cable was cut by an "
                                              "excavator; measure again in a week.\nSplices 3 and 4 above "
                                              "the limit.");
        // genParams() was read into a local copy, so the longer comment takes effect only when it
        // is set back. This comes before the print window opens, so that its report contains the
        // comment.
        active->setGenParams(gen);

        main.onMenuPrint();
        PrintWidget *shown = nullptr;
        // A closed print window can stay in the list until its deferred deletion has run, so a
        // visible one is preferred.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PrintWidget *>(w))
                shown = p->isVisible() ? p : shown;
        QVERIFY(shown);
        auto *printers = child<QComboBox>(*shown, "cbPrinter");
        printers->setCurrentIndex(printers->count() - 1);
        QCOMPARE(printers->currentText(),
                 language == LanguageSwitch::Russian ? QString::fromUtf8("Файл PDF") : QString("PDF file"));
        // The row's tag gives the two languages different files in the shared folder,
        // report-english.pdf and report-russian.pdf.
        const QString pdf = output.filePath(QStringLiteral("report-%1.pdf").arg(QTest::currentDataTag()));
        env->dialogs.fileNames.enqueue(pdf);
        child<QPushButton>(*shown, "bPrint")->click();
        QVERIFY(shown->PageCount() >= 2);
        QCOMPARE(pdfPages(pdf), shown->PageCount());
        QCOMPARE(env->dialogs.count("message"), 0);
        const QString pictures = qEnvironmentVariable("OVIX_PICTURE_DIR");
        if (!pictures.isEmpty()) {
            // QFile::copy() refuses to overwrite, so the copy from an earlier run is removed
            // first.
            QFile::remove(QDir(pictures).filePath(QFileInfo(pdf).fileName()));
            QFile::copy(pdf, QDir(pictures).filePath(QFileInfo(pdf).fileName()));
        }
        shown->close();
        // Puts English back, since the other tests compare English texts.
        main.onMenuChooseLanguage(LanguageSwitch::English);
    }

private:
    // Held by pointer so that init() can make a new one and cleanup() destroy it around each test.
    std::unique_ptr<WindowTestEnvironment> env;
    // Made once with the test object and removed with its contents at the end. Nothing clears it
    // between tests, so file names must not clash.
    QTemporaryDir output;
};

// The class with Q_OBJECT is defined in this source file rather than a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestPrintWidget)
#include "tst_printwidget.moc"
