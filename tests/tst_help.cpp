#include <QtTest>

#include "app/CommandAction.h"
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/myutils.h"
#include "sim/SimFibre.h"
#include "sim/SimMeasurement.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextDocument>

#include <memory>

namespace
{

QString guideFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
}

QStringList pageNames(const QString &language)
{
    return QDir(guideFolder() + QLatin1Char('/') + language)
        .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// What a reader sees of every page of one language, blanks squeezed.
QString guideText(const QString &language)
{
    QString text;
    for (const QString &name : pageNames(language)) {
        QTextDocument page;
        page.setHtml(readPage(guideFolder() + QLatin1Char('/') + language + QLatin1Char('/') + name));
        text += page.toPlainText() + QLatin1Char('\n');
    }
    return text.simplified();
}

// What a reader sees of one page, blanks squeezed.
QString pageText(const QString &language, const QString &name)
{
    QTextDocument page;
    page.setHtml(readPage(guideFolder() + QLatin1Char('/') + language + QLatin1Char('/') + name));
    return page.toPlainText().simplified();
}

// The command of a key in the table of keys.html, as the reader sees it.
QString keyCommand(const QString &language, const QString &key)
{
    const QRegularExpression row(
        QStringLiteral("<tr><td><kbd>%1</kbd></td><td>(.*?)</td></tr>").arg(QRegularExpression::escape(key)));
    QTextDocument cell;
    cell.setHtml(
        row.match(readPage(guideFolder() + QLatin1Char('/') + language + QStringLiteral("/keys.html")))
            .captured(1));
    return cell.toPlainText().simplified();
}

// Every text the menu bar and the tool bar offer as a command or a menu, as the user reads it.
QStringList commandTexts(const MainWindow &window)
{
    QStringList texts;
    for (const CommandAction *c : window.commands())
        texts << c->primary()->text();
    QList<QMenu *> menus;
    for (QAction *a : window.menuBar()->actions())
        if (a->menu())
            menus << a->menu();
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeFirst();
        texts << menu->title();
        for (QAction *a : menu->actions())
            if (a->menu())
                menus << a->menu();
    }
    for (QString &t : texts)
        t.remove(QLatin1Char('&'));
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

} // namespace

