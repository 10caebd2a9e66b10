#include <QtTest>

#include "app/KeyCommands.h"
#include "app/MessageGrammar.h"
#include "app/NeighbourFile.h"

using Plan = MessageGrammar::Plan;
using Action = MessageGrammar::Plan::Action;
using Command = KeyCommands::Command;
Q_DECLARE_METATYPE(Plan)
Q_DECLARE_METATYPE(KeyCommands::Command)

namespace
{

// Arguments as main joins them: each followed by one double quote.
QString message(const QStringList &arguments)
{
    QString text;
    for (const QString &a : arguments)
        text += a + QLatin1Char('"');
    return text;
}

Plan openFiles(const QStringList &files)
{
    Plan p;
    p.action = Action::OpenFiles;
    p.files = files;
    return p;
}

Plan convert(const QString &directory, const QString &output, bool withHeader)
{
    Plan p;
    p.action = Action::ConvertDirectory;
    p.directory = directory;
    p.outputDirectory = output;
    p.withHeader = withHeader;
    return p;
}

Plan exportAfter(const QStringList &files, const QString &output, bool withHeader)
{
    Plan p = openFiles(files);
    p.exportAndClose = true;
    p.outputDirectory = output;
    p.withHeader = withHeader;
    return p;
}

QString describe(const Plan &p)
{
    return QStringLiteral("action %1 dir '%2' out '%3' header %4 export %5 files [%6]")
        .arg(int(p.action))
        .arg(p.directory, p.outputDirectory)
        .arg(p.withHeader)
        .arg(p.exportAndClose)
        .arg(p.files.join(QStringLiteral("|")));
}

} // namespace

// The command-line grammar, the key table and the neighbour rule: pure tables.
class TestMessageGrammar : public QObject
{
    Q_OBJECT

private slots:
    void plans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Plan>("expected");
        // Existing directories in this table: "/data", "/data/-oxsd", "" (the current one).

        QTest::newRow("no arguments") << QString() << Plan();
        QTest::newRow("text without quotes") << QStringLiteral("a.sor") << Plan();
        QTest::newRow("files in order")
            << message({"b.sor", "a.tzk", "c.txt"}) << openFiles({"b.sor", "a.tzk", "c.txt"});
        QTest::newRow("empty argument is a path") << message({""}) << openFiles({""});
        QTest::newRow("text after the last quote is not a file")
            << message({"a.sor"}) + QStringLiteral("b.sor") << openFiles({"a.sor"});

        QTest::newRow("convert: directory is the next argument")
            << message({"-oxscsv", "/data", "x.sor"}) << convert("/data", "", true);
        QTest::newRow("convert without headers: directory attached")
            << message({"-oxscsvw/data"}) << convert("/data", "", false);
        QTest::newRow("-oxscsvw alone names the current directory")
            << message({"-oxscsvw", "/data"}) << convert("", "", false);
        QTest::newRow("-oxscsv last names the current directory")
            << message({"-oxscsv"}) << convert("", "", true);
        QTest::newRow("output directory attached to -oxsd")
            << message({"-oxscsv", "/data", "-oxsd/out"}) << convert("/data", "/out", true);
        QTest::newRow("output directory before the conversion")
            << message({"-oxsd/out", "-oxscsvw/data"}) << convert("/data", "/out", false);
        QTest::newRow("-oxsd alone: beside the files")
            << message({"-oxscsv", "/data", "-oxsd"}) << convert("/data", "", true);

        QTest::newRow("missing directory: open the rest, export, close")
            << message({"-oxscsv", "/nowhere", "x.sor"}) << exportAfter({"/nowhere", "x.sor"}, "", true);
        QTest::newRow("missing directory with output and no headers")
            << message({"-oxscsvw/nowhere", "-oxsd/out", "x.sor"}) << exportAfter({"x.sor"}, "/out", false);
        QTest::newRow("missing directory without quotes: export only")
            << QStringLiteral("-oxscsv") + QStringLiteral("w/nowhere") << exportAfter({}, "", false);

