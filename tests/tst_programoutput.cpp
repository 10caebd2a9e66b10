/*
 * Checks which log lines get past the program's message handler to the one beneath it. capture
 * sits beneath ProgramOutput's handler and appends whatever reaches it to the shared list written.
 * lines() emits one sample line per row, first under the rules in force and then with
 * ovix.platform debug turned on, and looks at the list after both. The list has to be empty before
 * an emission, so lines() clears it halfway and cleanup() clears it after the row.
 */
#include <QtTest>

#include "platform/ProgramOutput.h"

#include <QLoggingCategory>

namespace
{

struct Line {
    QtMsgType type;
    QString category;
    QString text;
};

QList<Line> written;

/// Stands for standard error: what the program's handler passes on arrives here.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    written << Line{type, QString::fromLatin1(context.category), text};
}

Q_LOGGING_CATEGORY(lcXcb, "qt.qpa.xcb")
Q_LOGGING_CATEGORY(lcOurs, "ovix.test")

} // namespace

// Standard error carries problems only: the platform's notices go through the logging rules.
class TestProgramOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The order matters: quiet() can pass lines on only to a handler that is already
        // installed.
        qInstallMessageHandler(capture);
        ProgramOutput::quiet(); // passes on to capture
    }

    void cleanup()
    {
        // Without this reset the next row would begin with ovix.platform.debug still on from the
        // second half of lines(), and a notice expected to stay hidden would be counted.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        written.clear();
    }

    void lines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shownByDefault");
        QTest::newRow("X server error") << "xcb" << false;
        QTest::newRow("no X server: why the program cannot start") << "no display" << true;
        QTest::newRow("no launcher") << "launcher" << false;
        QTest::newRow("plugin lacks a feature") << "plugin" << false;
        QTest::newRow("a real problem") << "problem" << true;
        QTest::newRow("our debug line") << "debug" << false;
    }

    void lines()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shownByDefault);
        const auto emitLine = [&kind] {
            if (kind == QLatin1String("xcb"))
                qCWarning(lcXcb, "QXcbConnection: XCB error: 3 (BadWindow), sequence: 1, resource id: 2");
            else if (kind == QLatin1String("no display"))
                qCWarning(lcXcb, "could not connect to display :99");
            else if (kind == QLatin1String("launcher"))
                qWarning("Unable to detect a launcher for 'file:///opt/help/en/index.html'");
            else if (kind == QLatin1String("plugin"))
                qWarning("This plugin does not support raise()");
            else if (kind == QLatin1String("problem"))
                qWarning("/tmp/a.sor: File is broken");
            else
                qCDebug(lcOurs, "step");
        };
        emitLine();
        QCOMPARE(written.size(), shownByDefault ? 1 : 0);
        if (shownByDefault)
            QCOMPARE(written.first().type, QtWarningMsg);

        // The rules turn the platform's notices on, as debug lines of one category of ours.
        written.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\novix.platform.debug=true"));
        emitLine();
        // The new rules leave these kinds as they were: a real problem stays one warning, and the
        // ovix.test line stays off because only ovix.platform was turned on.
        if (shownByDefault || kind == QLatin1String("debug")) {
            QCOMPARE(written.size(), shownByDefault ? 1 : 0);
            return;
        }
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().type, QtDebugMsg);
        QCOMPARE(written.first().category, QString("ovix.platform"));
    }
};

QTEST_GUILESS_MAIN(TestProgramOutput)
#include "tst_programoutput.moc"
