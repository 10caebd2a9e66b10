#include <QtTest>

#include "platform/ProgramName.h"
#include "platform/WidgetDialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace
{

struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

/// Answers the next message box with answer, remembering what it showed.
void answerNextBox(SeenBox &seen, QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, [&seen, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        if (QPushButton *button = box->defaultButton())
            seen.defaultButton = box->standardButton(button);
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
        QTest::newRow("blank") << " "
                               << "Ovix Viewer J-Mark";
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
        dialogs.message(nullptr, QMessageBox::Warning, "Warning!", "<b>Sim</b>-OTDR");
        QCOMPARE(seen.format, Qt::PlainText);
        seen = SeenBox();
        answerNextBox(seen, QMessageBox::No);
        dialogs.question(nullptr, QMessageBox::Question, QString(), "<i>a</i>.sor",
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(seen.format, Qt::PlainText);
    }
};

QTEST_MAIN(TestWidgetDialogs)
#include "tst_widgetdialogs.moc"
