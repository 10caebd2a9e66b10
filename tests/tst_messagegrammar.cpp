/*
 * Checks rules that turn plain input into a decision without touching files or windows: arguments
 * into a Plan, a key press into a command, and a directory listing into the next or previous name.
 * Arguments reach plan() as a list, and pieces() recovers such a list from one joined message.
 * forHandOver() works on raw bytes and makes relative names absolute. Each rule has a table whose
 * rows are the specification, so a change in behaviour starts with a row. The small builders at
 * the top produce the expected plans and leave unnamed fields at their defaults.
 */
#include <QtTest>

#include "app/KeyCommands.h"
#include "app/MessageGrammar.h"
#include "app/NeighbourFile.h"

using Plan = MessageGrammar::Plan;
using Action = MessageGrammar::Plan::Action;
using Command = KeyCommands::Command;
// Lets a Plan be stored in a test table column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Plan)
Q_DECLARE_METATYPE(KeyCommands::Command)

namespace
{

// Arguments as an older start joined them: each followed by one double quote.
QString message(const QStringList &arguments)
{
    // The closing quote is what marks an argument, so a list with one empty argument gives a
    // single quote and stays distinct from an empty list, which gives empty text.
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

// The file list is left empty on purpose. An expected conversion therefore also states that other
// arguments, such as x.sor in the first conversion row, are dropped from the plan.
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
    // The action stays OpenFiles; exportAndClose is what turns it into open, export and close.
    // This is the fallback when the directory to convert does not exist.
    Plan p = openFiles(files);
    p.exportAndClose = true;
    p.outputDirectory = output;
    p.withHeader = withHeader;
    return p;
}

QString describe(const Plan &p)
{
    // Spells out the fields of a plan for the failure message, since a bare comparison would just
    // say that two plans differ. A field added to Plan should be added here too, or a mismatch in
    // it would print two identical texts.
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
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Plan>("expected");
        // Existing directories in this table: "/data", "/data/-oxsd", "" (the current one).

        QTest::newRow("no arguments") << QStringList() << Plan();
        // The order of the arguments is kept, and names are not filtered by extension at this
        // stage.
        QTest::newRow("files in order")
            << QStringList({"b.sor", "a.tzk", "c.txt"}) << openFiles({"b.sor", "a.tzk", "c.txt"});
        QTest::newRow("empty argument is a path") << QStringList({""}) << openFiles({""});
        QTest::newRow("quotes and newlines belong to the path")
            << QStringList({"/d/\"q\".sor", "/d/a\nb.sor"}) << openFiles({"/d/\"q\".sor", "/d/a\nb.sor"});

        // With -oxscsv the directory is a separate argument and headers are on. In the w form of
        // the next row the directory is attached and headers are off. As -oxscsvw also begins with
        // -oxscsv, the two must be told apart by the longer spelling.
        QTest::newRow("convert: directory is the next argument")
            << QStringList({"-oxscsv", "/data", "x.sor"}) << convert("/data", "", true);
        QTest::newRow("convert without headers: directory attached")
            << QStringList({"-oxscsvw/data"}) << convert("/data", "", false);
        // The w form does not look at the following argument. What is attached is empty, which
        // stands for the current directory, so /data is ignored.
        QTest::newRow("-oxscsvw alone names the current directory")
            << QStringList({"-oxscsvw", "/data"}) << convert("", "", false);
        QTest::newRow("-oxscsv last names the current directory")
            << QStringList({"-oxscsv"}) << convert("", "", true);
        QTest::newRow("output directory attached to -oxsd")
            << QStringList({"-oxscsv", "/data", "-oxsd/out"}) << convert("/data", "/out", true);
        // The output option may come before or after the conversion, so the arguments have to be
        // read to the end before the plan is settled.
        QTest::newRow("output directory before the conversion")
            << QStringList({"-oxsd/out", "-oxscsvw/data"}) << convert("/data", "/out", false);
        QTest::newRow("-oxsd alone: beside the files")
            << QStringList({"-oxscsv", "/data", "-oxsd"}) << convert("/data", "", true);

        // As a separate argument, /nowhere remains in the list of files to open. When it is
        // attached to the option, as in the next row, it does not.
        QTest::newRow("missing directory: open the rest, export, close")
            << QStringList({"-oxscsv", "/nowhere", "x.sor"}) << exportAfter({"/nowhere", "x.sor"}, "", true);
        QTest::newRow("missing directory with output and no headers")
            << QStringList({"-oxscsvw/nowhere", "-oxsd/out", "x.sor"})
            << exportAfter({"x.sor"}, "/out", false);
        // The file list is empty but exportAndClose is still set, so the plan differs from the one
        // for no arguments at all.
        QTest::newRow("missing directory alone: export only")
            << QStringList({"-oxscsvw/nowhere"}) << exportAfter({}, "", false);

        // Options count only at the start of an argument.
        QTest::newRow("path containing -oxsd is a path")
            << QStringList({"/data/-oxsd/a.sor"}) << openFiles({"/data/-oxsd/a.sor"});
        QTest::newRow("path containing -oxscsv is a path")
            << QStringList({"/tmp/x-oxscsvw/a.sor", "b.sor"}) << openFiles({"/tmp/x-oxscsvw/a.sor", "b.sor"});
        // The directory argument contains -oxsd but does not begin with it, so it is neither split
        // nor taken as an output option.
        QTest::newRow("directory containing -oxsd converts")
            << QStringList({"-oxscsv", "/data/-oxsd"}) << convert("/data/-oxsd", "", true);
        // The output directory is remembered although no conversion was asked for, and
        // exportAndClose stays at its default. None of the builders covers that mix, so the plan
        // is made in place.
        QTest::newRow("-oxsd alone with files opens the files") << QStringList({"-oxsd/out", "a.sor"}) << [] {
            Plan p = openFiles({"a.sor"});
            p.outputDirectory = "/out";
            return p;
        }();
    }

