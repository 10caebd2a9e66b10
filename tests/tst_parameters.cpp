/*
 * Opens the Parameters window on a Sorfile trace, works its widgets as a user would and checks
 * what reaches the trace and ProgramSettings. A test prepares a trace, openOn() copies it into a
 * new window through ParametersExchange::fillWindow(), and widgets are then found by object name.
 * On the Closing signal the slot set up by connectReader() copies an accepted window back with
 * readWindow(), so it must be connected before the step that closes the window. init() and
 * cleanup() run around every test function and every data row, which gives each one fresh
 * settings.
 */
#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/myutils.h"
#include "platform/CLineEdit.h"
#include "support/RussianCatalogue.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "windows/OperatorsWidget.h"
#include "windows/Parameters.h"
#include "windows/ParametersExchange.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace
{

// Searches the whole widget tree by type and object name; a subclass matches too, so asking for
// QLineEdit also finds a CLineEdit. A missing name ends the whole test program through qFatal(),
// which is why callers use the result without a null check.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *widget = window->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QComboBox *box(QWidget *w, const char *name)
{
    return child<QComboBox>(w, name);
}

QLineEdit *edit(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// Asking for QAbstractButton lets one helper serve push buttons, tool buttons and radio buttons.
// The connected slots have run by the time it returns, but click() does nothing on a disabled
// button and does not move the keyboard focus.
void click(QWidget *w, const char *name)
{
    child<QAbstractButton>(w, name)->click();
}

/// Chooses an entry as the user does, with the activated signal.
void choose(QWidget *w, const char *name, int index)
{
    QComboBox *b = box(w, name);
    // Setting the index from code emits currentIndexChanged() at most, not activated(), which Qt
    // keeps for a choice made by the user. Slots on activated() would miss the choice without the
    // emit that follows.
    b->setCurrentIndex(index);
    emit b->activated(index);
}

/// Types a text into a field and finishes it with Return, as the user does.
void typeInto(QWidget *w, const char *name, const QString &text)
{
    QLineEdit *e = edit(w, name);
    // With an input mask, deleting the text leaves the mask's fixed characters in place. The
    // cursor therefore goes back to 0 so that typing fills the mask from its first free position.
    // An empty text types nothing, and Return then meets a cleared field.
    e->selectAll();
    e->del();
    e->setCursorPosition(0);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

/// A trace as read from a file of this program.
void fillFileTrace(Sorfile &trace)
{
    // Numbers are stored as scaled integers, and fileTraceIsShownWithFixedChoices() shows the
    // scales: group index 146830 is 1.4683, backscatter 800 is -80.0, loss threshold 200 is 0.200,
    // reflectance 40000 is -40.000 and averaging time 1800 is 180 s. Changing a value here changes
    // the texts expected in several tests.
    SorGenParams gen;
    gen.cableId = QStringLiteral("C-17");
    gen.fiberId = QStringLiteral("F3");
    gen.fiberType = 652;
    gen.nominalWavelength = 1550;
    gen.originatingLocation = QStringLiteral("Exchange");
    gen.terminatingLocation = QStringLiteral("Tower");
    gen.cableCode = QStringLiteral(" ");
    gen.currentDataFlag = QStringLiteral("RC");
    gen.operatorName = QStringLiteral("Ann");
    gen.comment = QStringLiteral("after repair");
    trace.setGenParams(gen);

    SorSupParams sup;
    sup.supplierName = QStringLiteral("Marvex");
    sup.mainframeId = QStringLiteral("OVX-100");
    sup.mainframeSerial = QStringLiteral("4711");
    sup.moduleId = QStringLiteral("M7");
    sup.moduleSerial = QStringLiteral(" ");
    sup.softwareRevision = QStringLiteral("2.1");
    sup.other = QStringLiteral("OVIXUSBCDC");
    trace.setSupParams(sup);

    SorFxdParams fxd;
    fxd.dateTime = 1700000000;
    fxd.actualWavelength = 15500;
    fxd.pulseWidthCount = 1;
    fxd.pulseWidth = 1000;
    fxd.dataSpacing = 100000;
    fxd.groupIndex = 146830;
    fxd.backscatter = 800;
    fxd.averages = 12000;
    fxd.averagingTime = 1800;
    fxd.lossThreshold = 200;
    fxd.reflectanceThreshold = 40000;
    fxd.endOfFiberThreshold = 3000;
    fxd.traceType = QStringLiteral("RT");
    trace.setFxdParams(fxd);
    trace.setSamples(TracePoints(1000, 3000));
    // Comes last so that the trace starts out unmodified whatever the setters above did to the
    // flag; the tests read isModified() as the effect of the window.
    trace.clearModified();
}

/// The trace window's side: reads the window back in its Closing slot when accepted.
struct Reader {
    // Counted rather than kept as a flag, so that a second Closing from the same window is
    // noticed.
    int closings = 0;
    bool accepted = false;
    // Result of readWindow(); it stays false when the window was not accepted, because nothing is
    // read back then.
    bool groupIndexChanged = false;
};

// Both trace and reader are captured by reference and must live as long as the window can still
// emit Closing. The window is also the context object, so the connection ends with it.
void connectReader(Parameters *window, Sorfile &trace, Reader &reader)
{
    QObject::connect(window, &Parameters::Closing, window, [&trace, &reader](Parameters *w) {
        ++reader.closings;
        reader.accepted = w->IsAccepted();
        // A window that was cancelled or just closed must leave the trace alone, so reading back
        // depends on acceptance. It happens inside the signal, while the window and its fields
        // still exist.
        if (w->IsAccepted())
            reader.groupIndexChanged = ParametersExchange::readWindow(w, trace);
    });
}

// Objects given to deleteLater() normally wait for the event loop to get control again. Sending
// the DeferredDelete events by hand, to all receivers, deletes closed windows at a known point.
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QtTest runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row. The helpers above the slots are ordinary private methods, so they are not
// run as tests.
class TestParameters : public QObject
{
    Q_OBJECT

private:
    // Has to exist before settings is created and to outlive it; init() and cleanup() keep that
    // order, and so does the order of these two members when the object is destroyed.
    std::unique_ptr<TempSettingsHome> home;
    // Shared by the trace and the window of a test, both of which get the raw pointer. Neither may
    // be used after cleanup() has reset it.
    std::unique_ptr<ProgramSettings> settings;

    // Returns a window that has no parent and is not shown yet. The caller either closes it, after
    // which it deletes itself, or puts it into a QScopedPointer. Passing measuring as true stands
    // for a measurement that is running on the trace.
    Parameters *openOn(const Sorfile &trace, bool measuring = false)
    {
        auto *window = new Parameters(settings.get());
        ParametersExchange::fillWindow(window, trace, measuring);
        return window;
    }

    /// A measurement trace of a two-wavelength module of type 1 (1310, 1550, 1310+1550 nm).
    void prepareTwoWavelengthTrace(Sorfile &trace)
    {
        // Two different group indices let a test tell which wavelength a value came from: 146700
        // is shown as 1.467 and 146950 as 1.4695.
        settings->setWaveGroupIndex(0, 146700);
        settings->setWaveGroupIndex(1, 146950);
        // The number before the settings is 3 here, which goes with three entries in the
        // wavelength list; the tests with a single-wavelength module pass 1 in that place.
        trace.initNewMeasurement(1, 1, 1, 1, 1310, 5, {}, QStringLiteral("4711"), QStringLiteral("OVX-100"),
                                 QStringLiteral("M7"), 3, settings.get());
    }

    // Does nothing unless OVIX_SNAPSHOT_DIR is set. Otherwise it saves one picture per tab, such
    // as parameters-file-0.png for the first, into a directory that must already exist. The last
    // tab stays current afterwards, which matters to later checks with isVisible().
    void snapshot(QWidget *window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("OVIX_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        auto *tabs = child<QTabWidget>(window, "tabWidget");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            window->grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i)));
        }
    }

private slots:
    // Runs once, ahead of the first init(), so the resources are registered before any window is
    // built.
    void initTestCase() { ResourceBundle::registerAll(); }

    void init()
    {
        // The order matters: the home comes first and ProgramSettings is built inside it. If the
        // home is not valid, QVERIFY leaves init() early and QtTest does not run the test
        // function.
        home = std::make_unique<TempSettingsHome>();
        QVERIFY(home->isValid());
        settings = std::make_unique<ProgramSettings>();
    }

    void cleanup()
    {
        // Closed windows still hold a pointer to the settings, so they are deleted first, then the
        // settings, then the home they were created in.
        deleteClosedWindows();
        settings.reset();
        home.reset();
    }

    void fileTraceIsShownWithFixedChoices()
    {
        // Seeds the history with entries that differ from the trace's own texts. Opening the
        // window must leave one cable in the list, and only OK adds C-17 behind C-1.
        settings->addHistoryEntries(QStringLiteral("C-1"), QStringLiteral("F1"), QStringLiteral("A"),
                                    QStringLiteral("B"));
        Sorfile trace(settings.get(), false);
        fillFileTrace(trace);
        Parameters *window = openOn(trace);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(window->windowTitle(), QStringLiteral("File parameters"));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(child<QTabWidget>(window, "tabWidget")->currentWidget()->objectName(),
                 QStringLiteral("tParameters"));
        QCOMPARE(box(window, "tbCable")->count(), 1); // the history list
        QCOMPARE(window->GetCable(), QStringLiteral("C-17"));
        QCOMPARE(window->GetOriginatingLocation(), QStringLiteral("Exchange"));
        QCOMPARE(window->GetOperator(), QStringLiteral("Ann"));
        QCOMPARE(window->GetComment(), QStringLiteral("after repair"));
        // The codes 652, RC and RT of the trace each stand at index 1 of their lists; index 0
        // would not tell a found code from a box left at its first entry.
        QCOMPARE(window->GetFiberTypeIndex(), 1);
        QCOMPARE(window->GetConditionIndex(), 1);
        QCOMPARE(window->GetTraceTypeIndex(), 1);
        QCOMPARE(edit(window, "tbDate")->text(), trace.dateTimeText());

        // A trace from a file has its measurement behind it, so these boxes are disabled and show
        // what was used. Pulse 1000 reads 1 us and averaging time 1800 reads 180 s; the range and
        // resolution texts are taken from the trace itself.
        const QList<QPair<const char *, QString>> choices{{"tbWavelength", QStringLiteral("1550 nm")},
                                                          {"tbPulse", QStringLiteral("1 us")},
                                                          {"tbRange", trace.traceLengthText()},
                                                          {"tbResolution", trace.resolutionText()},
                                                          {"tbAT", QStringLiteral("180 s")}};
        for (const auto &choice : choices) {
            QVERIFY2(!box(window, choice.first)->isEnabled(), choice.first);
            QCOMPARE(box(window, choice.first)->currentText(), choice.second);
        }
        // isHidden() looks at the widget's own state, so the answer does not depend on which tab
        // is current.
        QVERIFY(child<QToolButton>(window, "bEditOperators")->isHidden());
        QVERIFY(!edit(window, "tbTmplFullName")->isEnabled());
        QVERIFY(edit(window, "tbTmplFullName")->text().isEmpty());
        // isVisible() is also false for a widget on a tab in the background. The check means
        // something because the field belongs to the opening tab:
        // measurementTraceChoicesAreOffered() finds it visible there without changing tabs.
        QVERIFY(!edit(window, "tbGI2")->isVisible());
        QVERIFY(!edit(window, "tbGI3")->isVisible());
        QCOMPARE(child<QLabel>(window, "lGI")->text(), QStringLiteral("Group index"));
        QVERIFY(child<QGroupBox>(window, "gbHighResolution")->isVisible());
        // Neither choice is marked for a file trace. GetHighResolution() being false would also
        // fit a checked Off button, so that button is looked at as well.
        QVERIFY(!window->GetHighResolution() &&
                !child<QRadioButton>(window, "rbHighResolutionOff")->isChecked());

        // The stored integers come back as decimal texts: 146830 / 100000 gives 1.4683, 200 / 1000
        // gives 00.200 with the field's leading zero, and 40000 / 1000 and 800 / 10 get a minus
        // sign.
        QCOMPARE(window->GetGroupIndex(), QStringLiteral("1.4683"));
        QCOMPARE(window->GetLossThreshold(), QStringLiteral("00.200"));
        QCOMPARE(window->GetReflectanceThreshold(), QStringLiteral("-40.000"));
        QCOMPARE(window->GetEndOfFiberThreshold(), QStringLiteral("03.000"));
        QCOMPARE(window->GetBackscatterCoefficient(), QStringLiteral("-80.0"));
        QCOMPARE(edit(window, "tbNAV")->text(), QStringLiteral("12000"));
        QCOMPARE(edit(window, "tbOTDR")->text(), QStringLiteral("4711"));
        QCOMPARE(edit(window, "tbSR")->text(), QStringLiteral("2.1"));
        QCOMPARE(edit(window, "tbOT")->text(), QStringLiteral("OVIXUSBCDC"));
        snapshot(window, QStringLiteral("parameters-file"));

        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QCOMPARE(reader.closings, 1);
        QVERIFY(reader.accepted);
        QVERIFY(!reader.groupIndexChanged);
        QVERIFY(!trace.isModified());
        QCOMPARE(settings->history(ProgramSettings::History::CableIds),
                 (QStringList{QStringLiteral("C-1"), QStringLiteral("C-17")}));
        // OK copies the trace's group index into the settings even though nothing was edited, so
        // the settings can change while the trace stays unmodified.
        QCOMPARE(settings->groupIndex(), 146830);
        QCOMPARE(settings->operatorList(), QStringList()); // a file trace leaves the operators alone
    }

    // Confirming without a change leaves a trace alone, even with values that the window's
    // masks or lists cannot show as they are.
    void unchangedWindowLeavesTheTrace_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("ordinary") << QString();
        // 1000 tenths of a dB are -100.0, one digit more than the usual -80.0 needs.
        QTest::newRow("backscatter 100.0 dB") << QStringLiteral("backscatter");
        // 200000 stands for 2.0, but the field has a fixed leading 1: typing 4688 gives 1.4688.
        QTest::newRow("group index 2.0") << QStringLiteral("groupIndex");
        QTest::newRow("unlisted fibre type 654") << QStringLiteral("fiber654");
        QTest::newRow("unlisted fibre type 2") << QStringLiteral("fiber2");
        QTest::newRow("unlisted condition and trace type") << QStringLiteral("codes");
        QTest::newRow("empty texts") << QStringLiteral("empty");
        // The stored number is normally positive and shown with a minus, 800 as -80.0. With -800
        // the sign is already turned round, and it must survive the trip through the window.
        QTest::newRow("negative backscatter") << QStringLiteral("negativeBackscatter");
    }

    void unchangedWindowLeavesTheTrace()
    {
        QFETCH(QString, what);
        Sorfile trace(settings.get(), false);
        fillFileTrace(trace);
        // These copies get the special value of the row, go into the trace and later serve as the
        // expected values.
        SorGenParams gen = trace.genParams();
        SorFxdParams fxd = trace.fxdParams();
        if (what == QLatin1String("backscatter"))
            fxd.backscatter = 1000;
        else if (what == QLatin1String("negativeBackscatter"))
            fxd.backscatter = -800;
        else if (what == QLatin1String("groupIndex"))
            fxd.groupIndex = 200000;
        else if (what == QLatin1String("fiber654"))
            gen.fiberType = 654;
        else if (what == QLatin1String("fiber2"))
            gen.fiberType = 2;
        else if (what == QLatin1String("codes"))
            gen.currentDataFlag = QStringLiteral("XX"), fxd.traceType = QStringLiteral("ZZ");
        else if (what == QLatin1String("empty"))
            gen.cableId = gen.operatorName = gen.comment = QString();
        trace.setGenParams(gen);
        trace.setFxdParams(fxd);

        Parameters *window = openOn(trace);
        window->show();
        // Visiting every number field and leaving it is no change either.
        for (const char *name : {"tbLT", "tbRT", "tbET", "tbBC", "tbGI"}) {
            QLineEdit *e = edit(window, name);
            emit e->editingFinished();
            // Emits by hand what leaving the field would send, so the field checks run although
            // nothing was typed. edit() only guarantees a QLineEdit; the unchecked cast relies on
            // the five named fields being CLineEdit objects.
            emit static_cast<CLineEdit *>(e)->FocusOutSignal();
        }
        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QVERIFY(reader.accepted);
        QVERIFY(!reader.groupIndexChanged);
        QVERIFY(!trace.isModified());
        // The values are compared as well as the flag, since a value could be rewritten without
        // the trace being marked as modified.
        QCOMPARE(trace.genParams().fiberType, gen.fiberType);
        QCOMPARE(trace.genParams().currentDataFlag, gen.currentDataFlag);
        QCOMPARE(trace.genParams().cableId, gen.cableId);
        QCOMPARE(trace.fxdParams().traceType, fxd.traceType);
        QCOMPARE(trace.backscatterCoefficient(), fxd.backscatter);
        QCOMPARE(trace.groupIndex(), fxd.groupIndex);
    }

    void unlistedFibreTypeIsShownAsItsCode()
    {
        Sorfile trace(settings.get(), false);
        fillFileTrace(trace);
        SorGenParams gen = trace.genParams();
        gen.fiberType = 2;
        trace.setGenParams(gen);
        // This window is never closed and so does not delete itself; the scoped pointer owns it
        // and goes before the trace does.
        QScopedPointer<Parameters> window(openOn(trace));
        // A code outside the list has the index -1, although the box still shows a text for it.
        // That keeps an unlisted type apart from a listed one when the window is read back.
        QCOMPARE(window->GetFiberTypeIndex(), -1);
        QCOMPARE(box(window.data(), "tbFiberType")->currentText(), QStringLiteral("[G.2]"));
    }

    // What the user changes reaches the trace; each row changes one thing.
    void editsReachTheTrace_data()
    {
        // The meaning of text depends on the field: characters to type for a line edit, the new
        // text for an editable box, and an index for a fixed list, so "3" for tbFiberType picks
        // the fourth entry.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("groupIndexChanged");

        QTest::newRow("comment cleared") << "tbComment"
                                         << "" << false;
        // Typed without the minus, which the field supplies; 45.5 becomes -45.5 on screen and
        // 45500 in the trace.
        QTest::newRow("reflectance -45.5") << "tbRT"
                                           << "45.5" << false;
        QTest::newRow("loss 0.05") << "tbLT"
                                   << "0.05" << false;
        QTest::newRow("fibre end 35") << "tbET"
                                      << "35.000" << false;
        QTest::newRow("backscatter -81.5") << "tbBC"
                                           << "81.5" << false;
        // Only the digits after the fixed "1." are typed. 1.4688 is stored as 146880, and this is
        // the one row for which readWindow() reports a changed group index.
        QTest::newRow("group index 1.4688") << "tbGI"
                                            << "4688" << true;
        QTest::newRow("cable") << "tbCable"
                               << "C-99" << false;
        QTest::newRow("fibre type G.655") << "tbFiberType"
                                          << "3" << false;
        QTest::newRow("condition Other") << "tbCondition"
                                         << "2" << false;
        QTest::newRow("trace type Reference") << "tbTraceType"
                                              << "3" << false;
    }

    void editsReachTheTrace()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        Sorfile trace(settings.get(), false);
        fillFileTrace(trace);
        Parameters *window = openOn(trace);
        window->show();
        const QByteArray name = field.toLatin1();
        // The kind of widget is found out at run time. A name that is no combo box is taken for a
        // line edit, and typeInto() stops the program if that does not exist either.
        if (auto *b = window->findChild<QComboBox *>(field)) {
            if (b->isEditable())
                b->setCurrentText(text);
            else
                choose(window, name.constData(), text.toInt());
        } else {
            typeInto(window, name.constData(), text);
        }
        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QVERIFY(trace.isModified());
        // Compares with the row's column of that name, so a change of another field must not be
        // reported as a change of the group index.
        QTEST(reader.groupIndexChanged, "groupIndexChanged");

        const SorGenParams &gen = trace.genParams();
        // A cleared text is stored as a single blank, not as an empty string.
        if (field == QLatin1String("tbComment"))
            QCOMPARE(gen.comment, QStringLiteral(" "));
        else if (field == QLatin1String("tbRT"))
            QCOMPARE(trace.reflectanceThreshold(), quint16(45500));
        else if (field == QLatin1String("tbLT"))
            QCOMPARE(trace.lossThreshold(), quint16(50));
        else if (field == QLatin1String("tbET"))
            QCOMPARE(trace.endOfFiberThreshold(), quint16(35000));
        else if (field == QLatin1String("tbBC"))
            QCOMPARE(trace.backscatterCoefficient(), qint16(815));
        else if (field == QLatin1String("tbGI"))
            QCOMPARE(trace.groupIndex(), 146880);
        else if (field == QLatin1String("tbCable"))
            QCOMPARE(gen.cableId, QStringLiteral("C-99"));
        else if (field == QLatin1String("tbFiberType"))
            QCOMPARE(gen.fiberType, qint16(655));
        else if (field == QLatin1String("tbCondition"))
            QCOMPARE(gen.currentDataFlag, QStringLiteral("OT"));
        else if (field == QLatin1String("tbTraceType"))
            QCOMPARE(trace.fxdParams().traceType, QStringLiteral("RF"));
        // Checked for every row, as OK brings the settings in line with the trace whichever field
        // was edited.
        QCOMPARE(settings->groupIndex(), trace.groupIndex());
        QCOMPARE(settings->lossThreshold(), trace.lossThreshold());
    }

    // Out-of-range and half-typed numbers go back to the last good text, whether the field
    // is left with Return, by losing the focus or by pressing OK at once.
    void fieldChecks_data()
    {
        // In each row shown is the text expected once the field has been left as how says, and
        // refused tells whether the trace must keep its old values after OK.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "return", "focus", "ok"
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");

        QTest::newRow("loss 40 left by focus") << "tbLT"
                                               << "40"
                                               << "focus"
                                               << "00.200" << true;
        QTest::newRow("loss 40 then OK") << "tbLT"
                                         << "40"
                                         << "ok"
                                         << "00.200" << true;
        // An accepted text stays as typed and is not padded to 04.500.
        QTest::newRow("loss 4.5 accepted") << "tbLT"
                                           << "4.5"
                                           << "focus"
                                           << "4.5" << false;
        QTest::newRow("fibre end 40.000") << "tbET"
                                          << "40.000"
                                          << "return"
                                          << "03.000" << true;
        // With an input mask, Qt reports Return only when the input is acceptable. "40" fills the
        // mask partly, so the text stays "40." and no check runs until OK, which must still refuse
        // it. The row above fills the mask with 40.000 and is put back at once.
        QTest::newRow("fibre end 40 stays until left") << "tbET"
                                                       << "40"
                                                       << "return"
                                                       << "40." << true;
        QTest::newRow("fibre end 35.000") << "tbET"
                                          << "35.000"
                                          << "return"
                                          << "35.000" << false;
        // Too small rather than too large: 0.05 is refused for the fibre end, while the loss
        // threshold accepts the same number in editsReachTheTrace().
        QTest::newRow("fibre end 0.05") << "tbET"
                                        << "0.05"
                                        << "focus"
                                        << "03.000" << true;
        QTest::newRow("reflectance -9.5") << "tbRT"
                                          << "9.5"
                                          << "focus"
                                          << "-40.000" << true;
        QTest::newRow("backscatter -95") << "tbBC"
                                         << "95.0"
                                         << "ok"
                                         << "-80.0" << true;
        QTest::newRow("backscatter -6") << "tbBC"
                                        << "6"
                                        << "focus"
                                        << "-80.0" << true;
        // The typed 1 follows the fixed "1.", so the field holds 1.1, which is refused and
        // replaced by 1.4683.
        QTest::newRow("group index 1.1") << "tbGI"
                                         << "1"
                                         << "focus"
                                         << "1.4683" << true;
        // Nothing is typed after clearing, so only the fixed "1." is left when OK is pressed.
        QTest::newRow("group index 1.") << "tbGI"
                                        << ""
                                        << "ok"
                                        << "1.4683" << true;
    }

    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        Sorfile trace(settings.get(), false);
        fillFileTrace(trace);
        // A copy from before the window opens, to compare with after a refused entry.
        const SorFxdParams before = trace.fxdParams();
        Parameters *window = openOn(trace);
        window->show();
        // Keyboard focus takes effect only in the active window; without this wait hasFocus()
        // might never become true and no focus-out would reach the field.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));

        const QByteArray name = field.toLatin1();
        QLineEdit *e = edit(window, name.constData());
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        // Clears and types as typeInto() does, but leaves out its Return, because how decides the
        // way the field is left.
        e->selectAll();
        e->del();
        e->setCursorPosition(0);
        QTest::keyClicks(e, typed);
        if (how == QLatin1String("return"))
            QTest::keyClick(e, Qt::Key_Return);
        else if (how == QLatin1String("focus"))
            edit(window, "tbComment")->setFocus();
        // In the "ok" rows nothing has checked the text at this point, so their comparison has to
        // wait until the button was clicked.
        if (how != QLatin1String("ok"))
            QTEST(e->text(), "shown");

        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QVERIFY(reader.accepted);
        if (how == QLatin1String("ok"))
            QTEST(e->text(), "shown"); // the window is deleted only later
        QFETCH(bool, refused);
        QCOMPARE(trace.isModified(), !refused);
        if (refused) {
            QCOMPARE(trace.lossThreshold(), before.lossThreshold);
            QCOMPARE(trace.endOfFiberThreshold(), before.endOfFiberThreshold);
            QCOMPARE(trace.backscatterCoefficient(), before.backscatter);
            QCOMPARE(trace.groupIndex(), before.groupIndex);
        }
    }

    void measurementTraceChoicesAreOffered()
    {
        // The first argument is the current operator: 1 selects Bob, the index the window shows
        // and the name found in the settings after OK.
        settings->setOperators(1, {QStringLiteral("Ann"), QStringLiteral("Bob")});
        Sorfile trace(settings.get(), true);
        prepareTwoWavelengthTrace(trace);
        trace.setTwoWavelengthsChosen(true);
        bool two = false;
        // Called for its effect and not for its result: the same call at the end of the test is to
        // report what the window changed, not what the preparation did.
        trace.takeParameterChanges(two);

        Parameters *window = openOn(trace);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The entries are 1310, 1550 and 1310+1550 nm, so the choice of both wavelengths made
        // above is index 2.
        QCOMPARE(box(window, "tbWavelength")->count(), 3);
        QCOMPARE(window->GetWavelengthIndex(), 2);
        QCOMPARE(box(window, "tbRange")->count(), 10);
        for (const char *name : {"tbWavelength", "tbRange", "tbPulse", "tbResolution", "tbAT"})
            QVERIFY2(box(window, name)->isEnabled() && !box(window, name)->isEditable(), name);
        // A copy of the indices that the window was filled from. They are quint8, and the casts
        // below are there because QCOMPARE wants the same type on both sides.
        const MeasurementParameters mp = trace.measurementParameters();
        QCOMPARE(window->GetRangeIndex(), int(mp.rangeIndex));
        QCOMPARE(window->GetPulseIndex(), int(mp.pulseIndex));
        QCOMPARE(window->GetResolutionIndex(), int(mp.resolutionIndex));
        QCOMPARE(window->GetAveragingIndex(), int(mp.averagingIndex));
        QVERIFY(!child<QToolButton>(window, "bEditOperators")->isHidden());
        QCOMPARE(window->GetOperators(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
        QCOMPARE(window->GetOperatorIndex(), 1);
        QVERIFY(edit(window, "tbGI2")->isVisible());
        QCOMPARE(child<QLabel>(window, "lGI")->text(), QStringLiteral("Group index (1310)"));
        QCOMPARE(child<QLabel>(window, "lGI2")->text(), QStringLiteral("Group index (1550)"));
        // Trailing zeros are dropped: 146700 gives 1.467 and not 1.4670.
        QCOMPARE(window->GetGroupIndex(), QStringLiteral("1.467"));
        QCOMPARE(window->GetSecondGroupIndex(), QStringLiteral("1.4695"));
        QVERIFY(edit(window, "tbTmplFullName")->isEnabled());
        QCOMPARE(edit(window, "tbTmplFullName")->text(), QStringLiteral("OTDRXXXXNM"));
        snapshot(window, QStringLiteral("parameters-measurement"));

        // The user goes from 1310+1550 nm to 1550 nm at 0.6 km with the 4 ns pulse.
        choose(window, "tbWavelength", 1);
        choose(window, "tbRange", 1);
        // Pulse 0 switches high resolution on, pulse 1 switches it off, and going back to 0
        // switches it on again. The last choice of the pulse decides what the trace gets on OK.
        choose(window, "tbPulse", 0);
        QVERIFY(window->GetHighResolution());
        choose(window, "tbPulse", 1);
        QVERIFY(!window->GetHighResolution());
        choose(window, "tbPulse", 0);
        choose(window, "tbAT", 4);
        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QVERIFY(reader.accepted);

        const MeasurementParameters after = trace.measurementParameters();
        QCOMPARE(after.wavelengthIndex, quint8(1));
        QCOMPARE(after.rangeIndex, quint8(1));
        QCOMPARE(after.pulseIndex, quint8(0));
        // No step chose a resolution. The expected index is the default worked out for the new
        // range and pulse, not the one the window opened with.
        QCOMPARE(after.resolutionIndex, quint8(myutils::defaultResolutionIndex(1, true, 1, 1)));
        QCOMPARE(after.averagingIndex, quint8(4));
        QVERIFY(trace.highResolutionChosen());
        QVERIFY(!trace.twoWavelengthsChosen());
        // Going from both wavelengths to one counts as a parameter change, and the call writes the
        // new state, false, into two.
        QVERIFY(trace.takeParameterChanges(two));
        QVERIFY(!two);
        // Nobody typed a group index. Choosing 1550 nm brings in the 146950 stored for that
        // wavelength, and readWindow() reports this as a change.
        QCOMPARE(trace.groupIndex(), 146950);
        QVERIFY(reader.groupIndexChanged);
        QCOMPARE(settings->operatorName(), QStringLiteral("Bob"));
        QCOMPARE(settings->waveGroupIndices()[1], 146950);
    }

    void runningMeasurementFixesTheChoices()
    {
        Sorfile trace(settings.get(), true);
        trace.initNewMeasurement(1, 0, 0, 0, 1310, 1, {}, QString(), QString(), QString(), 1, settings.get());
        // The second argument says that a measurement is running. The five measurement boxes are
        // then fixed, while thresholds, template and cable can still be edited.
        QScopedPointer<Parameters> window(openOn(trace, true));
        for (const char *name : {"tbWavelength", "tbRange", "tbPulse", "tbResolution", "tbAT"})
            QVERIFY2(!box(window.data(), name)->isEnabled(), name);
        QVERIFY(edit(window.data(), "tbLT")->isEnabled());
        QVERIFY(edit(window.data(), "tbTmplTitle")->isEnabled());
        QVERIFY(box(window.data(), "tbCable")->isEnabled());
        // The window is not shown in this test, so isVisible() would be false for all its widgets
        // and prove nothing; isHidden() is asked instead.
        QVERIFY(child<QGroupBox>(window.data(), "gbHighResolution")->isHidden());

        // A single-wavelength module cannot change its wavelength even before a measurement.
        QScopedPointer<Parameters> idle(openOn(trace, false));
        QVERIFY(!box(idle.data(), "tbWavelength")->isEnabled());
        QVERIFY(box(idle.data(), "tbRange")->isEnabled());
    }

    // An instrument whose lists are empty leaves its indices as they were (not 255).
    void emptyChoiceBoxesKeepTheIndices()
    {
        Sorfile trace(settings.get(), true);
        // For module type 9 the wavelength list comes out empty, as the count below confirms. The
        // indices are set after this call so that they differ from 0 and a loss would show.
        trace.initNewMeasurement(9, 0, 0, 0, 1310, 0, {}, QString(), QString(), QString(), 1, settings.get());
        MeasurementParameters mp = trace.measurementParameters();
        mp.wavelengthIndex = 1;
        mp.averagingIndex = 3;
        mp.rangeIndex = 2;
        trace.setMeasurementParameters(mp);
        Parameters *window = openOn(trace);
        QCOMPARE(box(window, "tbWavelength")->count(), 0);
        QCOMPARE(window->GetAveragingIndex(), 3);
        // Empties a box that had a valid entry. Its current index becomes -1, which would turn
        // into 255 if it were stored as a quint8; the index 3 must stay instead.
        box(window, "tbAT")->clear();
        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        const MeasurementParameters after = trace.measurementParameters();
        QCOMPARE(after.wavelengthIndex, quint8(1));
        QCOMPARE(after.averagingIndex, quint8(3));
        QCOMPARE(after.rangeIndex, quint8(2));
    }

    void templatePreviewAndFlags()
    {
        Sorfile trace(settings.get(), true);
        trace.initNewMeasurement(1, 0, 0, 0, 1310, 2, {}, QString(), QString(), QString(), 1, settings.get());
        Parameters *window = openOn(trace);
        window->show();
        QLineEdit *preview = edit(window, "tbTmplFullName");
        // The preview is the title followed by one placeholder for each part switched on. At first
        // that is OTDR and XXXXNM; the range adds XXKM. With the wavelength off and pulse,
        // resolution and averaging on, it becomes OTDR, XXKM, XXNS, XM and XXS.
        QCOMPARE(preview->text(), QStringLiteral("OTDRXXXXNM"));
        click(window, "rbTmplRangeOn");
        QCOMPARE(preview->text(), QStringLiteral("OTDRXXXXNMXXKM"));
        click(window, "rbTmplWaveOff");
        click(window, "rbTmplPulseOn");
        click(window, "rbTmplResolutionOn");
        click(window, "rbTmplAverageOn");
        QCOMPARE(preview->text(), QStringLiteral("OTDRXXKMXXNSXMXXS"));
        click(window, "rbAutosaveOn");

        const QList<QPair<QString, QString>> titles{{QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
                                                    {QStringLiteral("."), QStringLiteral("a_b_c")},
                                                    {QStringLiteral(".."), QStringLiteral("a_b_c")},
                                                    {QStringLiteral("  "), QStringLiteral("a_b_c")},
                                                    {QString(), QStringLiteral("a_b_c")},
                                                    {QStringLiteral("Line 7"), QStringLiteral("Line 7")}};
        for (const auto &title : titles) {
            typeInto(window, "tbTmplTitle", title.first);
            QCOMPARE(window->GetTemplateTitle(), title.second);
        }
        QCOMPARE(preview->text(), QStringLiteral("Line 7XXKMXXNSXMXXS"));
        // setText() sends no editingFinished(), so the check made on leaving the field has not run
        // and the text is still unchecked when OK is clicked.
        edit(window, "tbTmplTitle")->setText(QStringLiteral(".."));

        ScriptedDialogs dialogs;
        // The answers are used in order, one for each click on bTmplFolder: first a folder, then a
        // null string that stands for a cancelled dialog and must leave the folder as it was.
        dialogs.fileNames << QStringLiteral("/data/autosave") << QString();
        click(window, "bTmplFolder");
        QCOMPARE(window->GetAutosaveFolder(), QStringLiteral("/data/autosave"));
        click(window, "bTmplFolder"); // cancelled
        QCOMPARE(window->GetAutosaveFolder(), QStringLiteral("/data/autosave"));
        QCOMPARE(dialogs.shown.value(0).title, QStringLiteral("Select autosave directory"));

        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk"); // ".." typed without leaving the field is refused as well
        QCOMPARE(settings->templateTitle(), QStringLiteral("Line 7"));
        // The five options switched on give five bits, 0x3E together. Comparing the whole byte
        // also proves that bit 0x01 is clear.
        QCOMPARE(settings->templateFlags().bits, quint8(0x20 | 0x02 | 0x04 | 0x08 | 0x10));
        QCOMPARE(settings->autosaveFolder(), QStringLiteral("/data/autosave"));
    }

    void operatorsEditor_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel leaves the list") << false;
        QTest::newRow("ok takes the edited list") << true;
    }

    void operatorsEditor()
    {
        QFETCH(bool, confirm);
        settings->setOperators(0, {QStringLiteral("Ann"), QStringLiteral("Bob")});
        Sorfile trace(settings.get(), true);
        trace.initNewMeasurement(1, 0, 0, 0, 1310, 2, {}, QString(), QString(), QString(), 1, settings.get());
        Parameters *window = openOn(trace);
        window->show();
        click(window, "bEditOperators");
        OperatorsWidget *editor = nullptr;
        // click() has returned with the editor still open, so the test can go on working with it.
        // It is a window of its own and is looked up among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<OperatorsWidget *>(w))
                editor = e;
        QVERIFY(editor);
        QCOMPARE(editor->operatorNames(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
        QListWidget *list = editor->findChild<QListWidget *>(QStringLiteral("lwOperators"));
        // takeItem() hands the item over to the caller, so it has to be deleted here. This removes
        // Ann and leaves Bob as row 0.
        delete list->takeItem(0);
        list->setCurrentRow(0);
        click(editor, confirm ? "bOk" : "bCancel");

        const QStringList expected = confirm ? QStringList{QStringLiteral("Bob")}
                                             : QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
        QCOMPARE(window->GetOperators(), expected);
        // Index 0 is right in both rows, but it means Ann after Cancel and Bob after OK.
        QCOMPARE(window->GetOperatorIndex(), 0);
        QCOMPARE(settings->operatorList().size(), 2); // only OK of the window stores them
        Reader reader;
        connectReader(window, trace, reader);
        click(window, "bOk");
        QCOMPARE(settings->operatorList(), expected);
    }

    void closingIsReportedOnce_data()
    {
        // Each step is a small command: "close" calls close(), "escape:" and a widget name presses
        // Escape in that widget, and anything else is the name of a button to click.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ok") << QStringList{"bOk"} << true;
        QTest::newRow("cancel") << QStringList{"bCancel"} << false;
        QTest::newRow("close button") << QStringList{"close"} << false;
        // Escape from wherever the focus is: a text field, a masked number field, a choice box.
        QTest::newRow("escape in a text field") << QStringList{"escape:tbComment"} << false;
        QTest::newRow("escape in a number field") << QStringList{"escape:tbGI"} << false;
        QTest::newRow("escape in a choice box") << QStringList{"escape:tbRange"} << false;
        // After OK the window is closed but not yet deleted, so close() can still be called and
        // must not cause a second Closing or undo the acceptance.
        QTest::newRow("ok then closed again") << QStringList{"bOk", "close"} << true;
        QTest::newRow("closed by the opener with the editor open")
            << QStringList{"bEditOperators", "close"} << false;
    }

    void closingIsReportedOnce()
    {
        QFETCH(QStringList, steps);
        Sorfile trace(settings.get(), true);
        trace.initNewMeasurement(1, 0, 0, 0, 1310, 2, {}, QString(), QString(), QString(), 1, settings.get());
        trace.setHasData(true);
        // Taken before the range is changed, to tell afterwards whether the measurement choices in
        // the trace differ.
        const quint64 choices = trace.measurementChoices();
        // A QPointer becomes null when its object is deleted, which lets the end of the test check
        // that the window has gone.
        QPointer<Parameters> window = openOn(trace);
        window->show();
        QVERIFY(!window->IsAccepted());
        // One measurement choice and one text are changed before the steps run. An accepted window
        // must bring both into the trace, any other must bring neither.
        choose(window, "tbRange", 0);
        edit(window, "tbComment")->setText(QStringLiteral("changed"));
        Reader reader;
        connectReader(window, trace, reader);
        for (const QString &step : steps) {
            if (step == QLatin1String("close")) {
                window->close();
            } else if (step.startsWith(QLatin1String("escape:"))) {
                // Looked up as a plain QWidget because the field may be a line edit or a combo
                // box. mid(7) cuts off "escape:", so "escape:tbGI" leaves tbGI.
                auto *field = child<QWidget>(window, step.mid(7).toLatin1().constData());
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Escape);
            } else
                click(window, step.toLatin1().constData());
        }
        QCOMPARE(reader.closings, 1);
        QTEST(reader.accepted, "accepted");
        QCOMPARE(trace.isModified(), reader.accepted);
        QCOMPARE(trace.measurementChoices() != choices, reader.accepted);
        // Closing only schedules the deletion; without this call the pointer would still be set
        // and the next check would fail.
        deleteClosedWindows();
        QVERIFY2(window.isNull(), "the closed window is deleted");
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<OperatorsWidget *>(w), "the editor is closed with the window");
    }

    // Pictures of the four tabs in Russian (set OVIX_SNAPSHOT_DIR to keep them); the texts of
    // this window come from the program's catalogue once it has them.
    void russianSnapshots()
    {
        // snapshot() would save nothing without the directory, so the test is skipped rather than
        // passed with no result.
        if (qEnvironmentVariable("OVIX_SNAPSHOT_DIR").isEmpty())
            QSKIP("OVIX_SNAPSHOT_DIR is not set");
        // Has to exist before the windows are built, so that their texts can be translated, and it
        // stays in scope until both have been deleted.
        const RussianCatalogue catalogue(true);
        if (!catalogue.isReady())
            QSKIP("no Russian catalogue");
        Sorfile file(settings.get(), false);
        fillFileTrace(file);
        // These windows are never closed, so scoped pointers own them. Each is declared after its
        // trace and is therefore deleted before it.
        QScopedPointer<Parameters> window(openOn(file));
        snapshot(window.data(), QStringLiteral("parameters-file-ru"));
        Sorfile measurement(settings.get(), true);
        prepareTwoWavelengthTrace(measurement);
        QScopedPointer<Parameters> second(openOn(measurement));
        snapshot(second.data(), QStringLiteral("parameters-measurement-ru"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestParameters)
#include "tst_parameters.moc"
