/*
 * Checks where secondary windows are placed and how two of them close. The placing is tested first
 * as plain rectangle arithmetic, then on real widgets with and without an anchor. The closing
 * tests drive a window by key or button and watch a QPointer, which turns null once the widget is
 * destroyed.
 */
#include <QtTest>

#include "app/About.h"
#include "app/ResourceBundle.h"
#include "platform/TopLevelWindow.h"
#include "printing/PrintWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Where the secondary windows open, and how they close.
class TestTopLevelWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the resources are registered
    // before any window is built.
    void initTestCase() { ResourceBundle::registerAll(); }

    void centredRect_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1366, 740);
        QTest::newRow("inside the anchor")
            << QSize(400, 200) << QRect(100, 50, 1000, 600) << screen << QRect(400, 250, 400, 200);
        // The anchor's centre is (1000 + 1365) / 2 = 1182, which would put the left edge at 1182 -
        // 399 = 783. A width of 800 would then pass the screen's right edge, so x becomes 1366 -
        // 800 = 566.
        QTest::newRow("anchor at the right edge: pulled in")
            << QSize(800, 600) << QRect(1000, 100, 366, 400) << screen << QRect(566, 0, 800, 600);
        QTest::newRow("anchor above the top: pulled down")
            << QSize(300, 300) << QRect(0, -400, 400, 400) << screen << QRect(50, 0, 300, 300);
        QTest::newRow("larger than the screen: top-left corner inside")
            << QSize(1600, 900) << QRect(0, 0, 1366, 740) << screen << QRect(0, 0, 1600, 900);
        QTest::newRow("second screen") << QSize(200, 100) << QRect(1500, 0, 800, 600)
                                       << QRect(1366, 0, 1920, 1080) << QRect(1800, 250, 200, 100);
        // An empty available rectangle means no pulling in. The centre of -500 and -401 is -450,
        // because integer division rounds towards zero, and -450 - 99 gives -549.
        QTest::newRow("no screen known")
            << QSize(200, 100) << QRect(-500, -500, 100, 100) << QRect() << QRect(-549, -499, 200, 100);
    }
    void centredRect()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, anchor);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(TopLevelWindow::centredRect(size, anchor, available), expected);
    }

    // Over the anchor window; a window whose contents grew since it was built opens large
    // enough for them.
    void centreOnTheAnchor()
    {
        QWidget anchor;
        anchor.setGeometry(40, 30, 700, 500); // inside the offscreen platform's screen
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *inner = new QWidget;
        auto *innerLayout = new QHBoxLayout(inner);
        auto *wide = new QWidget;
        innerLayout->addWidget(wide);
        layout->addWidget(inner);
        window.resize(300, 200);
        (void)window.minimumSizeHint(); // the layouts measure once ...
        wide->setMinimumWidth(420);     // ... before a text of another language widens a child
        TopLevelWindow::centreOn(&window, &anchor);
        // Only a lower bound, as layout margins may add to the child's 420. A size taken from the
        // layouts' earlier measurement could leave the window at 300.
        QVERIFY2(window.width() >= 420, qPrintable(QString::number(window.width())));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().center(), anchor.frameGeometry().center());
    }

    void withoutAnchorOnTheScreen()
    {
        QWidget window;
        window.resize(320, 240);
        TopLevelWindow::centreOn(&window, nullptr);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Centres are whole pixels, so odd and even sizes can differ by one after rounding.
        QVERIFY(qAbs(window.geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - available.center().y()) <= 1);
    }

    // Escape closes the About box and the print window; About also has a Close button.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("About") << "About";
        QTest::newRow("print window") << "PrintWidget";
    }
    void escapeCloses()
    {
        QFETCH(QString, window);
        TempSettingsHome home;
        ScriptedDialogs dialogs;
        QPointer<QWidget> shown;
        if (window == "About")
            shown = new About;
        else
            shown = new PrintWidget(nullptr, false);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, Qt::Key_Escape);
        // Closing only schedules the deletion, so the macro keeps processing events until the
        // pointer is null or its timeout passes.
        QTRY_VERIFY(!shown);
    }

    void aboutClosesWithItsButton()
    {
        QPointer<About> about = new About;
        about->show();
        auto *buttons = about->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QPushButton *close = buttons->button(QDialogButtonBox::Close);
        QVERIFY(close);
        QVERIFY(close->isVisible());
        close->click();
        // No event loop runs after the click, so the deferred deletion is delivered by hand. The
        // test sets no WA_DeleteOnClose here: About has to arrange its own deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!about);
    }
};

QTEST_MAIN(TestTopLevelWindow)
#include "tst_toplevelwindow.moc"
