#include <QtTest>

#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "platform/SaveQueue.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "support/TraceWindowFixture.h"
#include "windows/GraphicPanel.h"
#include "windows/ShorteningDialog.h"
#include "windows/TZKWindow.h"
#include "windows/TzkTraceItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>

namespace
{

constexpr int samples = 1280; ///< 0.625 px per sample on the fixture's 800 px plot
constexpr int rangeIndex = 9; ///< 4.6875 m per sample at coefficient 1: 6000 m in all

/// A decaying trace with a reflection, as an older-format file holds it.
TzkTraceData traceData(const ShorteningSegmentList &segments = {})
{
    TzkTraceData data;
    data.serialNumber = 4711;
    data.rvx = 100;
    data.shortening = 1.f;
    data.pulseIndex = 3;
    data.rangeIndex = rangeIndex;
    data.averages = 16;
    data.samples.resize(samples);
    for (int i = 0; i < samples; ++i) {
        const double level = 3000.0 * std::exp(-i / 500.0) - 1200.0 + (i >= 800 && i < 815 ? 2500.0 : 0.0);
        data.samples[i] = qint16(std::lround(level));
    }
    data.segments = segments.isEmpty() ? ShorteningSegmentList{{samples, 0, 1.f, " "}} : segments;
    return data;
}

/// A document read from the writer's bytes, as a file would give it.
Tzkfile *makeDocument(const ShorteningSegmentList &segments = {}, const QString &path = "/nonexistent/t.tzk")
{
    auto *doc = new Tzkfile(nullptr);
    if (!doc->read(TzkWriter::write(traceData(segments)), path)) {
        delete doc;
        return nullptr;
    }
    return doc;
}

/// The file image of a document built in code, through the document's own writer.
QByteArray fileImage(const ShorteningSegmentList &segments = {})
{
    std::unique_ptr<Tzkfile> doc(makeDocument(segments));
    return doc ? doc->toByteArray() : QByteArray();
}

GraphicPanel *plotOf(QWidget &window)
{
    return window.findChild<GraphicPanel *>(QStringLiteral("graphP"));
}

QTableWidget *tableOf(QWidget &window)
{
    return window.findChild<QTableWidget *>(QStringLiteral("ukorTable"));
}

QString labelText(QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

QStringList row(QTableWidget *table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return texts;
}

/// Edits a cell as the user would: the table reports the change, the rows are rebuilt after it.
void editCell(QTableWidget *table, int r, int c, const QString &text)
{
    table->item(r, c)->setText(text);
    QCoreApplication::processEvents();
}

std::unique_ptr<TZKWindow> openWindow(Tzkfile *doc, ProgramSettings *settings = nullptr)
{
    auto window = std::make_unique<TZKWindow>(settings);
    plotOf(*window)->setFixedSize(TraceWindowFixture::panelWidth, TraceWindowFixture::panelHeight);
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    window->setFile(doc);
    QCoreApplication::processEvents();
    return window;
}

QImage plotImage(TZKWindow &window)
{
    return window.plotView().plotImage().toImage();
}

/// Answers the next shortening dialog: types text and presses OK (or Cancel when text is null).
void answerDialog(ShorteningDialog *dialog, const QString &text)
{
    QVERIFY(dialog);
    if (text.isNull()) {
        dialog->findChild<QPushButton *>("bCancel")->click();
        return;
    }
    auto *edit = dialog->findChild<QLineEdit *>("tbUkor");
    edit->setFocus();
    edit->selectAll();
    edit->setText(text);
    dialog->findChild<QPushButton *>("bOk")->click();
}

} // namespace

// The older-format window: its document, segment table, shortening dialog, views, saving and
// closing, alone and through the main window.
class TestTzkWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        ResourceBundle::registerAll();
    }

    void init() { dialogs = std::make_unique<ScriptedDialogs>(); }
    void cleanup() { dialogs.reset(); }

    void showsTheDocument()
    {
        auto window = openWindow(makeDocument());
        QVERIFY(window->hasTrace());
        // Its one trace is not a .sor trace: no trace joins it, and no .sor command applies.
        QVERIFY(!window->canAddTrace());
        QVERIFY(window->traceList().isEmpty());
        const TraceWindowCapabilities offered = window->capabilities();
        QVERIFY(!offered.addsTraces && !offered.measures && !offered.hasEvents && !offered.filter);
        QCOMPARE(window->windowTitle(), QString("t.tzk"));
        QCOMPARE(window->printedDocuments(), QList<TraceDocument *>{window->document()});
        QCOMPARE(window->activeFilePath(), QString("/nonexistent/t.tzk"));
        // Cursor A on the plot's left edge, at the trace start; one segment: an empty table.
        QCOMPARE(window->plotView().markerPixel(MarkerCursorA), 30);
        QCOMPARE(labelText(*window, "cursorAText"), QString("0 m"));
        QCOMPARE(tableOf(*window)->rowCount(), 0);
        QVERIFY(tableOf(*window)->isVisibleTo(window.get()) || !window->actionStates().eventPanelVisible);
        QCOMPARE(window->tzkTraceItem()->pixelsPerPoint(), 800.0 / samples);
        QVERIFY(!window->isLogScale());
        TraceWindowFixture::keepPicture(window.get(), "tzkwindow.png");
    }

    // Cursors in sample units of the uniform scale; the read-outs and the distance A-B.
    void cursorsAndReadouts()
    {
        auto window = openWindow(makeDocument());
        TraceWindowFixture::press(*window, 430); // nearer to B (at 30 as well): B takes it
        TraceWindowFixture::release(*window, 430);
        QCOMPARE(window->plotView().markerPixel(MarkerCursorB), 430);
        // 400 px of 800 for 6000 m.
        QCOMPARE(labelText(*window, "cursorBText"), QString("3 km"));
        QCOMPARE(labelText(*window, "resultLabel"), QString("3 km"));
        TraceWindowFixture::press(*window, 100);
        TraceWindowFixture::drag(*window, 130);
        TraceWindowFixture::release(*window, 130);
        QCOMPARE(window->plotView().markerPixel(MarkerCursorA), 130);
        QCOMPARE(labelText(*window, "cursorAText"), QString("750 m"));
        QCOMPARE(labelText(*window, "resultLabel"), QString("2.25 km"));

        // Zoomed and scrolled, the span between the cursors reads the same.
        window->plotView().zoomX(true);
        QCOMPARE(window->plotView().zoomFactorX(), 2.0);
        const QString span = labelText(*window, "resultLabel");
        window->plotView().moveCursor(true, window->plotView().markerPixel(MarkerCursorA));
        window->plotView().moveCursor(false, window->plotView().markerPixel(MarkerCursorB));
        QCOMPARE(labelText(*window, "resultLabel"), span);
        auto *bar = window->findChild<QScrollBar *>("hScrollBar");
        bar->setValue(bar->maximum() / 3); // A leaves the view, B stays in it
        QCOMPARE(window->plotView().scrollX(), bar->maximum() / 3);
        QVERIFY(window->plotView().markerPixel(MarkerCursorA) < 30);
        window->plotView().moveCursor(false, window->plotView().markerPixel(MarkerCursorB));
        QCOMPARE(labelText(*window, "resultLabel"), span);
    }

    void hoverLineStaysWhenTheMouseLeaves()
    {
        auto window = openWindow(makeDocument());
        TraceWindowFixture::drag(*window, 300);
        const QImage before = plotOf(*window)->grab().toImage();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(plotOf(*window), &leave);
        QCOMPARE(plotOf(*window)->grab().toImage(), before);
        QCOMPARE(before.pixelColor(300, 100), QColor(Qt::red));
    }

    void logarithmicView()
    {
        auto window = openWindow(makeDocument());
        const QImage linear = plotImage(*window);
        QVERIFY(window->toggleLogScale());
        QVERIFY(plotImage(*window) != linear);
        QVERIFY(!window->toggleLogScale());
        QCOMPARE(plotImage(*window), linear);
        QCOMPARE(window->actionStates().filterOn, false);
    }

    // OK with a coefficient between 1 and 4 gives the span A-B that coefficient.
    void shorteningDialog_data()
    {
        QTest::addColumn<QString>("typed"); // null: Cancel
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("segments");
        QTest::newRow("accepted") << "2.0000" << 0 << 3;
        QTest::newRow("upper bound") << "4.0000" << 0 << 3;
        QTest::newRow("cancelled") << QString() << 0 << 1;
        QTest::newRow("too large") << "4.5000" << 1 << 1;
        QTest::newRow("below 1") << "0.5000" << 1 << 1;
        QTest::newRow("empty") << "" << 1 << 1;
    }

    void shorteningDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, messages);
        QFETCH(int, segments);
        auto window = openWindow(makeDocument());
        window->plotView().moveCursor(true, 230);  // sample 320
        window->plotView().moveCursor(false, 430); // sample 640
        window->showShorteningDialog();
        QPointer<ShorteningDialog> dialog = window->shorteningDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->isModal());
        answerDialog(dialog, typed);
        QCOMPARE(dialogs->count("message"), messages);
        if (messages) {
            QCOMPARE(dialogs->shown.last().title, QString("Invalid input"));
            QCOMPARE(dialogs->shown.last().text, QString("Shortening coefficient must be between 1 and 4"));
            QCOMPARE(dialogs->shown.last().icon, QMessageBox::Critical);
            QVERIFY(dialog->isVisible()); // the dialog stays open
            dialog->close();
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog); // closed dialogs are gone

        Tzkfile *doc = window->document();
        QCOMPARE(doc->segmentCount(), segments);
        QCOMPARE(tableOf(*window)->rowCount(), segments >= 2 ? segments : 0);
        QCOMPARE(doc->isModified(), segments > 1);
        if (segments == 3) {
            QCOMPARE(doc->segmentStart(1), 320);
            QCOMPARE(doc->segmentEnd(1), 640);
            QCOMPARE(double(doc->segmentCoefficient(1)), typed.toDouble());
            // The cursors stay on their samples; the read-outs follow the new distances.
            QCOMPARE(window->plotView().markerPixel(MarkerCursorA) <
                         window->plotView().markerPixel(MarkerCursorB),
                     true);
            QCOMPARE(labelText(*window, "cursorAText"),
                     doc->distanceText(window->plotView().markerPixel(MarkerCursorA), 800, 1.0, 0));
        }
    }

    void segmentTable()
    {
        auto window = openWindow(
            makeDocument({{400, 0, 1.f, " "}, {800, 400, 2.f, "aerial"}, {samples, 800, 1.f, " "}}));
        QTableWidget *table = tableOf(*window);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Shortening coefficient"));
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QString("Comment"));
        // 400 x 4.6875 m = 1875 m; then 400 x 2.34375 m.
        QCOMPARE(row(table, 0), QStringList({"1", "0", "1.875", " "}));
        QCOMPARE(row(table, 1), QStringList({"2", "1.875", "2.813", "aerial"}));
        QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(table->item(0, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(table->item(2, 2)->flags() & Qt::ItemIsEditable)); // the last end is the trace's

        // The first row selected stays selected (and highlighted) through an accepted edit.
        table->setCurrentCell(0, 0);
        QCOMPARE(window->selectedSegment(), 0);
        const QImage highlighted = plotImage(*window);
        QCOMPARE(highlighted.pixelColor(100, TraceWindowFixture::panelHeight - 5).value() < 200, true);
        editCell(table, 0, 0, "1.5");
        QCOMPARE(double(window->document()->segmentCoefficient(0)), 1.5);
        QCOMPARE(table->currentRow(), 0);
        QCOMPARE(window->selectedSegment(), 0);
        QCOMPARE(row(table, 0).at(2), QString("1.25"));
        window->plotView().moveCursor(true, 300);
        window->plotView().moveCursor(false, 600);
        window->toggleEventTable();
        TraceWindowFixture::drag(*window, 450);
        TraceWindowFixture::keepPicture(window.get(), "tzkwindow-segments.png");

        // Refused edits: the table shows the stored values again.
        for (const char *text : {"5", "0.9", "abc"}) {
            editCell(table, 1, 0, text);
            QCOMPARE(table->item(1, 0)->text(), QString("2"));
        }
        editCell(table, 0, 2, "x");
        QCOMPARE(table->item(0, 2)->text(), QString("1.25"));
        editCell(table, 1, 1, "0.1"); // the start column is never taken
        QCOMPARE(window->document()->segmentStart(1), 400);

        // An end beyond the next segment's end leaves the next segment 5 samples.
        editCell(table, 1, 2, "100");
        QCOMPARE(window->document()->segmentEnd(1), samples - 5);
        QCOMPARE(window->document()->segmentStart(2), samples - 5);
        QCOMPARE(row(table, 2).at(1), row(table, 1).at(2));

        // Typed into the cell's editor and committed: the rows are rebuilt after the commit.
        table->editItem(table->item(1, 0));
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "3");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(double(window->document()->segmentCoefficient(1)), 3.0);
        QCOMPARE(table->item(1, 0)->text(), QString("3"));

        editCell(table, 1, 3, "duct");
        QCOMPARE(window->document()->segmentName(1), QString("duct"));
        QVERIFY(window->document()->isModified());
    }

    void zoomAndScroll()
    {
        auto window = openWindow(makeDocument());
        QCOMPARE(window->plotView().zoomStates().outX, false);
        window->plotView().moveCursor(false, 430);
        window->plotView().zoomX(true);
        // Around the active cursor (B): it keeps its pixel.
        QCOMPARE(window->plotView().zoomFactorX(), 2.0);
        QCOMPARE(window->plotView().markerPixel(MarkerCursorB), 430);
        window->plotView().zoomY(true);
        QCOMPARE(window->plotView().zoomFactorY(), 2.0);
        const ZoomStates states = window->plotView().zoomStates();
        QVERIFY(states.outX && states.outY && states.cancel && states.inX);
        // The horizontal zoom stops at n / 10.
        for (int i = 0; i < 10; ++i)
            window->plotView().zoomX(true);
        QCOMPARE(window->plotView().zoomFactorX(), samples / 10.0);
        QVERIFY(!window->plotView().zoomStates().inX);

        // A scroll by key repaints the plot.
        const QImage before = plotImage(*window);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QCOMPARE(window->plotView().scrollX(), window->findChild<QScrollBar *>("hScrollBar")->value());
        QVERIFY(plotImage(*window) != before);

        window->plotView().cancelZoom(true);
        QCOMPARE(window->plotView().zoomFactorX(), 1.0);
        QCOMPARE(window->plotView().zoomFactorY(), 1.0);
        QVERIFY(!window->findChild<QScrollBar *>("hScrollBar")->isVisible());
    }

    void wheelZoomsAroundTheHoverLine()
    {
        auto window = openWindow(makeDocument());
        QSignalSpy icons(window.get(), &ChildWindow::SetAreaScaleIconsSignal);
        TraceWindowFixture::drag(*window, 430);
        const TzkTraceItem &item = *window->tzkTraceItem();
        const int level = item.levelOffsetAt(window->plotView(), MarkerHover);
        emit plotOf(*window)->MouseWheel(true);
        QCOMPARE(window->plotView().zoomFactorX(), 2.0);
        QCOMPARE(window->plotView().zoomFactorY(), 2.0);
        QCOMPARE(window->plotView().markerPixel(MarkerHover), 430);
        QVERIFY(std::abs(item.levelOffsetAt(window->plotView(), MarkerHover) - level) <= 1);
        QCOMPARE(icons.size(), 1);
        QCOMPARE(icons.first().at(1).toBool(), true); // zoom out X
    }

    void keysAtZoomOneMoveNoCursor()
    {
        auto window = openWindow(makeDocument());
        window->plotView().moveCursor(false, 300);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QCOMPARE(window->plotView().markerPixel(MarkerCursorB), 300);
    }

    void keysFromTheMainWindowScrollAndRepaint()
    {
        // The main window passes the keys it does not take itself to the active window.
        auto window = openWindow(makeDocument());
        window->plotView().zoomX(true);
        const QImage before = plotImage(*window);
        const int scroll = window->plotView().scrollX();
        window->handleKey(Qt::Key_Right, 0);
        QCOMPARE(window->plotView().scrollX(), scroll + 1);
        QVERIFY(plotImage(*window) != before);
    }

    void wSwapsTheActiveCursorWhateverTheDefaultMode()
    {
        // The five-point mode belongs to .sor windows: stored as the default it must not block W.
        ProgramSettings settings;
        settings.setDefaultCalcMode(CalcFivePoint);
        auto window = openWindow(makeDocument(), &settings);
        QCOMPARE(window->plotView().activeCursorNumber(), int(MarkerCursorB));
        QTest::keyClick(window.get(), Qt::Key_W);
        QCOMPARE(window->plotView().activeCursorNumber(), int(MarkerCursorA));
        window->plotView().moveCursor(true, 230);
        window->plotView().zoomX(true);
        QCOMPARE(window->plotView().markerPixel(MarkerCursorA), 230); // the zoom keeps A in place
    }

    void saveAs_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "trace"
                                      << "trace.tzk";
        QTest::newRow("capitals kept") << "TRACE.TZK"
                                       << "TRACE.TZK";
    }

    void saveAs()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QTemporaryDir dir;
        ProgramSettings settings;
        auto window = openWindow(makeDocument(), &settings);
        window->plotView().moveCursor(true, 230);
        window->plotView().moveCursor(false, 430);
        window->showShorteningDialog();
        answerDialog(window->shorteningDialog(), "3.0000");
        QSignalSpy recent(window.get(), &ChildWindow::AddRecentFileSignal);

        dialogs->fileNames << dir.filePath(answer);
        QVERIFY(window->saveActiveTraceAs());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        const QString path = dir.filePath(written);
        QCOMPARE(FileBytes::readAll(path), window->document()->toByteArray());
        QCOMPARE(window->activeFilePath(), path);
        QCOMPARE(window->windowTitle(), written);
        QCOMPARE(settings.lastDirectory(), dir.path());
        QCOMPARE(recent.size(), 1);
        QVERIFY(!window->document()->isModified());
        QCOMPARE(dialogs->shown.last().title, QString("Save file as"));

        // The file reads back with its segments.
        Tzkfile again(nullptr);
        QVERIFY(again.read(FileBytes::readAll(path), path));
        QCOMPARE(again.segmentCount(), 3);
        QCOMPARE(double(again.segmentCoefficient(1)), 3.0);
    }

    void savingFailuresAndCancel()
    {
        QTemporaryDir dir;
        auto window = openWindow(makeDocument());
        // Its own file is gone: Save asks for a name; cancelling writes nothing.
        QVERIFY(!window->saveActiveTrace());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("save"), 1);
        // A folder that does not exist: the failure is shown, the name stays.
        dialogs->fileNames << dir.filePath("missing/x.tzk");
        QVERIFY(!window->saveActiveTraceAs());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("message"), 1);
        QCOMPARE(dialogs->shown.last().icon, QMessageBox::Critical);
        QCOMPARE(window->activeFilePath(), QString("/nonexistent/t.tzk"));

        // Save over an existing file writes it whole, without a question.
        const QString path = dir.filePath("own.tzk");
        QVERIFY(FileBytes::put(path, "old"));
        dialogs->fileNames << path;
        QVERIFY(window->saveActiveTraceAs());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QVERIFY(FileBytes::put(path, "old again"));
        window->document()->setSegmentName("x", 0);
        QVERIFY(window->saveActiveTrace());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(FileBytes::readAll(path), window->document()->toByteArray());
        QCOMPARE(dialogs->count("save"), 3); // Save over its own file asks nothing
    }

    // Changed segments are not lost silently on close.
    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("no") << int(QMessageBox::No) << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    }

    void closeAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tzk");
        QVERIFY(FileBytes::put(path, fileImage()));
        auto window = openWindow(makeDocument({}, path));
        QSignalSpy closing(window.get(), &ChildWindow::CloseSignal);
        QVERIFY(window->close()); // unchanged: closes without a question
        QCOMPARE(dialogs->count("question"), 0);
        QCOMPARE(closing.size(), 1);

        window = openWindow(makeDocument({}, path));
        QSignalSpy closing2(window.get(), &ChildWindow::CloseSignal);
        window->plotView().moveCursor(false, 430);
        window->showShorteningDialog();
        answerDialog(window->shorteningDialog(), "2.0000");
        dialogs->buttons << QMessageBox::StandardButton(answer);
        QCOMPARE(window->close(), closed);
        QCOMPARE(dialogs->count("question"), 1);
        QCOMPARE(closing2.size(), closed ? 1 : 0);
        QCOMPARE(FileBytes::readAll(path) == window->document()->toByteArray(), written);
    }

    void infoBoxColour()
    {
        auto window = openWindow(makeDocument());
        QCOMPARE(window->tzkTraceItem()->colour(), QColor(Qt::blue));
        dialogs->colors << QColor(Qt::darkGreen);
        const QImage before = plotImage(*window);
        QMetaObject::invokeMethod(window.get(), "InfoBoxColorButtonClicked");
        QCOMPARE(window->tzkTraceItem()->colour(), QColor(Qt::darkGreen));
        QVERIFY(plotImage(*window) != before);
    }

    // Through the main window: opening, the commands and the action states.
    void openedThroughTheMainWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("line.tzk");
        QVERIFY(FileBytes::put(path, fileImage()));
        // A segment whose coefficient distances cannot be divided by: a broken file.
        QVERIFY(FileBytes::put(dir.filePath("broken.tzk"),
                               TzkWriter::write(traceData({{400, 0, 0.f, " "}, {samples, 400, 2.f, "x"}}))));
        QVERIFY(FileBytes::put(dir.filePath("a.sor"), "no trace"));

        MainWindow main;
        main.onMenuChooseLanguage(LanguageSwitch::English);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.openFile(true, path));
        auto *window = qobject_cast<TZKWindow *>(main.activeChildWindow());
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("line.tzk"));
        QCOMPARE(main.windowListActions().size(), 1);
        for (const char *name : {"Show cable map", "Logarithmical scale", "Shortening coefficient..."})
            QVERIFY2(main.command(name)->isVisible(), name);
        for (const char *name : {"Show event table", "Filter"})
            QVERIFY2(!main.command(name)->isVisible(), name);
        for (const char *name : {"Save", "Save as...", "Zoom in X", "Area zoom"})
            QVERIFY2(main.command(name)->isEnabled(), name);
        for (const char *name : {"Add trace", "Close trace", "Parameters", "Zoom out X", "Show grid"})
            QVERIFY2(!main.command(name)->isEnabled(), name);

        main.onMenuZoomInX();
        QCOMPARE(window->plotView().zoomFactorX(), 2.0);
        QVERIFY(main.command("Zoom out X")->isEnabled());
        main.onMenuCancelZoom();
        QCOMPARE(window->plotView().zoomFactorX(), 1.0);

        main.onMenuTZKLog();
        QVERIFY(window->isLogScale());
        QVERIFY(main.command("Logarithmical scale")->isChecked());
        main.onMenuShowCableMap();
        QVERIFY(main.command("Show cable map")->isChecked());
        QVERIFY(window->actionStates().eventPanelVisible);

        window->plotView().moveCursor(false, 430);
        main.onMenuShorteningCoefficient();
        answerDialog(window->shorteningDialog(), "2.0000");
        QCOMPARE(window->document()->segmentCount(), 2);
        main.onMenuSave();               // over its own file
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(FileBytes::readAll(path), window->document()->toByteArray());

        // Add trace of a .tzk file opens a window of its own.
        QVERIFY(main.openFile(false, path));
        QCOMPARE(main.traceWindows().size(), 2);
        // A broken file opens nothing; the reader has said so.
        QVERIFY(!main.openFile(true, dir.filePath("broken.tzk")));
        QCOMPARE(main.traceWindows().size(), 2);
        QCOMPARE(dialogs->count("message"), 1);

        // Next file from an older-format window goes by its own file: a.sor (broken) is next.
        main.onMenuNextFile(0);
        QCOMPARE(dialogs->count("message"), 2);

        // Closing the window through its information box: the main window drops it.
        auto *second = qobject_cast<TZKWindow *>(main.activeChildWindow());
        QVERIFY(second);
        QMetaObject::invokeMethod(second, "InfoBoxCloseButtonClicked");
        QTRY_COMPARE(main.traceWindows().size(), 1);
        QCOMPARE(main.windowListActions().size(), 1);
    }

private:
    TempSettingsHome home;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

QTEST_MAIN(TestTzkWindow)
#include "tst_tzkwindow.moc"
