/*
 * Drives the network instrument dock as a user would, with clicks on widgets found by object name,
 * and reads the outcome from signal spies and a short text of row states. The early slots use a
 * dock with nothing attached, so the test itself reports finds and losses. A later one joins the
 * dock to a device manager and simulated instruments on loopback, where replies arrive through the
 * event loop and must be waited for. The rest place the tool windows clear of the main window's
 * menus and, on request, save pictures.
 */
#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "instrument/NoDeviceLink.h"
#include "instrument/OvixDevice.h"
#include "sim/SimDiscoveryHub.h"
#include "sim/SimNetworkInstrument.h"
#include "support/FastInstrumentTimings.h"
#include "support/TempSettingsHome.h"
#include "support/TestTime.h"
#include "windows/CalibrationWindow.h"
#include "windows/DeviceList.h"
#include "windows/DeviceListItem.h"
#include "windows/WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <memory>

// The dock of network instruments: its rows and their states, the address bar, and the whole
// road through the device manager to simulated instruments on loopback.
namespace
{
// The longest wait for something that arrives through the event loop. The waits end as soon as
// their condition holds, so a generous limit costs time only when a test fails.
const int Bound = TestTime::deadlineMs(5000);

// Rows and address bar both call their button bConnect, so the search starts at the row to get the
// row's own.
QPushButton *toggle(DeviceListItem *row)
{
    return row->findChild<QPushButton *>(QStringLiteral("bConnect"));
}

/// Connected (checked), clickable: one letter each, "C" / "c" and "E" / "e", per row.
QString rowStates(const DeviceList &dock)
{
    // A capital needs both the row's own flag and its button to agree. A small letter means that
    // at least one of them is off, so it does not tell which.
    QStringList states;
    for (DeviceListItem *row : dock.items()) {
        QPushButton *button = toggle(row);
        states << QString(row->isConnected() && button->isChecked() ? "C" : "c") +
                      (row->isRowEnabled() && button->isEnabled() ? "E" : "e");
    }
    return states.join(QLatin1Char(' '));
}

// The id is what the row hands back in ConnectClicked, so tests give each row a different one. The
// value -1 marks an instrument reached by a typed address.
void addRow(DeviceList &dock, const QString &address, int id)
{
    dock.AddDeviceToList(address, id, QStringLiteral("1310/1550"), QStringLiteral("4021"),
                         QStringLiteral("Sim-OTDR"), QStringLiteral("Tx1"));
}

// Sets the texts directly, so the cursor and key handling of the masked fields are not exercised
// here. The click relies on findChild meeting the address bar's bConnect before that of a row.
void typeAddress(DeviceList &dock, const QString &ip, const QString &port)
{
    dock.findChild<QLineEdit *>(QStringLiteral("tbIP"))->setText(ip);
    dock.findChild<QLineEdit *>(QStringLiteral("tbPort"))->setText(port);
    QTest::mouseClick(dock.findChild<QPushButton *>(QStringLiteral("bConnect")), Qt::LeftButton);
}
} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CrossThreadTypes::registerAll();
        ResourceBundle::registerAll();
        // This holds for the whole process, so it also covers the main windows created further
        // down. The device manager test sets its own target on top of it.
        qputenv(UdpProtocol::DiscoveryTargetVariable, "127.0.0.1:9"); // nothing leaves the machine
    }

    void typedAddressLosesLeadingZeros_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        // A group of nothing but zeros keeps one of them, and zeros after another digit stay: 000
        // becomes 0 and 010 becomes 10.
        QTest::newRow("every kind of group") << "010.001.000.192"
                                             << "10.1.0.192";
        QTest::newRow("no zeros") << "192.168.2.10"
                                  << "192.168.2.10";
        QTest::newRow("padded") << "192.168.002.010"
                                << "192.168.2.10";
        QTest::newRow("two-character groups") << "01.00.10.0"
                                              << "1.0.10.0";
        // Untouched groups stay empty and are not turned into zeros, so an address nobody typed
        // can't pass for 0.0.0.0.
        QTest::newRow("nothing typed") << "..."
                                       << "...";
    }

    void typedAddressLosesLeadingZeros()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QCOMPARE(DeviceList::cleanAddress(typed), cleaned);
    }

    // A click anywhere in an empty field, then typing: the text goes in from the mask's start.
    // A click past what was typed puts the cursor after it. The fields show their whole mask.
    void typedAddressAndPortGoInFromTheStart_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("sentIp");
        QTest::addColumn<int>("sentPort");
        QTest::newRow("loopback") << "127.0.0.1"
                                  << "50006"
                                  << "127.0.0.1" << 50006;
        QTest::newRow("full groups") << "192.168.100.200"
                                     << "9"
                                     << "192.168.100.200" << 9;
        // Leading zeros don't make a number octal: 010 is sent as 10, not 8, and port 00080 as 80.
        QTest::newRow("padded") << "010.001.000.192"
                                << "00080"
                                << "10.1.0.192" << 80;
    }
    void typedAddressAndPortGoInFromTheStart()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, sentIp);
        QFETCH(int, sentPort);
        DeviceList dock;
        dock.show();
        QSignalSpy sent(&dock, &DeviceList::ConnectDevice);
        auto *ipField = dock.findChild<QLineEdit *>(QStringLiteral("tbIP"));
        auto *portField = dock.findChild<QLineEdit *>(QStringLiteral("tbPort"));
        for (QLineEdit *field : {ipField, portField}) {
            const QFontMetrics fm(field->font());
            // An input mask may carry its blank character after a semicolon. Only the part before
            // it takes up room in the field, so only that is measured.
            const QString filled = field->inputMask().section(QLatin1Char(';'), 0, 0);
            const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
            QVERIFY2(field->width() - 2 * frame - 4 >= fm.horizontalAdvance(filled),
                     qPrintable(field->objectName()));
        }
        // The middle of the IP field, then the port field's right end.
        QTest::mouseClick(ipField, Qt::LeftButton, Qt::NoModifier, ipField->rect().center());
        QTest::keyClicks(ipField, ip.left(5));
        QTest::mouseClick(ipField, Qt::LeftButton, Qt::NoModifier, QPoint(ipField->width() - 4, 5));
        QTest::keyClicks(ipField, ip.mid(5));
        QTest::mouseClick(portField, Qt::LeftButton, Qt::NoModifier, QPoint(portField->width() - 4, 5));
        QTest::keyClicks(portField, port);
        QTest::mouseClick(dock.findChild<QPushButton *>(QStringLiteral("bConnect")), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent[0][0].toString(), sentIp);
        // The spy holds the port as the signal's own type, ushort, so it is taken out as that type
        // before comparing.
        QCOMPARE(sent[0][1].value<ushort>(), ushort(sentPort));
    }

    void rowTogglesFollowTheConnection()
    {
        DeviceList dock;
        QSignalSpy connects(&dock, &DeviceList::ConnectClicked);
        QSignalSpy disconnects(&dock, &DeviceList::DisconnectClicked);
        addRow(dock, QStringLiteral("10.0.0.5:50006"), 0);
        addRow(dock, QStringLiteral("10.0.0.6:50006"), 1);
        QCOMPARE(rowStates(dock), QStringLiteral("cE cE"));

        QTest::mouseClick(toggle(dock.items()[1]), Qt::LeftButton);
        QCOMPARE(connects.count(), 1);
        QCOMPARE(connects[0][0].toInt(), 1);
        // The states change with the click itself, before any instrument has answered: the clicked
        // row counts as connected and the other is locked. No link is attached here, so nothing
        // else could have caused it.
        QCOMPARE(rowStates(dock), QStringLiteral("ce CE"));

        // A row found while connecting arrives disabled.
        addRow(dock, QStringLiteral("10.0.0.7:50006"), 2);
        QCOMPARE(rowStates(dock), QStringLiteral("ce CE ce"));

        // Clicking the connected row disconnects it; the others wait for the loss report.
        QTest::mouseClick(toggle(dock.items()[1]), Qt::LeftButton);
        QCOMPARE(disconnects.count(), 1);
        QCOMPARE(rowStates(dock), QStringLiteral("ce CE ce"));
        // Plays the part of the link's loss report. Until it comes, even the row whose disconnect
        // was clicked still reads CE, because the click only asks for the disconnection.
        dock.DeviceDisconnectedSlot();
        QCOMPARE(rowStates(dock), QStringLiteral("cE cE cE"));
        QVERIFY(!dock.isConnecting());
    }

    void refreshKeepsOnlyTheConnectedRow()
    {
        DeviceList dock;
        QSignalSpy refresh(&dock, &DeviceList::RefreshSignal);
        addRow(dock, QStringLiteral("10.0.0.5:50006"), 0);
        addRow(dock, QStringLiteral("10.0.0.6:50006"), 1);
        QTest::mouseClick(toggle(dock.items()[0]), Qt::LeftButton);
        // A guarded pointer, because the row is destroyed by the refresh. Pointers taken from
        // items() must not be used after one unless they belong to the connected row.
        QPointer<DeviceListItem> other = dock.items()[1];
        QTest::mouseClick(dock.findChild<QPushButton *>(QStringLiteral("bRefresh")), Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(dock.items().size(), 1);
        QCOMPARE(dock.items()[0]->address(), QStringLiteral("10.0.0.5:50006"));
        QVERIFY(other.isNull());
    }

    void addressBarClicksAListedRowOrAsksForTheAddress()
    {
        DeviceList dock;
        QSignalSpy connects(&dock, &DeviceList::ConnectClicked);
        QSignalSpy byAddress(&dock, &DeviceList::ConnectDevice);
        addRow(dock, QStringLiteral("192.168.2.10:50006"), 3);
        addRow(dock, QStringLiteral("192.168.2.11:50006"), 4);

        typeAddress(dock, QStringLiteral("192.168.002.010"), QStringLiteral("50006"));
        QCOMPARE(byAddress.count(), 0);
        QCOMPARE(connects.count(), 1);
        QCOMPARE(connects[0][0].toInt(), 3);
        QCOMPARE(rowStates(dock), QStringLiteral("CE ce"));
        // Without this report the first connection would still hold and its row would stay
        // connected, so the next address could not be tried from a free dock.
        dock.DeviceDisconnectedSlot();

        typeAddress(dock, QStringLiteral("010.000.000.001"), QStringLiteral("4000"));
        QCOMPARE(byAddress.count(), 1);
        QCOMPARE(byAddress[0][0].toString(), QStringLiteral("10.0.0.1"));
        QCOMPARE(byAddress[0][1].value<ushort>(), ushort(4000));
        // No row matches the address, so none becomes the connected one, yet all are locked while
        // the attempt runs. isConnecting is what tells this state from an idle dock.
        QCOMPARE(rowStates(dock), QStringLiteral("ce ce"));
        QVERIFY(dock.isConnecting());

        // The instrument reached by its typed address is announced with -1: its row is the
        // connected one and can disconnect it.
        QSignalSpy disconnects(&dock, &DeviceList::DisconnectClicked);
        addRow(dock, QStringLiteral("10.0.0.1:4000"), -1);
        QCOMPARE(rowStates(dock), QStringLiteral("ce ce CE"));
        QTest::mouseClick(toggle(dock.items()[2]), Qt::LeftButton);
        QCOMPARE(disconnects.count(), 1);
        dock.DeviceDisconnectedSlot();
        QCOMPARE(rowStates(dock), QStringLiteral("cE cE cE"));

        // Clicked again later, that row connects to its address (it has no place in the found list).
        QTest::mouseClick(toggle(dock.items()[2]), Qt::LeftButton);
        QCOMPARE(byAddress.count(), 2);
        QCOMPARE(byAddress[1][0].toString(), QStringLiteral("10.0.0.1"));
        QCOMPARE(byAddress[1][1].value<ushort>(), ushort(4000));
        // Still the single click from the start of the test: a row with id -1 has no id worth
        // sending, so it goes by ConnectDevice both times.
        QCOMPARE(connects.count(), 1);
        // Announced again, it keeps its one row.
        addRow(dock, QStringLiteral("10.0.0.1:4000"), -1);
        // Rows are matched by address, not by id, which is why the second announcement adds
        // nothing.
        QCOMPARE(rowStates(dock), QStringLiteral("ce ce CE"));
    }

    // The dock lets an empty port through as 0 and does not refuse it, so whoever receives
    // ConnectDevice has to expect that value.
    void emptyPortIsPassedAsZero()
    {
        DeviceList dock;
        QSignalSpy byAddress(&dock, &DeviceList::ConnectDevice);
        typeAddress(dock, QStringLiteral("10.0.0.1"), QString());
        QCOMPARE(byAddress.count(), 1);
        QCOMPARE(byAddress[0][1].value<ushort>(), ushort(0));
    }

    void instrumentTextsArePlainText()
    {
        DeviceList dock;
        const QString markup = QStringLiteral("<img src=\"x\"><b>Sim</b>");
        dock.AddDeviceToList(QStringLiteral("10.0.0.5:50006"), 0, QStringLiteral("<i>1310</i>"),
                             QStringLiteral("<u>4021</u>"), markup, QStringLiteral("<s>Tx1</s>"));
        DeviceListItem *row = dock.items()[0];
        // Names and texts are paired by position, in an order that differs from the arguments of
        // AddDeviceToList. A new label needs an entry in both lists at the same place.
        const QStringList names{"label", "lOTDRName", "lOTDRID", "lOpticalModule", "lWavelength"};
        const QStringList texts{"10.0.0.5:50006", markup, "<u>4021</u>", "<s>Tx1</s>", "<i>1310</i>"};
        for (int i = 0; i < names.size(); ++i) {
            auto *label = row->findChild<QLabel *>(names[i]);
            QVERIFY2(label, qPrintable(names[i]));
            // By default a QLabel guesses the format and would render these texts as rich text.
            // They come from the instrument, so they have to appear letter by letter.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), texts[i]);
        }
        // The information panel opens and closes.
        dock.show();
        QVERIFY(!row->isInfoShown());
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("bInfo")), Qt::LeftButton);
        QVERIFY(row->isInfoShown());
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("bInfo")), Qt::LeftButton);
        QVERIFY(!row->isInfoShown());
    }

    // Through the device manager to instruments on loopback: discovery fills the list, a row
    // connects and disconnects, and so does an instrument typed in by hand.
    void connectsAndDisconnectsThroughTheDeviceManager()
    {
        SimDiscoveryHub hub;
        SimNetworkInstrument first(SimNetworkInstrument::defaultConfig());
        auto config = SimNetworkInstrument::defaultConfig();
        config.description.serialNumber = 77;
        SimNetworkInstrument second(config);
        config.description.serialNumber = 88;
        // This one is never added to the hub, so discovery can't report it and only a typed
        // address leads to it. Its serial number differs so that it can't be taken for one of the
        // listed two.
        SimNetworkInstrument unlisted(config);
        hub.add(&first);
        hub.add(&second);
        OvixDeviceSetup setup;
        setup.udp = FastInstrumentTimings::ethernet();
        OvixDevice device(setup);
        // The target has to be set before the refresh click below, as that click starts the search
        // that must reach the hub.
        device.udpWorker()->setDiscoveryTarget(hub.address(), hub.port());
        QSignalSpy detected(&device, &DeviceLink::DeviceDetected);
        QSignalSpy lost(&device, &DeviceLink::DeviceDisconnected);
        // Declared after the device so that it is destroyed first, while the device it is
        // connected to still exists.
        DeviceList dock;
        dock.connectTo(&device);

        QTest::mouseClick(dock.findChild<QPushButton *>(QStringLiteral("bRefresh")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return dock.items().size() == 2; }, Bound));
        QCOMPARE(dock.items()[1]->address(), QStringLiteral("127.0.0.1:%1").arg(second.port()));
        QCOMPARE(dock.items()[1]->findChild<QLabel *>(QStringLiteral("lOTDRID"))->text(),
                 QStringLiteral("77"));

        QTest::mouseClick(toggle(dock.items()[1]), Qt::LeftButton);
        // A spy's wait only notices signals that arrive while it waits. If the detection came
        // during the click, wait runs out and returns false, and the count then settles the
        // matter.
        QVERIFY(detected.wait(Bound) || detected.count() == 1);
        QVERIFY(device.IsConnected());
        // The instrument has noted the port of this very worker as its controller, which proves
        // that the connection was made on both sides.
        QCOMPARE(second.controllerPort, device.udpWorker()->localPort());
        QCOMPARE(rowStates(dock), QStringLiteral("ce CE"));

        QTest::mouseClick(toggle(dock.items()[1]), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return lost.count() == 1; }, Bound));
        // The loss report alone could come from dropping the link locally. This count shows that
        // the instrument was really told.
        QCOMPARE(second.disconnectsReceived, 1);
        QCOMPARE(rowStates(dock), QStringLiteral("cE cE"));

        // By hand: the instrument that discovery did not list.
        typeAddress(dock, QStringLiteral("127.000.000.001"), QString::number(unlisted.port()));
        // The third row exists only once the device has announced the instrument, so both waits
        // are needed before the states are read.
        QVERIFY(QTest::qWaitFor([&] { return dock.items().size() == 3; }, Bound));
        QVERIFY(QTest::qWaitFor([&] { return device.IsConnected(); }, Bound));
        QCOMPARE(rowStates(dock), QStringLiteral("ce ce CE"));
        QCOMPARE(dock.items()[2]->address(), QStringLiteral("127.0.0.1:%1").arg(unlisted.port()));
        QTest::mouseClick(toggle(dock.items()[2]), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return lost.count() == 2; }, Bound));
        QCOMPARE(unlisted.disconnectsReceived, 1);
        QVERIFY(unlisted.controller.isNull());
        QCOMPARE(rowStates(dock), QStringLiteral("cE cE cE"));

        // Typed again: its row connects once more, and stays the only one.
        typeAddress(dock, QStringLiteral("127.0.0.1"), QString::number(unlisted.port()));
        QVERIFY(QTest::qWaitFor([&] { return device.IsConnected(); }, Bound));
        // The third detection of this test: the listed instrument, the typed one, and now the
        // typed one again. Waiting for it makes sure the repeated announcement has been sent
        // before the rows are counted.
        QVERIFY(QTest::qWaitFor([&] { return detected.count() == 3; }, Bound));
        // Gives a late announcement time to arrive, so that a second row for the same address
        // would show in the states below.
        QTest::qWait(50);
        QCOMPARE(rowStates(dock), QStringLiteral("ce ce CE"));
    }

    void mainWindowShowsTheDockOnConnectEthernet()
    {
        // Comes before the main window so that its settings are read and written in the temporary
        // place, and is destroyed after it.
        TempSettingsHome home;
        MainWindow window;
        auto *dock = window.findChild<DeviceList *>();
        QVERIFY(dock);
        // The main window is never shown here, so a docked child would not be visible in any case.
        // isHidden asks whether the dock itself is hidden, which is the point before the menu
        // command.
        QVERIFY(dock->isHidden());
        window.onMenuConnectEthernet();
        QVERIFY(dock->isVisible());
    }

    // The right side is tried first, then the left. With the main window at 500 and 1300 wide, the
    // right would end at 1800 + 300 = 2100, off the screen, so the tool window goes to 500 - 300 =
    // 200.
    void toolWindowsOpenBesideOrCentred_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("expected");
        // A window of 300 x 400 on a 1920 x 1080 screen; the main window's work area begins 60
        // pixels below its frame's top.
        QTest::newRow("room on the right") << QRect(100, 50, 1000, 700) << QPoint(1100, 50);
        QTest::newRow("room on the left only") << QRect(500, 50, 1300, 700) << QPoint(200, 50);
        // The top would be 900, but 900 + 400 passes the bottom at 1080, so the window is lifted
        // to 1080 - 400 = 680.
        QTest::newRow("kept on the screen's bottom") << QRect(100, 900, 600, 170) << QPoint(700, 680);
        // QRect's right and bottom edges are inclusive, so the middle of 100 to 1799 is 949 and
        // half the width less gives 799, not 800. Vertically, (100 + 899) / 2 - 200 gives 299.
        QTest::newRow("no room beside: centred") << QRect(100, 100, 1700, 800) << QPoint(799, 299);
        // Centring would give 159 - 200 = -41, above the screen, so the top is brought down to the
        // work area at 10 + 60 = 70.
        QTest::newRow("centred on a short window: below its menus")
            << QRect(100, 10, 1700, 300) << QPoint(799, 70);
        QTest::newRow("maximised") << QRect(0, 0, 1920, 1080) << QPoint(809, 339);
    }
    void toolWindowsOpenBesideOrCentred()
    {
        QFETCH(QRect, main);
        QFETCH(QPoint, expected);
        const QPoint at =
            WindowPlacement::besideOrCentred(QSize(300, 400), main, main.top() + 60, QRect(0, 0, 1920, 1080));
        QCOMPARE(at, expected);
        // Never over the menus: beside the main window, or below the top of its work area.
        const QRect placed(at, QSize(300, 400));
        const QRect menus(main.topLeft(), QSize(main.width(), 60));
        // Touching is allowed: in the first row the menus end at pixel 1099 and the tool window
        // starts at 1100, which does not count as an intersection.
        QVERIFY(!placed.intersects(menus));
    }

    void dockAndCalibrationWindowKeepClearOfTheMenus()
    {
        TempSettingsHome home;
        MainWindow window;
        window.resize(400, 300);
        window.move(0, 0);
        window.show();
        // Frame positions are only dependable once the window system has put the window on screen,
        // and everything below compares frames.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Mapped to screen coordinates, because the floating dock and the calibration window are
        // top-level and report their frames that way.
        const QRect menus(window.menuBar()->mapToGlobal(QPoint(0, 0)), window.menuBar()->size());
        window.onMenuConnectEthernet();
        auto *dock = window.findChild<DeviceList *>();
        QVERIFY(dock->isVisible() && dock->isFloating());
        QVERIFY2(!dock->frameGeometry().intersects(menus),
                 qPrintable(QStringLiteral("%1,%2").arg(dock->x()).arg(dock->y())));
        QVERIFY(dock->frameGeometry().left() >= window.frameGeometry().right() ||
                dock->frameGeometry().top() > menus.bottom());

        window.onMenuDeviceCalibration();
        CalibrationWindow *calibration = nullptr;
        // The menu command returns no pointer, so the window is picked by type from the top-level
        // widgets, keeping the first match.
        for (QWidget *w : QApplication::topLevelWidgets())
            calibration = calibration ? calibration : qobject_cast<CalibrationWindow *>(w);
        QVERIFY(calibration && calibration->isVisible());
        QVERIFY(!calibration->frameGeometry().intersects(menus));
        calibration->close();
        // Closing alone may leave the window alive. If it is set to delete itself on close, Qt has
        // only posted that deletion, and deleting it now withdraws the posted event.
        delete calibration;
    }

    // With OVIX_SCREENSHOT_DIR set, leaves pictures of the dock and of the calibration window's
    // states there, in English and Russian.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("OVIX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("OVIX_SCREENSHOT_DIR not set");
        TempSettingsHome home;
        MainWindow window;
        for (int language : {0, 1}) {
            window.onMenuChooseLanguage(language);
            const QString suffix = language ? "ru" : "en";
            // Created after the language is chosen, and anew for each language, so that its texts
            // are built in that language.
            DeviceList dock;
            addRow(dock, QStringLiteral("192.168.1.31:50006"), 0);
            dock.AddDeviceToList(QStringLiteral("192.168.1.32:50006"), 1, QStringLiteral("1310/1550/1625"),
                                 QStringLiteral("77"), QStringLiteral("<b>Field unit</b>"),
                                 QStringLiteral("Tx0+"));
            QTest::mouseClick(toggle(dock.items()[0]), Qt::LeftButton);
            dock.items()[1]->on_bInfo_clicked();
            dock.resize(330, 360);
            dock.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dock));
            QTest::qWait(50);
            QVERIFY(dock.grab().save(dir + "/devicelist-" + suffix + ".png"));

            // A link that never reaches a device: its answer to Calibrate is preset, which lets
            // the window be brought to success or failure at will.
            struct Link : NoDeviceLink {
                bool confirms = true;
                bool Calibrate() override { return confirms; }
            } link;
            const QStringList names{"progress", "success", "failure", "measuring"};
            for (int state = 0; state < 4; ++state) {
                // Set before the window exists, so that the answer is in place whenever the window
                // asks. Only state 2 is refused; state 3 differs through the second argument,
                // which reports a measurement under way.
                link.confirms = state != 2;
                CalibrationWindow w(&link, [state] { return state == 3; });
                // The window lives on the stack, so Qt must not delete it when it closes.
                w.setAttribute(Qt::WA_DeleteOnClose, false);
                w.show();
                // State 0 is the picture of the work in progress and is taken at once. The others
                // wait until the window has reached an outcome.
                if (state > 0)
                    QVERIFY(
                        QTest::qWaitFor([&] { return w.outcome() != CalibrationWindow::InProgress; }, Bound));
                QVERIFY(
                    w.grab().save(QStringLiteral("%1/calibration-%2-%3.png").arg(dir, names[state], suffix)));
            }
        }
        // Returns to the first language, so that the run does not end in the last one tried.
        window.onMenuChooseLanguage(0);
    }
};

// Widgets need a full QApplication, unlike tests of plain arithmetic.
QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
