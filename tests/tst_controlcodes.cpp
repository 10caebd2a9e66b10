/*
 * Feeds texts with percent codes through the expansion and compares the results, with the page
 * number and the clock supplied by the test. Qt runs expand() once for each row of expand_data();
 * the help text has its own check.
 */
#include <QtTest>

#include "printing/ControlCodes.h"

class TestControlCodes : public QObject
{
    Q_OBJECT

private slots:
    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << "" << 1 << "";
        QTest::newRow("plain text") << "Report" << 1 << "Report";
        QTest::newRow("page") << "Page %P of the report" << 12 << "Page 12 of the report";
        QTest::newRow("page lower case") << "%p" << 3 << "3";
        QTest::newRow("date both cases") << "%D|%d" << 1 << "07.03.24|07.03.24";
        QTest::newRow("time") << "%T %t" << 1 << "09:05 09:05";
        QTest::newRow("date and time") << "%R" << 1 << "07.03.24/09:05";
        QTest::newRow("percent") << "100%%" << 1 << "100%";
        // The character after the percent goes too, even a digit: dropping %X, %z and %1 leaves
        // abcd.
        QTest::newRow("unknown pairs vanish") << "a%Xb%zc%1d" << 1 << "abcd";
        QTest::newRow("percent at the end vanishes") << "end%" << 1 << "end";
        QTest::newRow("only a percent") << "%" << 1 << "";
        // Pairs are taken from the left: %% gives %, then %P gives 5.
        QTest::newRow("three percents") << "%%%P" << 5 << "%5";
        QTest::newRow("codes back to back") << "%P%P" << 7 << "77";
        QTest::newRow("non-ASCII text") << "Стр. %P" << 2 << "Стр. 2";
    }

    void expand()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        // A fixed clock keeps the expected dates constant; its 59 seconds show that 09:05 is cut,
        // not rounded to 09:06.
        const ControlCodes codes([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59)); });
        QTEST(codes.expand(text, page), "expected");
    }

    void helpListsEveryCode()
    {
        // The order of the lines counts as well as their wording.
        QCOMPARE(ControlCodes::helpText().split(QLatin1Char('\n')),
                 (QStringList{"Control codes:", "%P - page number", "%D - date", "%T - time",
                              "%R - date/time", "%% - %"}));
    }
};

QTEST_GUILESS_MAIN(TestControlCodes)
#include "tst_controlcodes.moc"
