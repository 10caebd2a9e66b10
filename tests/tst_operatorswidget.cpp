/*
 * Drives the operator list editor through its own buttons, with the name dialogs answered from a
 * script, and checks what a receiver of its Closing signal can read at that moment. The
 * table-driven test walks the step texts twice: first to queue the dialog answers, then to click,
 * so the answers stand in step order before the first dialog opens. What the slot reads is kept in
 * a local record, because the editor deletes itself after closing. Two further tests cover the
 * dialog texts and a second close.
 */
#include <QtTest>

#include "app/ResourceBundle.h"
#include "support/ScriptedDialogs.h"
#include "windows/OperatorsWidget.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace
{

// Also remembers the start text that each input dialog was opened with.
class RecordingDialogs : public ScriptedDialogs
{
public:
    QStringList startTexts;

    bool inputText(QWidget *parent, const QString &title, const QString &label, QString &text) override
    {
        // The text goes in as the start value and comes out as the answer through the same
        // reference, so it is copied before the base class can replace it.
        startTexts.append(text);
        return ScriptedDialogs::inputText(parent, title, label, text);
    }
};

// What the parameters window sees in its slot.
struct Received {
    int closings = 0;
    OperatorsWidget *sender = nullptr;
    bool accepted = false;
    QStringList names;
    // Starts at -2 because -1 is a real result (no current row); a slot that never ran cannot pass
    // for an empty list.
    int currentRow = -2;
};

// Finds the button by object name, as a QAbstractButton so that push buttons and tool buttons both
// match. A missing button records a failure and leaves this helper only; the calling test function
// runs on.
void click(OperatorsWidget *editor, const char *button)
{
    auto *b = editor->findChild<QAbstractButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

class TestOperatorsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    // Steps: "add:<text>" and "edit:<text>" answer the input dialog with the text,
    // "add!" and "edit!" cancel it; "delete", "ok", "cancel" and "close" (the window's
    // close button) act on the editor. Every script ends by closing the editor.
    void editing_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("dialogs");

        const QStringList ab{"Ann", "Bob"};
        QTest::newRow("add appends and selects")
            << ab << 0 << QStringList{"add:Cid", "ok"} << true << QStringList{"Ann", "Bob", "Cid"} << 2 << 1;
        QTest::newRow("add keeps duplicates and blanks")
            << ab << 0 << QStringList{"add:Ann", "add: ", "ok"} << true
            << QStringList{"Ann", "Bob", "Ann", " "} << 3 << 2;
        // Both dialogs count although neither changes the list, hence 2 in the last column.
        QTest::newRow("add empty or cancelled changes nothing")
            << ab << 1 << QStringList{"add:", "add!", "ok"} << true << ab << 1 << 2;
        QTest::newRow("edit renames the current row")
            << ab << 1 << QStringList{"edit:Rob", "ok"} << true << QStringList{"Ann", "Rob"} << 1 << 1;
        QTest::newRow("edit empty or cancelled changes nothing")
            << ab << 0 << QStringList{"edit:", "edit!", "ok"} << true << ab << 0 << 2;
        // The answer X is queued but must stay unused: 0 dialogs shows that the editor did not
        // even ask.
        QTest::newRow("edit without a current row asks nothing")
            << QStringList{} << -1 << QStringList{"edit:X", "ok"} << true << QStringList{} << -1 << 0;
        QTest::newRow("delete without a current row does nothing")
            << QStringList{} << -1 << QStringList{"delete", "ok"} << true << QStringList{} << -1 << 0;
        // Row 1 was Bob; after the removal Cid moves up and row 1 stays current.
        QTest::newRow("delete removes the current row at once")
            << QStringList{"Ann", "Bob", "Cid"} << 1 << QStringList{"delete", "ok"} << true
            << QStringList{"Ann", "Cid"} << 1 << 0;
        // Nothing follows the removed row 1, so the row before it becomes current.
        QTest::newRow("delete the last row")
            << ab << 1 << QStringList{"delete", "ok"} << true << QStringList{"Ann"} << 0 << 0;
        QTest::newRow("delete every row")
            << ab << 0 << QStringList{"delete", "delete", "ok"} << true << QStringList{} << -1 << 0;
        // Cid is still in the names: the editor does not roll its list back on cancel, so the
        // receiver has to look at accepted before using them.
        QTest::newRow("cancel is not accepted") << ab << 0 << QStringList{"add:Cid", "cancel"} << false
                                                << QStringList{"Ann", "Bob", "Cid"} << 2 << 1;
        QTest::newRow("close button is not accepted")
            << ab << 0 << QStringList{"delete", "close"} << false << QStringList{"Bob"} << 0 << 0;
    }

    void editing()
    {
        QFETCH(QStringList, start);
        QFETCH(int, startRow);
        QFETCH(QStringList, steps);

        RecordingDialogs dialogs;
        for (const QString &step : steps) {
            // Everything after the first colon is the answer, so "add: " gives one blank. The
            // colon is tested before the exclamation mark, which lets an answer itself end in one.
            if (step.startsWith(QLatin1String("add:")) || step.startsWith(QLatin1String("edit:")))
                dialogs.inputs.enqueue(step.section(QLatin1Char(':'), 1));
            else if (step.endsWith(QLatin1Char('!')))
                dialogs.inputs.enqueue(QString());
        }

        // The QPointer turns null when the editor is deleted, which the last check of this test
        // relies on.
        QPointer<OperatorsWidget> editor = new OperatorsWidget(start, startRow);
        QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
        QCOMPARE(editor->operatorNames(), start);
        QCOMPARE(editor->currentRow(), startRow);
        QVERIFY(!editor->accepted);

        Received got;
        // Sender and receiver share a thread, so the slot runs inside the emit, while the editor
        // still exists and can be read.
        connect(editor.data(), &OperatorsWidget::Closing, this, [&got](OperatorsWidget *w) {
            ++got.closings;
            got.sender = w;
            got.accepted = w->accepted;
            got.names = w->operatorNames();
            got.currentRow = w->currentRow();
        });
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        OperatorsWidget *const shown = editor.data();

        for (const QString &step : steps) {
            // The prefix without its last sign matches both forms, "add:" and "add!"; the queued
            // answer alone decides between them.
            if (step.startsWith(QLatin1String("add")))
                click(editor, "bAdd");
            else if (step.startsWith(QLatin1String("edit")))
                click(editor, "bEdit");
            else if (step == QLatin1String("delete"))
                click(editor, "bDelete");
            else if (step == QLatin1String("ok"))
                click(editor, "bOk");
            else if (step == QLatin1String("cancel"))
                click(editor, "bCancel");
            else if (step == QLatin1String("close"))
                editor->close(); // the path of the window's close button
        }

        QCOMPARE(got.closings, 1);
        // QTEST below compares with the named column of the current data row.
        QCOMPARE(got.sender, shown);
        QTEST(got.accepted, "accepted");
        QTEST(got.names, "names");
        QTEST(got.currentRow, "row");
        QTEST(dialogs.count(QStringLiteral("input")), "dialogs");

        // The deletion is only posted on close; sending the posted events here carries it out
        // without returning to an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(editor.isNull(), "the closed editor is deleted");
    }

    void dialogsAskForTheName()
    {
        RecordingDialogs dialogs;
        dialogs.inputs << QStringLiteral("Cid") << QStringLiteral("Dan");
        auto *editor = new OperatorsWidget({QStringLiteral("Ann"), QStringLiteral("Bob")}, 1);
        // With the variable set, a picture of the editor is saved as well; the checks do not
        // depend on it.
        const QString snapshots = qEnvironmentVariable("OVIX_SNAPSHOT_DIR");
        if (!snapshots.isEmpty())
            editor->grab().save(QDir(snapshots).filePath(QStringLiteral("operators.png")));
        click(editor, "bAdd");
        click(editor, "bEdit");
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown.at(0).title, QStringLiteral("Enter new operator"));
        QCOMPARE(dialogs.shown.at(0).text, QStringLiteral("Operator:"));
        QCOMPARE(dialogs.shown.at(1).title, QStringLiteral("Edit operator"));
        QCOMPARE(dialogs.shown.at(1).text, QStringLiteral("Operator:"));
        // Adding Cid makes it the current row, so the edit dialog opens with Cid and not with Bob
        // from start row 1; Dan then replaces Cid.
        QCOMPARE(dialogs.startTexts, (QStringList{QString(), QStringLiteral("Cid")}));
        QCOMPARE(editor->operatorNames(), (QStringList{"Ann", "Bob", "Dan"}));
        // This editor is never closed, so its delete-on-close attribute does not come into play
        // and the test has to delete it.
        delete editor;
    }

    // After bOk the editor is closed but its deletion still pending, so the second close() reaches
    // a live object and must not send Closing again.
    void closingIsSentOnceWhenClosedTwice()
    {
        QPointer<OperatorsWidget> editor = new OperatorsWidget({QStringLiteral("Ann")}, 0);
        int closings = 0;
        connect(editor.data(), &OperatorsWidget::Closing, this, [&closings] { ++closings; });
        editor->show();
        click(editor, "bOk");
        editor->close();
        QCOMPARE(closings, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
    }
};

QTEST_MAIN(TestOperatorsWidget)
#include "tst_operatorswidget.moc"
