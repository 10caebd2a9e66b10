#include <QtTest>

#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/Sorfile.h"
#include "platform/TopLevelWindow.h"
#include "printing/PreviewView.h"
#include "printing/PrintWidget.h"
#include "printing/ReportPrintWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "support/TraceWindowFixture.h"
#include "support/WrittenTraces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

namespace
{

using TracePtr = std::unique_ptr<Sorfile>;

TracePtr makeTrace(int eventCount = 2)
{
    TracePtr trace(TraceWindowFixture::makeTrace());
    KeyEventList events;
    for (int i = 0; i < eventCount; ++i)
        events << TraceWindowFixture::eventAt(*trace, 100 + i * 50);
    trace->setKeyEvents(eventCount, events, 0, 0, 0, 0, 0, 0);
    return trace;
}

/// Pages of a PDF file written by the printer.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Page objects; the page tree is "/Type /Pages".
    const QByteArray bytes = file.readAll();
    return bytes.count("/Type /Page") - bytes.count("/Type /Pages");
}

template <typename T> T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void editText(QWidget &window, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(window, name);
    edit->setText(text);
    emit edit->editingFinished();
}

void directToPdf(PrintWidget &window, const QString &path)
{
    window.printer()->setOutputFormat(QPrinter::PdfFormat);
    window.printer()->setOutputFileName(path);
}

} // namespace

class TestPrintWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    void init()
    {
        home = std::make_unique<TempSettingsHome>();
        dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY(output.isValid());
    }

    void cleanup()
    {
        dialogs.reset();
        home.reset();
    }

    // A window with several pages: Print saves the settings, offers no page range and sends
    // every page, one sheet each.
    void printSendsEveryPage()
    {
        PrintWidget window(nullptr, false);
        QCOMPARE(home->readSettingsFile("printsettings.cf").size(), 36); // written at opening
        const TracePtr a = makeTrace(), b = makeTrace();
        window.AddPrintItem({a.get(), b.get()}, PrintItem());
        window.BuildWindowList(false);
        QVERIFY(window.PageCount() >= 2);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("1/%1").arg(window.PageCount()));

        editText(window, "tbHeader", "Route 7 %P");
        const QString pdf = output.filePath("report.pdf");
        dialogs->pdfFiles.enqueue(pdf);
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(dialogs->count("print"), 1);
        QCOMPARE(dialogs->lastPrintOptions,
                 QAbstractPrintDialog::PrintDialogOptions(QAbstractPrintDialog::PrintSelection));
        QCOMPARE(pdfPages(pdf), window.PageCount());
        QVERIFY(home->readSettingsFile("printsettings.cf").contains("Route 7 %P"));
        QCOMPARE(dialogs->count("message"), 0);
    }

    void cancelledPrintKeepsSavedSettings()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        window.AddPrintItem({a.get()}, PrintItem());
        window.BuildWindowList(false);
        editText(window, "tbFooter", "sheet %P");
        child<QPushButton>(window, "bPrint")->click(); // no answer queued: cancelled
        QCOMPARE(dialogs->count("print"), 1);
        QVERIFY(home->readSettingsFile("printsettings.cf").contains("sheet %P"));
    }

    // No page: Print neither asks nor saves; the label reads 0/0.
    void noPagesNoPrint()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        window.AddPrintItem({a.get()}, PrintItem());
        window.BuildWindowList(false);
        child<QPushButton>(window, "bDeselectAll")->click();
        QCOMPARE(window.PageCount(), 0);
        QCOMPARE(window.CurrentPage(), -1);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("0/0"));
        editText(window, "tbHeader", "never saved");
        child<QPushButton>(window, "bPrint")->click();
        QCOMPARE(dialogs->count("print"), 0);
        QVERIFY(!home->readSettingsFile("printsettings.cf").contains("never saved"));
    }

    // Quick print: one page, printed without a dialog; the saved margins stay.
    void quickPrintOnePage()
    {
        const QString pdf = output.filePath("quick.pdf");
        const TracePtr a = makeTrace(), b = makeTrace();
        ReportPrintWindows windows([&pdf](PrintWidget &w) { directToPdf(w, pdf); });
        windows.quickPrint({a.get(), b.get()}, PrintItem());
        QCOMPARE(pdfPages(pdf), 1);
        QCOMPARE(dialogs->count("print"), 0);
        QCOMPARE(dialogs->count("message"), 0);
        QCOMPARE(home->readSettingsFile("printsettings.cf").right(4), QByteArray("\x0a\x0a\x0a\x0a"));
    }

    void failedPrintIsReported()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        window.AddPrintItem({a.get()}, PrintItem());
        window.BuildWindowList(false);
        directToPdf(window, output.filePath("missing-folder/report.pdf"));
        QVERIFY(!window.PrintAllPages());
        QCOMPARE(dialogs->count("message"), 1);
    }

    // Fewer pages after a change: the current page moves to the last one left.
    void currentPageFollowsFewerPages()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace(), b = makeTrace();
        window.AddPrintItem({a.get(), b.get()}, PrintItem());
        window.BuildWindowList(false);
        const int before = window.PageCount();
        QVERIFY(before >= 2);
        child<QPushButton>(window, "bLast")->click();
        QCOMPARE(window.CurrentPage(), before - 1);
        // The second trace's box off: its pages go.
        window.traceBoxes().at(1)->click();
        QVERIFY(window.PageCount() < before);
        QCOMPARE(window.CurrentPage(), window.PageCount() - 1);
        QCOMPARE(child<QLineEdit>(window, "tbPage")->text(), QString("%1/%1").arg(window.PageCount()));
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
        QVERIFY(boxes.at(0)->isChecked() && boxes.at(1)->isChecked() && !boxes.at(2)->isChecked());
        boxes.at(0)->click();
        QVERIFY(!boxes.at(0)->isChecked() && !boxes.at(1)->isChecked());
        boxes.at(0)->click();
        QVERIFY(boxes.at(0)->isChecked() && !boxes.at(1)->isChecked());
    }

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

        child<QPushButton>(window, "bBreak")->click(); // below the current row, which stays
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->item(1)->data(Qt::ToolTipRole).toString(), QString("2"));
        QVERIFY(!deleteBreak->isEnabled());
        list->setCurrentRow(1);
        QVERIFY(deleteBreak->isEnabled());
        deleteBreak->click();
        QCOMPARE(list->count(), rows);

        list->setCurrentRow(-1);
        child<QPushButton>(window, "bBreak")->click(); // no current row: at the top
        QCOMPARE(list->item(0)->data(Qt::ToolTipRole).toString(), QString("2"));

        list->setCurrentRow(list->count() - 1);
        const QString last = list->item(list->count() - 1)->text();
        child<QPushButton>(window, "bDown")->click();
        QCOMPARE(list->item(list->count() - 1)->text(), last);
    }

    void marginEdits()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        window.AddPrintItem({a.get()}, PrintItem());
        window.BuildWindowList(false);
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
        QVERIFY(window.PageOffset().x() < offset.x());
        QVERIFY(window.PageOffset().y() > offset.y());
    }

    void previewFitWidthAndDrag()
    {
        PrintWidget window(nullptr, false);
        const TracePtr a = makeTrace();
        window.AddPrintItem({a.get()}, PrintItem());
        window.BuildWindowList(false);
        PreviewView *preview = window.preview();
        preview->resize(800, 600);
        preview->setScale(PreviewView::FitWidth);
        QCOMPARE(preview->scale(), (800 - 35) / window.PaperSize().width());

        preview->setScale(2);
        QScrollBar *bar = preview->verticalScrollBar();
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
        QCOMPARE(bar->value(), 160);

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
        QTranslator translator;
        if (russian) {
            QVERIFY(translator.load(LanguageSwitch::programCatalogueName(),
                                    LanguageSwitch::programCatalogueFolder()));
            QCoreApplication::installTranslator(&translator);
        }
        PrintWidget window(nullptr, false);
        TopLevelWindow::centreOn(&window, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *sections = child<QListWidget>(window, "lwPrint");
        QVERIFY(sections->count() >= 8);
        QCOMPARE(sections->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < sections->count(); ++row) {
            const QRect shown = sections->visualItemRect(sections->item(row));
            QVERIFY2(shown.right() < sections->viewport()->width(), qPrintable(sections->item(row)->text()));
            QVERIFY(shown.width() >= sections->fontMetrics().horizontalAdvance(sections->item(row)->text()));
        }
        auto *scale = child<QComboBox>(window, "cbScale");
        QVERIFY2(scale->width() >= scale->fontMetrics().horizontalAdvance(scale->itemText(0)) + 16,
                 qPrintable(scale->itemText(0)));
        QCoreApplication::removeTranslator(&translator);
    }

    // Print in the main window: the active window first, every trace window listed; quick print
    // of the active window sends one page.
    void mainWindowCommands()
    {
        QTemporaryDir files;
        for (const char *name : {"a.sor", "b.sor"})
            QVERIFY(WrittenTraces::write(files.filePath(name), WrittenTraces::file(2000, name[0])));
        const QString pdf = output.filePath("space.pdf");
        MainWindow main;
        main.onMenuChooseLanguage(LanguageSwitch::English);
        main.setPrintWindows(
            std::make_unique<ReportPrintWindows>([&pdf](PrintWidget &w) { directToPdf(w, pdf); }));
        QVERIFY(main.openFile(true, files.filePath("a.sor")));
        QVERIFY(main.openFile(true, files.filePath("b.sor")));
        QVERIFY(main.command("Print")->isEnabled());
        QVERIFY(!main.command("Batch print")->isEnabled());

        main.onMenuPrint();
        PrintWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PrintWidget *>(w))
                shown = p;
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QVERIFY(shown->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(shown->traceBoxes().size(), 2);
        QCOMPARE(shown->traceBoxes().at(0)->text(), QString("b.sor")); // the active window
        QVERIFY(!shown->traceBoxes().at(1)->isChecked());
        shown->close();

        QTest::keyClick(&main, Qt::Key_Space);
        QCOMPARE(pdfPages(pdf), 1);
    }

private:
    std::unique_ptr<TempSettingsHome> home;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QTemporaryDir output;
};

QTEST_MAIN(TestPrintWidget)
#include "tst_printwidget.moc"
