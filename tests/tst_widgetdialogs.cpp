/*
 * Checks how message box titles are composed and what real boxes show. The title functions are
 * tested directly with tables of subjects; the other slots open boxes through WidgetDialogs, whose
 * calls block until the box is answered. Each such call is therefore preceded by answerNextBox,
 * which queues a click and copies the box's properties into a SeenBox, and the checks read that
 * copy once the call has returned.
 */
#include <QtTest>

#include "platform/ProgramName.h"
#include "platform/WidgetDialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace
{

// What a box showed, copied while it was open. The defaults differ from the values the tests
// expect, so a box that was not seen cannot pass as a correct one.
struct SeenBox {
    QString title;
    int width = 0;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

/// Answers the next message box with answer, remembering what it showed.
void answerNextBox(SeenBox &seen, QMessageBox::StandardButton answer)
{
    // The timer fires only when events are processed, which happens inside the box's own modal
    // loop; that is why it must be set before the blocking call. The lambda holds seen by
    // reference, so seen has to outlive the box.
    QTimer::singleShot(0, [&seen, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.width = box->width();
        seen.text = box->text();
        seen.format = box->textFormat();
        // A box without a default button leaves NoButton in place.
        if (QPushButton *button = box->defaultButton())
            seen.defaultButton = box->standardButton(button);
        // The click ends the modal loop, so everything is read before it. The answer must be one
        // of the buttons the box offers.
        box->button(answer)->click();
    });
}

} // namespace

// Every message box is titled with the program's one name (after the box's own subject).
class TestWidgetDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageTitle_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("title");
        QTest::newRow("subject") << "Error!" << QString::fromUtf8("Error! \u2014 Ovix Viewer J-Mark");
        QTest::newRow("translated subject")
            << QString::fromUtf8("Ошибка!") << QString::fromUtf8("Ошибка! \u2014 Ovix Viewer J-Mark");
        QTest::newRow("none") << ""
                              << "Ovix Viewer J-Mark";
        // A subject of spaces alone counts as none, so no dash is left in front of the name.
        QTest::newRow("blank") << " "
                               << "Ovix Viewer J-Mark";
        // The name is not joined to itself.
        QTest::newRow("the name itself") << "Ovix Viewer J-Mark"
                                         << "Ovix Viewer J-Mark";
    }
    void messageTitle()
    {
        QFETCH(QString, subject);
        QFETCH(QString, title);
        QCOMPARE(ProgramName::messageTitle(subject), title);
        QCOMPARE(ProgramName::text(), QString("Ovix Viewer J-Mark"));
    }

    // A title that would be cut loses the program's name, never a piece of its subject.
    void fittingTitle_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("room"); ///< characters the title bar shows
        QTest::addColumn<QString>("title");
        QTest::newRow("both fit") << "Warning!" << 40
                                  << QString::fromUtf8("Warning! \u2014 Ovix Viewer J-Mark");
        // The full title takes 8 + 3 + 18 = 29 characters: it fits in 40 but not in 20, where the
        // subject stands alone.
        QTest::newRow("name dropped") << "Warning!" << 20 << "Warning!";
        QTest::newRow("subject trimmed") << " Connecting device " << 20 << "Connecting device";
        // Without a subject there is nothing else to show, so the name stays although its 18
        // characters exceed 5.
        QTest::newRow("no subject") << "" << 5 << "Ovix Viewer J-Mark";
    }
    void fittingTitle()
    {
        QFETCH(QString, subject);
        QFETCH(int, room);
        // Counting characters instead of pixels keeps the result independent of fonts.
        const auto fits = [room](const QString &title) { return title.size() <= room; };
        QTEST(ProgramName::fittingMessageTitle(subject, fits), "title");
    }

    // Shown boxes are wide enough for their whole title; a subject too long to share the title
    // bar with the name is shown alone.
    void titlesAreNeverCut_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("withName");
        QTest::newRow("short") << "Warning!" << true;
        QTest::newRow("connecting") << "Connecting device" << true;
        QTest::newRow("long") << "The instrument did not confirm that the measurement stopped" << false;
    }
    void titlesAreNeverCut()
    {
        QFETCH(QString, subject);
        QFETCH(bool, withName);
        WidgetDialogs dialogs;
        SeenBox seen;
        answerNextBox(seen, QMessageBox::Ok);
        dialogs.message(nullptr, QMessageBox::Warning, subject, "OK");
        QCOMPARE(seen.title, withName ? ProgramName::messageTitle(subject) : subject);
        // The needed width is computed from the title actually shown, and a failure prints both
        // widths.
        QVERIFY2(
            seen.width >= WidgetDialogs::boxWidthForTitle(seen.title),
            qPrintable(QString("%1 < %2").arg(seen.width).arg(WidgetDialogs::boxWidthForTitle(seen.title))));
        // Cleared so that the first box's values cannot satisfy the checks on the second.
        seen = SeenBox();
        answerNextBox(seen, QMessageBox::No);
        dialogs.question(nullptr, QMessageBox::Question, subject, "?", QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No);
        QCOMPARE(seen.title, withName ? ProgramName::messageTitle(subject) : subject);
        QVERIFY(seen.width >= WidgetDialogs::boxWidthForTitle(seen.title));
    }

    // The boxes the user sees carry that title; a question keeps its default button.
    void boxesAsShown()
    {
        WidgetDialogs dialogs;
        SeenBox seen;
        answerNextBox(seen, QMessageBox::Ok);
        dialogs.message(nullptr, QMessageBox::Warning, "Error!", "File is broken or its format is wrong");
        QCOMPARE(seen.title, QString::fromUtf8("Error! \u2014 Ovix Viewer J-Mark"));
        QCOMPARE(seen.text, QString("File is broken or its format is wrong"));

        seen = SeenBox();
        // Yes is clicked while No is the default, so the returned answer must come from the click
        // and not from the default.
        answerNextBox(seen, QMessageBox::Yes);
        const QMessageBox::StandardButton answer =
            dialogs.question(nullptr, QMessageBox::Question, QString(), "Go on?",
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(answer, QMessageBox::Yes);
        QCOMPARE(seen.title, QString("Ovix Viewer J-Mark"));
        QCOMPARE(seen.defaultButton, QMessageBox::No);
    }

    // Texts carry file names and an instrument's own words: markup in them is shown as written.
    void textsArePlain()
    {
        WidgetDialogs dialogs;
        SeenBox seen;
        answerNextBox(seen, QMessageBox::Ok);
        // Under Qt::AutoText these tags would be taken as rich text and vanish from the shown
        // words.
        dialogs.message(nullptr, QMessageBox::Warning, "Warning!", "<b>Sim</b>-OTDR");
        QCOMPARE(seen.format, Qt::PlainText);
        // Puts the format back to AutoText, so the second check depends on the question box alone.
        seen = SeenBox();
        answerNextBox(seen, QMessageBox::No);
        dialogs.question(nullptr, QMessageBox::Question, QString(), "<i>a</i>.sor",
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(seen.format, Qt::PlainText);
    }
};

// Real widgets are shown, so this test needs the full application object.
QTEST_MAIN(TestWidgetDialogs)
#include "tst_widgetdialogs.moc"
