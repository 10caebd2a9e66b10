/*
 * Checks the main window without any trace file or device: menu and tool bar contents, the
 * enabled, checked and visible state of its commands, their icons, translation, and what it reads
 * and writes as settings. Most commands exist as a pair, a menu action and a tool bar action, so
 * the tests apply a state and then compare both halves through verifyTwinsAgree(). The test object
 * redirects the home and configuration folders to a temporary directory, then gives each test
 * function or data row a fresh English window. Settings on disk and the dialog recorder outlive
 * those windows, so the order of the tests matters: the two that write settings files by hand come
 * last.
 */
#include <QtTest>

#include "app/About.h"
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "platform/ProgramName.h"
#include "support/ActionStateFields.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// QTest::addColumn() and QFETCH carry the state through Qt's meta-type system. The declaration has
// to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(ActiveWindowState)

namespace
{

// QIcon has no equality operator, so icons are compared as 16x16 pixels. One fixed format keeps
// two pictures with the same content from differing in storage alone. An icon that yields no
// pixmap gives a null image, and two null images compare equal.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The two actions of a command must never disagree.
QString twinMismatch(const CommandAction &c)
{
    const QAction *m = c.menuAction();
    const QAction *t = c.toolAction();
    // A command with just one action has nothing to disagree with, so it counts as matching.
    // Callers read an empty string as agreement.
    if (!m || !t)
        return {};
    if (m->isEnabled() != t->isEnabled() || m->isChecked() != t->isChecked() ||
        m->isVisible() != t->isVisible() || m->isCheckable() != t->isCheckable() || m->text() != t->text() ||
        iconImage(m->icon()) != iconImage(t->icon()))
        return QString("%1: en %2/%3 ch %4/%5 vis %6/%7 text %8/%9 icon %10")
            .arg(c.sourceText())
            .arg(m->isEnabled())
            .arg(t->isEnabled())
            .arg(m->isChecked())
            .arg(t->isChecked())
            .arg(m->isVisible())
            .arg(t->isVisible())
            .arg(m->text(), t->text())
            .arg(iconImage(m->icon()) == iconImage(t->icon()));
    return {};
}

// A failed QVERIFY2 returns from this helper and not from the test that called it; the test is
// still recorded as failed.
void verifyTwinsAgree(const MainWindow &w)
{
    for (const CommandAction *c : w.commands())
        QVERIFY2(twinMismatch(*c).isEmpty(), qPrintable(twinMismatch(*c)));
}

// Menu items as "text" (submenus "text>"), separators "-".
QStringList itemTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->menu() ? ">" : ""));
    return texts;
}

// The index counts the menu bar entries from 0, File to 5, Help. Inserting a top-level menu shifts
// it for the callers.
QMenu *topMenu(const MainWindow &w, int index)
{
    return w.menuBar()->actions().at(index)->menu();
}

// Every menu below the menu bar, submenus included.
QList<QMenu *> allMenus(const MainWindow &w)
{
    // Walks breadth first: entries found inside a menu join the end of the queue, so the top-level
    // menus come before their submenus. screenshots() numbers its files in this order.
    QList<QMenu *> menus;
    QList<QAction *> pending = w.menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (a->menu()) {
            menus << a->menu();
            pending << a->menu()->actions();
        }
    }
    return menus;
}