        // Options count only at the start of an argument.
        QTest::newRow("path containing -oxsd is a path")
            << message({"/data/-oxsd/a.sor"}) << openFiles({"/data/-oxsd/a.sor"});
        QTest::newRow("path containing -oxscsv is a path")
            << message({"/tmp/x-oxscsvw/a.sor", "b.sor"}) << openFiles({"/tmp/x-oxscsvw/a.sor", "b.sor"});
        QTest::newRow("directory containing -oxsd converts")
            << message({"-oxscsv", "/data/-oxsd"}) << convert("/data/-oxsd", "", true);
        QTest::newRow("-oxsd alone with files opens the files") << message({"-oxsd/out", "a.sor"}) << [] {
            Plan p = openFiles({"a.sor"});
            p.outputDirectory = "/out";
            return p;
        }();
    }

    void plans()
    {
        QFETCH(QString, text);
        QFETCH(Plan, expected);
        const QStringList existing = {"/data", "/data/-oxsd", ""};
        const Plan actual =
            MessageGrammar::plan(text, [&](const QString &d) { return existing.contains(d); });
        QVERIFY2(actual == expected, qPrintable(describe(actual) + " != " + describe(expected)));
    }

    void asksForConversion()
    {
        QVERIFY(MessageGrammar::asksForConversion(message({"-oxscsv", "/d"})));
        QVERIFY(MessageGrammar::asksForConversion(message({"a.sor", "-oxscsvw/d"})));
        QVERIFY(!MessageGrammar::asksForConversion(message({"/x/-oxscsv/a.sor", "-oxsd/o"})));
        QVERIFY(!MessageGrammar::asksForConversion(QString()));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("toWindow");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                  alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Ctrl+Alt+Shift+B")
            << int(Qt::Key_B) << (ctrl | alt | shift) << Command::ServiceCommand << false;
        QTest::newRow("Ctrl+Alt+B") << int(Qt::Key_B) << (ctrl | alt) << Command::None << false;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << Command::Open << false;
        QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << (ctrl | shift) << Command::None << false;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << Command::Save << false;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << Command::SaveAs << false;
        QTest::newRow("Ctrl+keypad S") << int(Qt::Key_S) << (ctrl | keypad) << Command::None << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << Command::StartMeasurement << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << Command::None << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << Command::QuickPrint << true;
        QTest::newRow("S") << int(Qt::Key_S) << none << Command::QuickSave << true;
        QTest::newRow("Shift+S") << int(Qt::Key_S) << shift << Command::None << false;
        QTest::newRow("Q") << int(Qt::Key_Q) << none << Command::ZoomInY << true;
        QTest::newRow("A") << int(Qt::Key_A) << none << Command::ZoomOutY << true;
        QTest::newRow("Z") << int(Qt::Key_Z) << none << Command::ZoomOutX << true;
        QTest::newRow("X") << int(Qt::Key_X) << none << Command::ZoomInX << true;
        QTest::newRow("C") << int(Qt::Key_C) << none << Command::CancelZoom << true;
        QTest::newRow("Left goes to the window") << int(Qt::Key_Left) << none << Command::None << true;
        QTest::newRow("keypad Left does not") << int(Qt::Key_Left) << keypad << Command::None << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Command, command);
        QFETCH(bool, toWindow);
        const KeyCommands::Decision d = KeyCommands::decide(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(d.command, command);
        QCOMPARE(d.passToWindow, toWindow);
    }

    void neighbours_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");
        const QStringList three = {"a.sor", "b.tzk", "c.sor"};
        QTest::newRow("next") << three << "a.sor" << 1 << "b.tzk";
        QTest::newRow("next wraps") << three << "c.sor" << 1 << "a.sor";
        QTest::newRow("previous wraps") << three << "a.sor" << 0 << "c.sor";
        QTest::newRow("previous") << three << "c.sor" << 0 << "b.tzk";
        QTest::newRow("name not listed") << three << "A.sor" << 1 << "";
        QTest::newRow("single entry") << QStringList{"a.sor"} << "a.sor" << 1 << "";
    }

    void neighbours()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, name);
        QFETCH(int, direction);
        QFETCH(QString, expected);
        QCOMPARE(NeighbourFile::pick(entries, name, direction), expected);
    }
};

QTEST_GUILESS_MAIN(TestMessageGrammar)
#include "tst_messagegrammar.moc"