    void plans()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Plan, expected);
        // The check for existing directories is passed in as a function, so the table decides what
        // exists and the result does not depend on the machine running the test.
        const QStringList existing = {"/data", "/data/-oxsd", ""};
        const Plan actual =
            MessageGrammar::plan(arguments, [&](const QString &d) { return existing.contains(d); });
        QVERIFY2(actual == expected, qPrintable(describe(actual) + " != " + describe(expected)));
    }

    // A message of an older start: every argument closed by a double quote.
    void piecesOfAMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        // The empty text and the single quote two rows down are the pair to keep apart: the first
        // holds no argument, the second holds one empty argument.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("two files") << message({"a.sor", "b.sor"}) << QStringList({"a.sor", "b.sor"});
        QTest::newRow("empty argument") << message({""}) << QStringList({""});
        QTest::newRow("text without quotes is no argument") << QStringLiteral("a.sor") << QStringList();
        QTest::newRow("text after the last quote is no argument")
            << message({"a.sor"}) + QStringLiteral("b.sor") << QStringList({"a.sor"});
    }

    void piecesOfAMessage()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QCOMPARE(MessageGrammar::pieces(text), arguments);
    }

    void asksForConversion()
    {
        // The option may be in any position but must begin its argument. An output directory alone
        // is not a request for conversion, which is why the third case is refused.
        QVERIFY(MessageGrammar::asksForConversion({"-oxscsv", "/d"}));
        QVERIFY(MessageGrammar::asksForConversion({"a.sor", "-oxscsvw/d"}));
        QVERIFY(!MessageGrammar::asksForConversion({"/x/-oxscsv/a.sor", "-oxsd/o"}));
        QVERIFY(!MessageGrammar::asksForConversion(QStringList()));
    }

    void forHandOver_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArrayList>("handedOver");
        // The receiving program may run in another folder, so a relative name would point
        // elsewhere there. The caller's folder is put in front as it is, without tidying: ./c.sor
        // keeps its dot.
        QTest::newRow("relative files against the caller's folder")
            << QByteArrayList{"wanted.sor", "sub/b.sor", "./c.sor"}
            << QByteArrayList{"/home/u/B/wanted.sor", "/home/u/B/sub/b.sor", "/home/u/B/./c.sor"};
        // An empty argument must stay empty, since joining it would turn it into the caller's
        // folder. Options are left whole, including the relative output directory inside -oxsdout.
        QTest::newRow("absolute, empty and options stay")
            << QByteArrayList{"/data/a.sor", "", "-oxsdout"} << QByteArrayList{"/data/a.sor", "", "-oxsdout"};
        // The bytes d2 f0 are not valid UTF-8, so a detour through QString could change the name.
        // That is why arguments and results are byte arrays here.
        QTest::newRow("any byte of a name")
            << QByteArrayList{"q\"uote.sor", "\xd2\xf0.sor"}
            << QByteArrayList{"/home/u/B/q\"uote.sor", "/home/u/B/\xd2\xf0.sor"};
    }

    void forHandOver()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArrayList, handedOver);
        QCOMPARE(MessageGrammar::forHandOver(arguments, "/home/u/B"), handedOver);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("toWindow");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                  alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
        // Modifiers must match exactly: without Shift the same key gives no command, and
        // Ctrl+Shift+O is not treated as Ctrl+O.
        QTest::newRow("Ctrl+Alt+Shift+B")
            << int(Qt::Key_B) << (ctrl | alt | shift) << Command::ServiceCommand << false;
        QTest::newRow("Ctrl+Alt+B") << int(Qt::Key_B) << (ctrl | alt) << Command::None << false;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << Command::Open << false;
        QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << (ctrl | shift) << Command::None << false;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << Command::Save << false;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << Command::SaveAs << false;
        // The keypad flag counts as a modifier like any other. It stops Ctrl+S here and also keeps
        // keypad Enter from starting a measurement.
        QTest::newRow("Ctrl+keypad S") << int(Qt::Key_S) << (ctrl | keypad) << Command::None << false;
        // In this table a key goes on to the window exactly when it has no modifiers, whether or
        // not it also yields a command.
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
        // No command and still passed on: the two results are independent, so callers must not
        // infer one from the other.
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
        // Direction 1 means next and 0 means previous, with the order taken from the list as
        // given. Both wrap: after index 2 comes 0, and before index 0 comes 2.
        QTest::newRow("next") << three << "a.sor" << 1 << "b.tzk";
        QTest::newRow("next wraps") << three << "c.sor" << 1 << "a.sor";
        QTest::newRow("previous wraps") << three << "a.sor" << 0 << "c.sor";
        QTest::newRow("previous") << three << "c.sor" << 0 << "b.tzk";
        // Names are compared with case, so A.sor does not match a.sor. The result is then empty,
        // not the first entry.
        QTest::newRow("name not listed") << three << "A.sor" << 1 << "";
        // With one entry, wrapping would lead back to the same file. The empty result tells the
        // caller that there is no neighbour.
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