// Stands in for a catalogue that translates every text of the main window.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // An empty result lets Qt go on to other translators and finally to the source text, so
        // texts outside the main window's context stay unmarked.
        if (qstrcmp(context, "MainWindow") != 0)
            return {};
        return QStringLiteral("[ru] ") + QString::fromUtf8(sourceText);
    }
    // The base class would report itself empty here, as no catalogue file is loaded, and Qt sends
    // no language change event when an empty translator is installed.
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row and initTestCase() once before them all.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Has to run before the first window or ProgramSettings exists, so that the tests work on
    // files in the temporary directory. The variables are changed for this process and stay so
    // until it ends.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qunsetenv("APPDATA");
        qunsetenv("USERPROFILE");
        ResourceBundle::registerAll();
    }

    // Tests run in English whatever the machine's locale says.
    void init()
    {
        // A new window for each row keeps checked marks, icons and hidden commands of one row from
        // leaking into the next.
        window = std::make_unique<MainWindow>();
        window->onMenuChooseLanguage(LanguageSwitch::English);
    }

    // Runs after a failed test as well. Tests may already have reset the window themselves, which
    // makes this a no-op. Destroying a window writes settings.cf, so what it held is there for the
    // next one.
    void cleanup() { window.reset(); }

    void menusAndToolBarInOrder()
    {
        const MainWindow &w = *window;
        QCOMPARE(itemTexts(w.menuBar()->actions()),
                 QStringList({"File>", "Control>", "View>", "Analysis>", "Windows>", "Help>"}));
        // The recent files submenu is at position 12, counting separators. Other tests reach it by
        // that number, so a change to this list has to be carried over to them.
        QCOMPARE(
            itemTexts(topMenu(w, 0)->actions()),
            QStringList({"Open", "Add trace", "Close trace", "Close window", "-", "Save", "Save as...", "-",
                         "Print", "Batch print", "Batch autoanalysis", "-", "Recent files>", "Exit"}));
        QCOMPARE(itemTexts(topMenu(w, 1)->actions()),
                 QStringList({"Connect", "Connect ethernet", "-", "Start measurement",
                              "Start automeasurement", "-", "Check active fiber", "Device Calibration",
                              "Check connection quality", "-", "Parameters"}));
        QCOMPARE(itemTexts(topMenu(w, 2)->actions()),
                 QStringList({"Zoom in X", "Zoom out X", "Zoom in Y", "Zoom out Y", "-", "Area zoom",
                              "Cancel zoom", "-", "Show side panel", "Show grid"}));
        QMenu *analysis = topMenu(w, 3);
        QCOMPARE(itemTexts(analysis->actions()),
                 QStringList({"Mode>", "-", "Autoanalysis", "Show event table", "Show cable map",
                              "Shortening coefficient...", "-", "Filter", "Logarithmical scale"}));
        // The order is also the numbering of the calculation modes, 0 for "Attenuation 2P" up to 5
        // for the last entry, as calcModeChecks() relies on.
        QCOMPARE(itemTexts(analysis->actions().at(0)->menu()->actions()),
                 QStringList({"Attenuation 2P", "Attenuation 5P", "Losses 2PA", "Losses LSA",
                              "Return losses (ORL)", "Reflection coefficient (REF)"}));
        QCOMPARE(itemTexts(topMenu(w, 4)->actions()), QStringList({"Cascade windows", "Tile windows", "-"}));
        QMenu *help = topMenu(w, 5);
        QCOMPARE(itemTexts(help->actions()), QStringList({"Show help", "Language>", "About"}));
        QCOMPARE(itemTexts(help->actions().at(1)->menu()->actions()),
                 QStringList({"English", QString::fromUtf8("Русский")}));

        // The tool bar is looked up by its object name, so renaming the object breaks the test
        // even when the bar looks the same.
        QCOMPARE(itemTexts(w.findChild<QToolBar *>("mainToolBar")->actions()),
                 QStringList({"Connect",
                              "Parameters",
                              "Start measurement",
                              "Start automeasurement",
                              "Check active fiber",
                              "-",
                              "Open",
                              "Add trace",
                              "Save",
                              "Previous file",
                              "Next file",
                              "-",
                              "Show event table",
                              "Show cable map",
                              "Filter",
                              "Logarithmical scale",
                              "-",
                              "Zoom in X",
                              "Zoom out X",
                              "Zoom in Y",
                              "Zoom out Y",
                              "-",
                              "Area zoom",
                              "Cancel zoom"}));

        // Keys are the window's own business: no action has a shortcut.
        for (const QAction *a : w.findChildren<QAction *>())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ovix Viewer J-Mark"));
    }

    void startsWithNoTraceWindow()
    {
        const MainWindow &w = *window;
        // The only commands usable without a trace window.
        const QStringList usable = {"Open",         "Batch print",      "Batch autoanalysis",
                                    "Exit",         "Connect ethernet", "Cascade windows",
                                    "Tile windows", "Show help",        "About"};
        for (const CommandAction *c : w.commands()) {
            const QString name = QString::fromLatin1(c->sourceText());
            // Compares both ways: a listed command must be enabled and an unlisted one disabled,
            // so a newly added command has to be sorted into one group or the other.
            QVERIFY2(c->isEnabled() == usable.contains(name), qPrintable(name));
        }
        const QStringList hidden = {"Device Calibration", "Show cable map", "Shortening coefficient...",
                                    "Logarithmical scale"};
        const QStringList checked = {"Show side panel", "Show grid", "Attenuation 2P"};
        for (const CommandAction *c : w.commands()) {
            const QString name = QString::fromLatin1(c->sourceText());
            // Visible must be the opposite of listed. QAction::isVisible() reports the action's
            // own flag, so it can be tested although the window is never shown here.
            QVERIFY2(c->isVisible() != hidden.contains(name), qPrintable(name));
            QVERIFY2(c->isChecked() == checked.contains(name), qPrintable(name));
        }
        QVERIFY(w.languageAction(LanguageSwitch::English)->isEnabled());
        QVERIFY(w.languageAction(LanguageSwitch::English)->isChecked());
        QVERIFY(!w.languageAction(LanguageSwitch::Russian)->isChecked());
        // Depends on running before settingsAtStartAndEnd(), which leaves two recent files in the
        // shared settings.
        QVERIFY(!topMenu(w, 0)->actions().at(12)->isEnabled()); // Recent files: none yet
        verifyTwinsAgree(w);
    }

    // Each state of the rules lands on the command it names, menu action and twin alike.
    void appliedStates_data()
    {
        QTest::addColumn<ActiveWindowState>("state");
        TraceWindowFlags flags;
        flags.fileTraceCount = 10;
        flags.zoom = {true, false, false, true, true, true};
        flags.areaZoomArmed = true;
        flags.sidePanelVisible = true;
        flags.calcMode = 4;
        flags.eventPanelVisible = true;
        flags.filterOn = true;
        QTest::newRow("none") << ActiveWindowState{};
        QTest::newRow("sor") << ActiveWindowState{ActiveWindowKind::Sor, flags};
        // Rows already added keep their own copy of the state, so this changes just the two rows
        // that follow: "sor, editing" and "older".
        flags.editing = true;
        QTest::newRow("sor, editing") << ActiveWindowState{ActiveWindowKind::Sor, flags};
        QTest::newRow("older") << ActiveWindowState{ActiveWindowKind::Older, flags};
    }

    void appliedStates()
    {
        QFETCH(ActiveWindowState, state);
        MainWindow &w = *window;
        // Start from the opposite of every state, so that each one must really be set.
        ActionStates inverse = ActionStates::forWindow(state);
        // The copy named inverse holds the expected values; the inversion happens in the setters
        // below. If the rules want a command enabled, it is disabled here first, and a rule that
        // applyActionStates() fails to pass on then shows up as the opposite value.
        for (auto &field : actionStatesByCommand(inverse)) {
            CommandAction *c = w.command(field.first);
            QVERIFY2(c, qPrintable(field.first));
            // A field without a value means the rules say nothing about that property for this
            // command, so it is neither prepared here nor checked later.
            if (field.second.enabled)
                c->setEnabled(!*field.second.enabled);
            if (field.second.checked)
                c->setChecked(!*field.second.checked);
            if (field.second.visible)
                c->setVisible(!*field.second.visible);
        }

        const ActionStates states = ActionStates::forWindow(state);
        w.applyActionStates(states);
        for (const auto &field : actionStatesByCommand(states)) {
            const CommandAction *c = w.command(field.first);
            // Reads each action directly instead of asking the command, so a value that reached
            // one twin but not the other is caught with the command's name.
            for (const QAction *a : c->actions()) {
                if (field.second.enabled)
                    QVERIFY2(a->isEnabled() == *field.second.enabled, qPrintable(field.first));
                if (field.second.checked)
                    QVERIFY2(a->isChecked() == *field.second.checked, qPrintable(field.first));
                if (field.second.visible)
                    QVERIFY2(a->isVisible() == *field.second.visible, qPrintable(field.first));
            }
        }
        verifyTwinsAgree(w);
    }

    void clickingOneTwinChecksTheOther()
    {
        MainWindow &w = *window;
        TraceWindowFlags flags;
        // Default flags give a command that is enabled and unchecked, the starting point both
        // clicks below count on.
        w.applyActionStates(ActionStates::forWindow({ActiveWindowKind::Sor, flags}));
        CommandAction *table = w.command("Show event table");
        QVERIFY(table->isEnabled() && !table->isChecked());
        // Each trigger() flips a checkable action. The first goes through the tool bar and is read
        // from the menu, the second goes the other way, so the link is proved in both directions
        // and for both values.
        table->toolAction()->trigger();
        QVERIFY(table->menuAction()->isChecked());
        table->menuAction()->trigger();
        QVERIFY(!table->toolAction()->isChecked());
    }

    void areaZoom()
    {
        MainWindow &w = *window;
        const QImage off = iconImage(QIcon(":/icons/menu_areazoom16"));
        const QImage on = iconImage(QIcon(":/icons/menu_areazoomchecked16"));
        // Without this the icon checks below could pass with the wrong picture. It also fails if
        // neither resource is found, since both images would then be null and equal.
        QVERIFY(off != on);
        CommandAction *area = w.command("Area zoom");
        QCOMPARE(iconImage(area->menuAction()->icon()), off);

        // The first six arguments match the expected enabled values listed below, in the same
        // order; the seventh, true, goes with the checked mark and the other icon.
        w.onAreaScale(true, false, false, true, true, false, true);
        QVERIFY(area->isChecked());
        QCOMPARE(iconImage(area->menuAction()->icon()), on);
        const QList<QPair<QString, bool>> enabled = {{"Zoom in X", true},  {"Zoom out X", false},
                                                     {"Zoom in Y", false}, {"Zoom out Y", true},
                                                     {"Area zoom", true},  {"Cancel zoom", false}};
        for (const auto &e : enabled)
            QVERIFY2(w.command(e.first)->isEnabled() == e.second, qPrintable(e.first));
        verifyTwinsAgree(w);

        w.SetActionsEnabled(); // no trace window: unchecked, plain icon again
        QVERIFY(!area->isChecked());
        QCOMPARE(iconImage(area->toolAction()->icon()), off);
        verifyTwinsAgree(w);
    }

    void calcModeChecks()
    {
        MainWindow &w = *window;
        const QStringList modes = {"Attenuation 2P", "Attenuation 5P",      "Losses 2PA",
                                   "Losses LSA",     "Return losses (ORL)", "Reflection coefficient (REF)"};
        // The mode is the position in the list. 3 and 5 each mark one entry; 6 lies just past the
        // end and -1 before the start, so no position matches and the mark left by 5 has to be
        // cleared. 0 then shows that marking works again.
        for (int mode : {3, 5, 6, -1, 0}) {
            w.SetCalcModeActionsChecked(mode);
            for (int i = 0; i < modes.size(); ++i)
                QVERIFY2(w.command(modes[i])->isChecked() == (i == mode), qPrintable(modes[i]));
        }
    }

    void deviceActions_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withChecks");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("calibration");
        // The two check commands follow types 1 and 2, calibration type 1 alone, and both need
        // withChecks as well: type 1 without it expects neither.
        QTest::newRow("type 1 prepared") << true << true << 1 << true << true;
        QTest::newRow("type 2 prepared") << true << true << 2 << true << false;
        QTest::newRow("type 3 prepared") << true << true << 3 << false << false;
        QTest::newRow("type 4 prepared") << true << true << 4 << false << false;
        QTest::newRow("window gone, connected") << true << false << 0 << false << false;
        QTest::newRow("type 1 without checks") << true << false << 1 << false << false;
        QTest::newRow("lost") << false << false << 0 << false << false;
    }

    void deviceActions()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, withChecks);
        QFETCH(int, type);
        QFETCH(bool, checks);
        QFETCH(bool, calibration);
        MainWindow &w = *window;
        // With these arguments everything is on, as the first row shows, so the second call has to
        // clear whatever its row expects to be off.
        w.enableDeviceActions(true, true, 1); // from the opposite state
        w.enableDeviceActions(enabled, withChecks, type);
        for (const char *name : {"Connect", "Start measurement", "Start automeasurement"})
            QVERIFY2(w.command(name)->isEnabled() == enabled, name);
        QCOMPARE(w.command("Check active fiber")->isEnabled(), checks);
        QCOMPARE(w.command("Check connection quality")->isEnabled(), checks);
        // Calibration is hidden rather than greyed out, hence visibility here and enabled state
        // above.
        QCOMPARE(w.command("Device Calibration")->isVisible(), calibration);
        verifyTwinsAgree(w);
    }

    void measureIcons()
    {
        MainWindow &w = *window;
        CommandAction *normal = w.command("Start measurement");
        CommandAction *automatic = w.command("Start automeasurement");
        const QImage stop = iconImage(QIcon(":/icons/menu_stopmeasurement16"));
        const QImage normalIcon = iconImage(QIcon(":/icons/menu_startmeasurement16"));
        const QImage automaticIcon = iconImage(QIcon(":/icons/menu_startautomeasurement16"));
        // A new window has both start commands disabled, and the checks below need them enabled
        // first.
        w.enableStartActions(true);

        // The first argument says whether a measurement runs, the second whether it is the
        // automatic one. The running command is checked, shows the stop icon and stays enabled so
        // that it can be pressed again; the other is disabled and keeps its own icon.
        w.setMeasureIcons(true, false);
        QVERIFY(normal->isChecked() && normal->isEnabled() && !automatic->isEnabled());
        QCOMPARE(iconImage(normal->toolAction()->icon()), stop);
        QCOMPARE(iconImage(automatic->menuAction()->icon()), automaticIcon);
        verifyTwinsAgree(w);

        w.enableStartActions(false); // stop requested: nothing can be pressed until the end
        QVERIFY(!normal->isEnabled() && !automatic->isEnabled());

        // The end of a measurement enables both commands again, even though
        // enableStartActions(false) had just disabled them.
        w.setMeasureIcons(false, false);
        QVERIFY(!normal->isChecked() && normal->isEnabled() && !automatic->isChecked() &&
                automatic->isEnabled());
        QCOMPARE(iconImage(normal->menuAction()->icon()), normalIcon);

        w.setMeasureIcons(true, true);
        QVERIFY(automatic->isChecked() && automatic->isEnabled() && !normal->isEnabled());
        QCOMPARE(iconImage(automatic->toolAction()->icon()), stop);
        QCOMPARE(iconImage(normal->menuAction()->icon()), normalIcon);
        verifyTwinsAgree(w);

        w.setMeasureIcons(false, false);
        QCOMPARE(iconImage(automatic->toolAction()->icon()), automaticIcon);
        verifyTwinsAgree(w);
    }

    // Every text goes through the main window's translation context, and back.
    void retranslatesEveryText()
    {
        MainWindow &w = *window;
        // A check that fails halfway returns early, but no marking stays behind: the destructor of
        // QTranslator removes it from the application.
        MarkingTranslator marking;
        QCoreApplication::installTranslator(&marking);
        w.retranslate();
        for (const CommandAction *c : w.commands())
            for (const QAction *a : c->actions())
                QCOMPARE(a->text(), "[ru] " + QString::fromLatin1(c->sourceText()));
        for (const QMenu *menu : allMenus(w))
            QVERIFY2(menu->title().startsWith("[ru] "), qPrintable(menu->title()));
        QCOMPARE(w.windowTitle(), QStringLiteral("[ru] Ovix Viewer J-Mark"));
        // Language names stay in their own language, so a user can find theirs whatever is
        // currently chosen.
        QCOMPARE(w.languageAction(LanguageSwitch::Russian)->text(), QString::fromUtf8("Русский"));
        verifyTwinsAgree(w);

        QCoreApplication::removeTranslator(&marking);
        w.retranslate();
        for (const CommandAction *c : w.commands())
            for (const QAction *a : c->actions())
                QCOMPARE(a->text(), QString::fromLatin1(c->sourceText()));
        for (const QMenu *menu : allMenus(w))
            QVERIFY2(!menu->title().startsWith("[ru] "), qPrintable(menu->title()));
    }

    // The real catalogues: the program's beside the executable, Qt's own from Qt's folder.
    void switchesToRussianAndBack()
    {
        MainWindow &w = *window;
        // This copy is never installed. It serves as an independent source for the expected texts
        // while the window uses its own.
        QTranslator catalogue;
        const bool haveCatalogue =
            catalogue.load(LanguageSwitch::programCatalogueName(), LanguageSwitch::programCatalogueFolder());
        QVERIFY2(haveCatalogue, "the build puts the program's catalogue beside the tests");
        // Texts as they were before the switch, keyed by source text, for comparison after the
        // return to English.
        QHash<QString, QString> english;
        for (const CommandAction *c : w.commands())
            english.insert(c->sourceText(), c->primary()->text());

        w.onMenuChooseLanguage(LanguageSwitch::Russian);
        QCOMPARE(w.language(), LanguageSwitch::Russian);
        QVERIFY(w.languageAction(LanguageSwitch::Russian)->isChecked());
        QVERIFY(!w.languageAction(LanguageSwitch::English)->isChecked());
        int translated = 0;
        QStringList untranslated;
        for (const CommandAction *c : w.commands()) {
            const QString russian = catalogue.translate("MainWindow", c->sourceText());
            // A text missing from the catalogue is expected to appear untranslated. It is
            // collected so that the check after the loop can name each gap at once.
            const QString expected = russian.isEmpty() ? QString::fromLatin1(c->sourceText()) : russian;
            for (const QAction *a : c->actions())
                QCOMPARE(a->text(), expected);
            if (russian.isEmpty())
                untranslated << c->sourceText();
            else
                ++translated;
        }
        // Once the catalogue speaks for the main window, it must speak for every action.
        if (translated > 0)
            QVERIFY2(untranslated.isEmpty(), qPrintable("untranslated: " + untranslated.join(", ")));
        else
            qWarning("the Russian catalogue holds no main-window texts yet");
        QTranslator qtCatalogue;
        // Qt's own catalogue may not be installed on the machine; the comparison is then left out
        // rather than failed.
        if (qtCatalogue.load(LanguageSwitch::qtCatalogueName(), LanguageSwitch::qtCatalogueFolder()))
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                     qtCatalogue.translate("QPlatformTheme", "Cancel"));
        verifyTwinsAgree(w);

        w.onMenuChooseLanguage(LanguageSwitch::English);
        QCOMPARE(w.language(), LanguageSwitch::English);
        QVERIFY(w.languageAction(LanguageSwitch::English)->isChecked());
        QVERIFY(!w.languageAction(LanguageSwitch::Russian)->isChecked());
        for (const CommandAction *c : w.commands())
            for (const QAction *a : c->actions())
                QCOMPARE(a->text(), english.value(c->sourceText()));
        // The untranslated word shows that Qt's catalogue was taken out again along with the
        // program's.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ovix Viewer J-Mark"));

        // Choosing Russian twice and an unknown language change nothing beyond the choice.
        w.onMenuChooseLanguage(LanguageSwitch::Russian);
        w.onMenuChooseLanguage(LanguageSwitch::Russian);
        // 7 is not a language the switch knows, so Russian must remain chosen.
        w.onMenuChooseLanguage(7);
        QCOMPARE(w.language(), LanguageSwitch::Russian);
        w.onMenuChooseLanguage(LanguageSwitch::English);
        // A translator left over from choosing Russian twice would still answer here with its text
        // for "Open".
        QCOMPARE(QCoreApplication::translate("MainWindow", "Open"), QStringLiteral("Open"));
    }

    void russianWhenTheLocaleSaysSo_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("russian");
        // The language part decides, not the country: ru_RU and ru_UA both count. The match is
        // case-sensitive, so "RU" does not.
        QTest::newRow("ru_RU") << "ru_RU" << true;
        QTest::newRow("ru_UA") << "ru_UA" << true;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("upper case") << "RU" << false;
    }

    void russianWhenTheLocaleSaysSo()
    {
        QFETCH(QString, locale);
        QFETCH(bool, russian);
        QCOMPARE(LanguageSwitch::prefersRussian(locale), russian);
    }

    // The product has one name, written the same way in the main window's title and the About
    // box in both languages (message boxes take it from the same place).
    void oneProductName()
    {
        for (const int language : {LanguageSwitch::Russian, LanguageSwitch::English}) {
            window->onMenuChooseLanguage(language);
            QCOMPARE(window->windowTitle(), ProgramName::text());
            // Built after the switch, once for each language, so the box takes its texts under the
            // language just chosen.
            About about;
            QCOMPARE(about.findChild<QLabel *>("label")->text(), ProgramName::text());
        }
    }

    // With OVIX_SCREENSHOT_DIR set, leaves pictures of the window and its menus there.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("OVIX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("OVIX_SCREENSHOT_DIR not set");
        for (int language : {0, 1}) {
            MainWindow &w = *window;
            w.onMenuChooseLanguage(language);
            w.resize(900, 500);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QString suffix = language ? "ru" : "en";
            // save() returns false when the folder does not exist, so the variable has to name an
            // existing one.
            QVERIFY(w.grab().save(dir + "/window-" + suffix + ".png"));
            int i = 0;
            for (QMenu *menu : allMenus(w)) {
                // An empty menu has nothing to picture. It is skipped before the counter moves, so
                // the numbers have no gaps; they restart at 0 for each language, as in
                // menu-en-0.png and menu-ru-0.png.
                if (menu->isEmpty())
                    continue;
                // The menu was never popped up, so it has to be given its proper size before it is
                // grabbed.
                menu->adjustSize();
                QVERIFY(menu->grab().save(QString("%1/menu-%2-%3.png").arg(dir, suffix).arg(i++)));
            }
        }
    }

    // The settings files are read at start (recent files into their submenu) and settings.cf
    // is written when the window goes.
    void settingsAtStartAndEnd()
    {
        // Has to go before the settings are prepared. Otherwise the assignment below would build
        // the new window first and then destroy the old one, which writes its own settings over
        // the prepared file.
        window.reset();
        const QString first = home.filePath("a.sor");
        // The ampersand is deliberate: menus treat a single one as a mnemonic mark, so the entry
        // shows it doubled, and the comparison below folds "&&" back into "&".
        const QString second = home.filePath("b & c.sor");
        {
            ProgramSettings settings;
            settings.appendRecentFile(first);
            settings.appendRecentFile(second);
            QVERIFY(settings.save().ok);
        }
        window = std::make_unique<MainWindow>();
        QMenu *recent = topMenu(*window, 0)->actions().at(12)->menu();
        QVERIFY(recent->isEnabled());
        QCOMPARE(recent->actions().size(), 2);
        QCOMPARE(recent->actions().at(1)->text().replace("&&", "&"), second);

        const QString settingsFile = ProgramSettings().settingsFilePath();
        // With the file gone, finding it again after reset() proves that the closing window wrote
        // it, recent files included.
        QVERIFY(QFile::remove(settingsFile));
        window.reset();
        QVERIFY(QFileInfo::exists(settingsFile));
        QCOMPARE(ProgramSettings().recentFiles(), QStringList({first, second}));
        QCOMPARE(dialogs.count("message"), 0);
    }

    // Two damaged settings files: one warning box once the window is up, naming both files.
    void damagedSettingsGiveOneWarning()
    {
        // The window writes settings.cf when it goes, so it must be gone before the damaged file
        // is put in place.
        window.reset();
        const QString settingsFile = ProgramSettings().settingsFilePath();
        const QString operatorsFile = ProgramSettings().operatorsFilePath();
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(settingsFile, QByteArray(100, '\0')));
        QVERIFY(write(operatorsFile, "garbage"));
        // The recorder is shared by the whole run, so the test counts from the present number
        // instead of from zero.
        const int before = dialogs.count("message");
        window = std::make_unique<MainWindow>();
        // Keeps the event loop running until the box arrives, since it may appear after the
        // constructor has returned.
        QTRY_COMPARE(dialogs.count("message"), before + 1);
        const ScriptedDialogs::Shown &box = dialogs.shown.last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.text.split("\n\n").size(), 2); // one paragraph a file
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(settingsFile) + " is damaged"),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(operatorsFile) + ".bad"), qPrintable(box.text));
        // Gives a second, unwanted box time to show up before the count is compared again.
        QTest::qWait(50);
        QCOMPARE(dialogs.count("message"), before + 1);
        // remove() fails for a missing file, so this also requires an operators file at its
        // original path, not just the ".bad" name in the message.
        QVERIFY(QFile::remove(operatorsFile));
    }

private:
    // Members are destroyed in reverse order, so a window still alive goes first and can write its
    // settings before the directory is deleted.
    QTemporaryDir home;
    ScriptedDialogs dialogs;
    // Null between cleanup() and the next init(), and while a test prepares settings files.
    std::unique_ptr<MainWindow> window;
};

// Starts the application object and runs the slots. The class with Q_OBJECT is defined in a source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
