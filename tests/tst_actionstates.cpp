/*
 * Checks which commands are enabled, checked and shown for the active window. A row of
 * table_data() pairs an ActiveWindowState with the full column of letters expected for it; table()
 * runs ActionStates::forWindow() on the state and compares command by command. Two columns are
 * written out in full, for no window and for a plain .sor window, and the other rows use one of
 * them as it is or patch it through with(), so a row shows just what its flags change.
 * calcModeChecks() tests the choice of calculation mode on its own.
 */
#include <QtTest>

#include "app/ActionStates.h"
#include "support/ActionStateFields.h"

using Expected = QMap<QString, QString>; // command source text -> state letters

// addColumn and QFETCH need the type known to Qt's meta-type system. Expected needs no such line,
// because Qt declares a QMap of known types itself.
Q_DECLARE_METATYPE(ActiveWindowState)

namespace
{

// The table of states by window kind, written out from the rules rather than from the code.
Expected noWindowColumn()
{
    // Also the base of the older-format column in table_data(), so a change here moves that row's
    // expectations too.
    Expected e;
    for (const char *name : {"Add trace", "Close trace", "Close window", "Save", "Save as...", "Print",
                             "Previous file", "Next file", "Parameters", "Zoom in X", "Zoom out X",
                             "Zoom in Y", "Zoom out Y", "Cancel zoom", "Autoanalysis"})
        e[name] = "d";
    e["Area zoom"] = "du";
    e["Show side panel"] = "dc";
    e["Show grid"] = "dc";
    // One calculation mode keeps its check mark without a window, and it is this one even when
    // stale flags name another.
    e["Attenuation 2P"] = "dc";
    for (const char *mode : {"Attenuation 5P", "Losses 2PA", "Losses LSA", "Return losses (ORL)",
                             "Reflection coefficient (REF)"})
        e[mode] = "du";
    e["Show event table"] = "duv";
    e["Filter"] = "duv";
    e["Show cable map"] = "h";
    e["Logarithmical scale"] = "h";
    e["Shortening coefficient..."] = "h";
    return e;
}

// A .sor window with three traces, zoomed in on neither axis, side panel and event panel
// shown, grid on, "Losses LSA" chosen, filter off.
TraceWindowFlags plainSorFlags()
{
    TraceWindowFlags w;
    w.fileTraceCount = 3;
    w.zoom.zoomInX = true;
    w.zoom.zoomInY = true;
    w.zoom.areaZoom = true;
    w.sidePanelVisible = true;
    w.gridShown = true;
    // The index counts from 0, so 3 is the fourth mode, "Losses LSA", the one plainSorColumn()
    // expects checked.
    w.calcMode = 3;
    w.eventPanelVisible = true;
    return w;
}

// Zooming out and "Cancel zoom" are disabled here because plainSorFlags() sets just the two
// zoom-in flags and the area flag.
Expected plainSorColumn()
{
    Expected e;
    for (const char *name :
         {"Add trace", "Close trace", "Close window", "Save", "Save as...", "Print", "Previous file",
          "Next file", "Parameters", "Zoom in X", "Zoom in Y", "Autoanalysis"})
        e[name] = "e";
    e["Zoom out X"] = "d";
    e["Zoom out Y"] = "d";
    e["Cancel zoom"] = "d";
    e["Area zoom"] = "eu";
    e["Show side panel"] = "ec";
    e["Show grid"] = "ec";
    for (const char *mode : {"Attenuation 2P", "Attenuation 5P", "Losses 2PA", "Return losses (ORL)",
                             "Reflection coefficient (REF)"})
        e[mode] = "eu";
    e["Losses LSA"] = "ec";
    e["Show event table"] = "ecv";
    e["Filter"] = "euv";
    e["Show cable map"] = "h";
    e["Logarithmical scale"] = "h";
    e["Shortening coefficient..."] = "h";
    return e;
}

// Takes the column by value, so the caller's base stays as it was. A key the base lacks is added
// rather than refused: a misspelt command turns the 29 entries into 30, and the size comparison in
// table() then fails.
Expected with(Expected e, const Expected &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        e[it.key()] = it.value();
    return e;
}

ActiveWindowState sor(const TraceWindowFlags &flags)
{
    return {ActiveWindowKind::Sor, flags};
}

} // namespace

class TestActionStates : public QObject
{
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<ActiveWindowState>("state");
        QTest::addColumn<Expected>("expected");

        QTest::newRow("no window") << ActiveWindowState{} << noWindowColumn();
        // Whatever flags a window left behind, "none" ignores them.
        QTest::newRow("no window, stale flags")
            << ActiveWindowState{ActiveWindowKind::None, plainSorFlags()} << noWindowColumn();

        QTest::newRow("sor") << sor(plainSorFlags()) << plainSorColumn();

        // Nine and ten traces pin the limit from both sides: at nine another trace can still be
        // added, at ten "Add trace" is disabled and nothing else changes.
        TraceWindowFlags nine = plainSorFlags();
        nine.fileTraceCount = 9;
        QTest::newRow("sor, 9 traces") << sor(nine) << plainSorColumn();
        TraceWindowFlags ten = plainSorFlags();
        ten.fileTraceCount = 10;
        QTest::newRow("sor, 10 traces") << sor(ten) << with(plainSorColumn(), {{"Add trace", "d"}});