// Catches the URLs that the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// The user guide beside the program: Help > Show help opens it in the interface's language,
// and its pages agree with each other and with the program's menus.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        ResourceBundle::registerAll();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        catcher.urls.clear();
        dialogs = std::make_unique<ScriptedDialogs>();
        window = std::make_unique<MainWindow>();
        window->onMenuChooseLanguage(LanguageSwitch::English);
    }

    void cleanup()
    {
        window.reset();
        dialogs.reset();
    }

    void showHelpOpensTheIndexOfTheInterfaceLanguage()
    {
        window->onMenuShowHelp();
        window->onMenuChooseLanguage(LanguageSwitch::Russian);
        window->onMenuShowHelp();
        window->onMenuChooseLanguage(LanguageSwitch::English);
        window->onMenuShowHelp();

        QCOMPARE(dialogs->shown.size(), 0);
        QCOMPARE(catcher.urls.size(), 3);
        const QStringList expected{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("en")};
        for (int i = 0; i < 3; ++i) {
            const QUrl &url = catcher.urls.at(i);
            QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
            const QFileInfo page(url.toLocalFile());
            QVERIFY2(page.isFile(), qPrintable(page.filePath()));
            QCOMPARE(page.fileName(), QStringLiteral("index.html"));
            QCOMPARE(page.dir().dirName(), expected.at(i));
            QCOMPARE(page.canonicalFilePath(), QFileInfo(guideFolder() + QLatin1Char('/') + expected.at(i) +
                                                         QStringLiteral("/index.html"))
                                                   .canonicalFilePath());
        }
    }

    // Only this test reads the guide; the build copies the page back should the test die before.
    void aMissingGuideIsSaidAndNothingOpens()
    {
        const QString index = guideFolder() + QStringLiteral("/ru/index.html");
        const QString aside = index + QStringLiteral(".aside");
        QVERIFY(QFile::rename(index, aside));
        window->onMenuChooseLanguage(LanguageSwitch::Russian);
        window->onMenuShowHelp();
        const bool restored = QFile::rename(aside, index);
        QVERIFY(restored);
        QCOMPARE(catcher.urls.size(), 0);
        QCOMPARE(dialogs->count(QStringLiteral("message")), 1);
        QVERIFY(dialogs->shown.first().text.contains(index));
    }

    // Without a desktop program for web pages (the offscreen platform has none) the user is told
    // what is missing and gets the page's path to open by hand.
    void noBrowserIsSaidWithThePagesPath()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        window->onMenuChooseLanguage(LanguageSwitch::Russian);
        window->onMenuShowHelp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QCOMPARE(dialogs->count(QStringLiteral("message")), 1);
        const QString text = dialogs->shown.first().text;
        const QString index = QDir::toNativeSeparators(guideFolder() + QStringLiteral("/ru/index.html"));
        QVERIFY2(text.endsWith(QLatin1Char('\n') + index), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("could not open")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("браузер")), qPrintable(text)); // the interface's language
    }

    void bothLanguagesHaveTheSamePages()
    {
        const QStringList english = pageNames(QStringLiteral("en"));
        QVERIFY(english.contains(QStringLiteral("index.html")));
        QVERIFY(english.size() > 5);
        QCOMPARE(pageNames(QStringLiteral("ru")), english);
    }

    void linksAndPicturesResolveWithinTheGuide()
    {
        static const QRegularExpression reference(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                                  QRegularExpression::CaseInsensitiveOption);
        int checked = 0;
        for (const QString language : {"en", "ru"}) {
            const QString folder = guideFolder() + QLatin1Char('/') + language;
            for (const QString &name : pageNames(language)) {
                const QString html = readPage(folder + QLatin1Char('/') + name);
                const QString where = language + QLatin1Char('/') + name;
                QVERIFY2(!html.isEmpty(), qPrintable(where));
                QVERIFY2(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive), qPrintable(where));
                auto it = reference.globalMatch(html);
                while (it.hasNext()) {
                    const QString target = it.next().captured(1);
                    const QUrl url(target);
                    // Nothing is fetched from the network: every reference is a file of the guide.
                    QVERIFY2(url.isRelative(), qPrintable(where + ": " + target));
                    const QString path = url.path();
                    if (path.isEmpty())
                        continue; // a fragment of the same page
                    const QFileInfo file(folder + QLatin1Char('/') + path);
                    QVERIFY2(file.isFile(), qPrintable(where + ": " + target));
                    QVERIFY2(file.canonicalFilePath().startsWith(QDir(guideFolder()).canonicalPath()),
                             qPrintable(where + ": " + target));
                    QVERIFY2(file.size() > 0, qPrintable(where + ": " + target));
                    ++checked;
                }
            }
        }
        QVERIFY(checked > 20);
    }

    void everyCommandIsNamedInTheGuideOfItsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        QTest::newRow("English") << int(LanguageSwitch::English) << QStringLiteral("en");
        QTest::newRow("Russian") << int(LanguageSwitch::Russian) << QStringLiteral("ru");
    }

    void everyCommandIsNamedInTheGuideOfItsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, folder);
        window->onMenuChooseLanguage(LanguageSwitch::Language(language));
        const QStringList texts = commandTexts(*window);
        QVERIFY(texts.size() > 40);
        if (language == LanguageSwitch::Russian)
            QVERIFY2(texts.contains(QString::fromUtf8("Показать справку")),
                     "the Russian catalogue is loaded");
        const QString guide = guideText(folder);
        QStringList missing;
        for (const QString &t : texts)
            if (!guide.contains(t))
                missing << t;
        QVERIFY2(missing.isEmpty(), qPrintable("not in the guide: " + missing.join(QStringLiteral(" | "))));
    }

    // S saves the measurement window's trace by the autosave template and nothing else
    // (MainWindow::quickSaveOrPrint): the guide says so, and says nothing else of S.
    void quickSaveIsSaidAsTheKeyWorks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("measurementWindow");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("oldClaim");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("measurement window")
                                 << QStringLiteral("autosave template")
                                 << QStringLiteral("quick save of the active window");
        QTest::newRow("Russian") << QStringLiteral("ru") << QString::fromUtf8("окна измерения")
                                 << QString::fromUtf8("шаблону автосохранения")
                                 << QString::fromUtf8("быстрое сохранение активного окна");
    }

    void quickSaveIsSaidAsTheKeyWorks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, measurementWindow);
        QFETCH(QString, templateName);
        QFETCH(QString, oldClaim);
        const QString command = keyCommand(folder, QStringLiteral("S"));
        QVERIFY2(command.contains(measurementWindow), qPrintable(command));
        QVERIFY2(command.contains(templateName), qPrintable(command));
        const QString printing = pageText(folder, QStringLiteral("printing.html"));
        QVERIFY2(printing.contains(measurementWindow), qPrintable(printing));
        QVERIFY2(printing.contains(templateName), qPrintable(printing));
        QVERIFY(!guideText(folder).contains(oldClaim));
    }

    // The wavelength list offers one wavelength a measurement; only the two-wavelength module's
    // own choice measures both (the simulators offer one at a time).
    void wavelengthChoicesAreSaidAsTheInstrumentsOfferThem_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("oldClaim");
        QTest::newRow("English") << int(LanguageSwitch::English) << QStringLiteral("en")
                                 << QStringLiteral("An instrument with two wavelengths measures both");
        QTest::newRow("Russian") << int(LanguageSwitch::Russian) << QStringLiteral("ru")
                                 << QString::fromUtf8("Прибор с двумя длинами волн измеряет обе");
    }

    void wavelengthChoicesAreSaidAsTheInstrumentsOfferThem()
    {
        QFETCH(int, language);
        QFETCH(QString, folder);
        QFETCH(QString, oldClaim);
        window->onMenuChooseLanguage(LanguageSwitch::Language(language));
        const QString measuring = pageText(folder, QStringLiteral("measuring.html"));
        QVERIFY(!measuring.isEmpty());
        QVERIFY2(!measuring.contains(oldClaim), qPrintable(measuring));
        // The choice that measures both is named as the parameters window names it.
        const QStringList twoWavelengthModule = myutils::wavelengthChoices(1, 5, {});
        QCOMPARE(twoWavelengthModule.size(), 3);
        QVERIFY2(measuring.contains(twoWavelengthModule.last()), qPrintable(twoWavelengthModule.last()));
        // The network simulator's wavelengths, one of which a measurement takes.
        for (const char *nm : {"1310", "1550"})
            QVERIFY2(measuring.contains(QString::fromLatin1(nm)), nm);
    }

    // The measuring picture (tools/helpshots) shows what the network simulator measures: its
    // 18 km fibre on a 20 km range, not a trace of some other length.
    void measuringPictureIsTheSimulatorsFibre()
    {
        ProgramSettings settings;
        std::unique_ptr<Sorfile> trace(SimMeasurement::networkTrace(&settings, 2));
        const MeasuredBlock block = SimMeasurement::networkBlock(*trace, 12, 40);
        QVERIFY(trace->setMeasurementData(block.levels, block.points, block.smallest, block.largest,
                                          block.seconds, block.parameters));
        const double metresPerPoint = trace->pointToDistance(1.0);
        const double length = trace->pointToDistance(trace->pointCount());
        QVERIFY2(qAbs(length - 20000.0) < 2 * metresPerPoint, qPrintable(QString::number(length)));
        // The backscatter goes on to the fibre's end and the receiver's floor lies beyond it.
        const SimFibre fibre = SimFibre::standard();
        const auto levelAt = [&](double metres) {
            return int(trace->displayedPoints().at(int(metres / metresPerPoint)));
        };
        const double end = fibre.endMetres;
        QVERIFY2(qAbs(levelAt(end - 500.0) - fibre.trueLevel(end - 500.0)) < 500,
                 qPrintable(QString::number(levelAt(end - 500.0))));
        QVERIFY2(levelAt(end + 500.0) > fibre.trueLevel(end - 500.0) + 5000,
                 qPrintable(QString::number(levelAt(end + 500.0))));
        QCOMPARE(trace->wavelengthText(), QStringLiteral("1310 nm"));
    }

private:
    TempSettingsHome home;
    UrlCatcher catcher;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