        // Editing disables commands without touching their check marks: the chosen mode goes from
        // "ec" to "dc", not to "du", and the event table stays checked.
        TraceWindowFlags editing = plainSorFlags();
        editing.editing = true;
        QTest::newRow("sor, editing events")
            << sor(editing)
            << with(plainSorColumn(), {{"Save", "d"},
                                       {"Save as...", "d"},
                                       {"Print", "d"},
                                       {"Autoanalysis", "d"},
                                       {"Show event table", "dcv"},
                                       {"Filter", "duv"},
                                       {"Attenuation 2P", "du"},
                                       {"Attenuation 5P", "du"},
                                       {"Losses 2PA", "du"},
                                       {"Losses LSA", "dc"},
                                       {"Return losses (ORL)", "du"},
                                       {"Reflection coefficient (REF)", "du"}});

        TraceWindowFlags measuring = plainSorFlags();
        measuring.measuring = true;
        QTest::newRow("sor, measuring")
            << sor(measuring)
            << with(plainSorColumn(),
                    {{"Save", "d"}, {"Save as...", "d"}, {"Print", "d"}, {"Autoanalysis", "d"}});

        TraceWindowFlags zoomed = plainSorFlags();
        // The values follow the member order of the zoom flags. The one false goes with "Zoom in
        // X", the only zoom command this row expects disabled, so reordering those members would
        // shift the case.
        zoomed.zoom = {false, true, true, true, true, true};
        zoomed.areaZoomArmed = true;
        zoomed.sidePanelVisible = false;
        zoomed.gridShown = false;
        zoomed.eventPanelVisible = false;
        zoomed.filterOn = true;
        QTest::newRow("sor, zoomed, area zoom armed, panels off, filtered")
            << sor(zoomed)
            << with(plainSorColumn(), {{"Zoom in X", "d"},
                                       {"Zoom out X", "e"},
                                       {"Zoom out Y", "e"},
                                       {"Cancel zoom", "e"},
                                       {"Area zoom", "ec"},
                                       {"Show side panel", "eu"},
                                       {"Show grid", "eu"},
                                       {"Show event table", "euv"},
                                       {"Filter", "ecv"}});

        TraceWindowFlags badMode = plainSorFlags();
        // The valid modes are 0 to 5. One past the end is not clamped to the last mode: no mode is
        // checked, and all six stay enabled.
        badMode.calcMode = 6;
        QTest::newRow("sor, mode out of range")
            << sor(badMode) << with(plainSorColumn(), {{"Losses LSA", "eu"}});

        // Older-format window: its own flags matter only for zoom and the side panel.
        TraceWindowFlags older = plainSorFlags();
        // Ten traces, measuring and editing would each disable something in a .sor window. Here
        // they are set to show that they have no effect: "Save" and "Print" stay enabled.
        older.fileTraceCount = 10;
        older.measuring = true;
        older.editing = true;
        Expected olderColumn = with(noWindowColumn(), {{"Close window", "e"},
                                                       {"Save", "e"},
                                                       {"Save as...", "e"},
                                                       {"Print", "e"},
                                                       {"Previous file", "e"},
                                                       {"Next file", "e"},
                                                       {"Zoom in X", "e"},
                                                       {"Zoom in Y", "e"},
                                                       {"Area zoom", "eu"},
                                                       {"Show side panel", "ec"},
                                                       {"Show grid", "du"},
                                                       {"Show event table", "h"},
                                                       {"Filter", "h"},
                                                       {"Show cable map", "v"},
                                                       {"Logarithmical scale", "v"},
                                                       {"Shortening coefficient...", "v"}});
        QTest::newRow("older format") << ActiveWindowState{ActiveWindowKind::Older, older} << olderColumn;
    }

    void table()
    {
        QFETCH(ActiveWindowState, state);
        QFETCH(Expected, expected);

        const auto actual = actionStatesByCommand(ActionStates::forWindow(state));
        // The size check catches a command that is expected but not reported. The loop catches the
        // reverse, since value() gives an empty string for a name the column lacks.
        QCOMPARE(actual.size(), expected.size());
        for (const auto &field : actual)
            QVERIFY2(actionStateLetters(field.second) == expected.value(field.first),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(field.first, actionStateLetters(field.second),
                                         expected.value(field.first))));
    }

    void calcModeChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("checkedIndex"); // -1: none
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 5 << 5;
        QTest::newRow("above") << 6 << -1;
        QTest::newRow("negative") << -1 << -1;
    }

    void calcModeChecks()
    {
        QFETCH(int, mode);
        QFETCH(int, checkedIndex);
        const auto checks = ActionStates::calcModeChecks(mode);
        // With checkedIndex -1 the comparison is false for each i, so the same loop also demands
        // that no mode is checked.
        for (int i = 0; i < ActionStates::calcModeCount; ++i)
            QCOMPARE(checks[i], i == checkedIndex);
    }
};

// Runs with a QCoreApplication, so no display is needed: the states are computed from plain flags
// without a window.
QTEST_GUILESS_MAIN(TestActionStates)
#include "tst_actionstates.moc"
