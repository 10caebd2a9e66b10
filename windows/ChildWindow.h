#pragma once

#include "document/CursorReadoutTexts.h"
#include "document/EventEdit.h"
#include "document/FivePointMarkers.h"
#include "document/MeasuredBlock.h"
#include "document/MeasurementParameters.h"
#include "document/TracePoints.h"
#include "document/TraceWindowTypes.h"
#include "platform/ByteFiles.h"
#include "plotting/DrawnLabel.h"
#include "windows/DocumentSaves.h"
#include "windows/TracePlotClient.h"
#include "windows/TracePlotView.h"
#include "windows/TraceWindowCapabilities.h"
#include "windows/TraceWindowFlags.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPen>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InfoBox;
class Parameters;
class ProgramSettings;
class QComboBox;
class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;
class Sorfile;
class SorTraceItem;
class TraceDocument;
class TraceItem;
struct PrintItem;

namespace Ui
{
class ChildWindow;
}

// The trace window: up to ten traces on one plot with scroll bars and an overview map, the
// traces' information boxes in a side panel, an event table above the plot and a status bar
// with the calculation mode, the cursor mode and the cursor read-outs. The window owns its
// traces (they are its QObject children); a trace that leaves the window is deleted, and no
// member names it any more. GUI thread only.
//
// The plot (zoom, scroll bars, overview map, cursors A and B, hover line, mouse and keys) is the
// window's TracePlotView; the window is its client: it paints the traces and keeps the
// five-point markers and the read-outs. Each shown trace is a trace item of the window's list
// (TraceItem), which paints it and keeps how it is shown. The older-format window (TZKWindow)
// derives from this frame and shows its document through one TzkTraceItem.
//
// The class is spread over several files, one per concern: ChildWindow.cpp (frame, traces,
// active trace, texts, closing), ChildWindowPlot.cpp (painting for the plot view, levels and
// markers), ChildWindowCursors.cpp (cursor read-outs and moves, keys), ChildWindowModes.cpp
// (calculation modes, five-point markers),
// ChildWindowEvents.cpp (event table, automatic analysis), ChildWindowEventEditor.cpp (adding,
// editing and deleting events), ChildWindowParameters.cpp (the parameters window) and the files
// of the traces leaving (saving, autosave and CSV export, closing, filter).
class ChildWindow : public QMainWindow, protected TracePlotClient
{
    Q_OBJECT

public:
    static constexpr int maxTraces = 10;

    /// settings: the program's settings, kept, not owned; may be null (tests).
    explicit ChildWindow(ProgramSettings *settings, QWidget *parent = nullptr);
    ~ChildWindow() override;

    // --- traces (ChildWindow.cpp) --------------------------------------------------------------
    /// Shows the first trace of a new window; takes ownership.
    void setFirstTrace(Sorfile *trace);
    /// Adds a trace; takes ownership. The caller repaints (redrawPlot) when the window is shown.
    void addTrace(Sorfile *trace, bool activate, TraceRole role);
    bool canAddTrace() const { return capabilities().addsTraces && traceCount() < maxTraces; }
    /// Makes trace the reference of the cursors, events and zoom; with rescale the zoom and the
    /// cursors keep their distances on the new trace.
    void setActiveTrace(Sorfile *trace, bool rescale);
    bool hasTrace() const { return traceShown; }
    /// What the window offers the main window's commands.
    virtual TraceWindowCapabilities capabilities() const { return {}; }
    /// The file of the active trace (the older-format window: of its document).
    virtual QString activeFilePath() const;
    virtual QString activeFileName() const;
    Sorfile *activeTraceDocument() const { return activeTrace(); }
    /// The window's .sor traces in the order added.
    QList<Sorfile *> traceList() const;
    int traceCount() const;
    /// Whether trace is one of the window's .sor traces.
    bool holdsTrace(const Sorfile *trace) const { return trace && item(trace); }
    /// How the window shows a trace of its plot (its colour, visibility, box and scale), or null.
    SorTraceItem *item(const Sorfile *trace) const;
    /// The information box of a trace of the window, or null.
    InfoBox *infoBox(const Sorfile *trace) const;
    /// The active trace first, then every other visible .sor trace in order.
    QList<Sorfile *> visibleTraces() const;
    /// What a report of the window prints: its visible traces (the older-format window: its document).
    virtual QList<TraceDocument *> printedDocuments() const;
    /// Ratio of the lengths (points x spacing / group index) of trace b to trace a; 1 when
    /// either length cannot be used.
    static double traceLengthRatio(const Sorfile *a, const Sorfile *b);
    QColor paletteColor(int index) const;

    bool toggleSidePanel();
    void resetSplitter();
    void fillPrintView(PrintItem &item) const;
    /// The window's state behind the main window's actions.
    virtual TraceWindowFlags actionStates() const;
    bool closeForExit(bool &yesToAll, bool &noToAll);
    void retranslate();
    void updateEventSummary();

    // --- plot (TracePlotView; ChildWindowPlot.cpp paints for it) ------------------------------
    /// Zoom, scroll, cursors A and B and the mouse on the plot, for the main window, the print
    /// view and the tests.
    TracePlotView &plotView() { return *plot; }
    const TracePlotView &plotView() const { return *plot; }
    /// Renders the traces into the cached plot and map images.
    void redrawPlot(bool keepRelativeScroll);
    /// First line of the hover box: distance and level under the hover line (active trace needed).
    QString hoverText() const override;
    /// Panel y of a level in dB (0 or negative, as Sorfile::levelAt gives it) on the active
    /// trace's level axis: the same range rule as the painted trace and its grid.
    int levelPixel(double level) const;
    /// The active trace's event labels as the last painting placed them.
    const QVector<DrawnLabel> &drawnLabels() const { return m_drawnLabels; }

    // --- cursors, markers and calculation modes (ChildWindowCursors.cpp, ChildWindowModes.cpp) ---
    // x arguments are plot-panel pixels; positions are data points of the active trace.
    /// Switches the calculation mode; updateCombo: cbMode shows it; notifyMenu: SetMenuCalcMode.
    void setCalcMode(int mode, bool updateCombo, bool notifyMenu);
    /// Computes the result of the calculation mode into the status bar; reset in the five-point
    /// mode places the markers across the visible plot (unless an event is being edited).
    void updateCalcResult(bool reset);
    /// Read-outs and result from the stored positions; moves nothing.
    void updateCursorReadouts();
    /// A key the main window passes on: the plot view's arrow keys and W.
    void handleKey(int key, int repeatCount);
    int calculationMode() const { return calcMode; }
    /// The markers of the five-point mode; those of the edited event while one is edited.
    const FivePointMarkers::Markers &fivePointMarkers() const
    {
        return m_edit ? m_edit->markers() : m_markers;
    }
    /// The read-outs of the active trace, as the status bar shows them; "---" without one.
    QString cursorText(bool isA) const;
    QString lossText() const;
    QString lsaText() const;
    QString orlText() const;
    /// The read-outs of any trace of the window where the cursors cross its curve (reports).
    QString cursorText(const Sorfile &trace, bool isA) const;
    QString lossText(const Sorfile &trace) const;
    QString lsaText(const Sorfile &trace) const;
    QString orlText(const Sorfile &trace) const;
    /// All five read-outs of a trace of the window, as its information items show them.
    CursorReadoutTexts cursorReadouts(const Sorfile &trace) const;

public slots:
    /// The main window's Mode menu (fromMenu true): the combo box follows, the menu is not told.
    void changeCalcMode(int mode, bool fromMenu);

public:
    // --- event table and editor (ChildWindowEvents.cpp, ChildWindowEventEditor.cpp) --------------
    void fillEventTable();
    /// Brings cursors beyond the active trace's end back onto it after its points changed from
    /// pointsBefore.
    void keepCursorsOnTrace(int pointsBefore);
    void updateEventButtons();
    void setEventEditMode(bool editing, bool lastEvent, int typeIndex);
    /// Shows or hides the event panel; returns the new visibility.
    bool toggleEventTable();
    /// Replaces the trace's events by those of the event search and puts the cursors on the
    /// section before the last event (not in the five-point mode). A missing search library
    /// keeps the events and tells the user.
    void autoanalyseTrace(Sorfile *trace);
    /// Closes the editor keeping the edited events.
    void leaveEventEditMode();
    /// Closes the editor and brings back the events from before the edit.
    void cancelEventEdit();
    bool isEditingEvent() const { return m_edit.has_value(); }
    /// The measurement intake marks the window measuring at the start and clears it at the end.
    /// While it is set no event can be added, edited or deleted (each measured block replaces the
    /// measurement trace's events), and starting cancels an open edit.
    void setMeasuring(bool on);
    /// The context menu's commands on the table's selected row.
    void editSelectedEvent();
    void deleteSelectedEvent();

public slots:
    /// The main window's Autoanalysis command: the event search on the active trace.
    void runAutoanalysis();
    void on_bAddEvent_clicked();
    void on_bOkEvent_clicked();
    void on_bCancelEvent_clicked();
    void on_bDeleteEvent_clicked();
    void on_cbEventType_activated(int index);
    void on_chbEndOfFiber_clicked();
    void ShowEventTableMenu(QPoint pos);
    void onEventTableTextChanged(int row, int column);
    void onEventTableRowChanged(int row);

public:
    // --- parameters window (ChildWindowParameters.cpp) ------------------------------------------
    /// Opens the parameters window for the active trace (it does not block).
    void showParameters();
    Parameters *openParametersWindow() const;

private:
    void applyMeasurementChoices(Sorfile *trace);
    void tellChangedDefaults(const QStringList &lines);

public slots:
    void OnParametersClosed(Parameters *window);

public:
    // --- measurement intake (ChildWindowMeasurement.cpp) ----------------------------------------
    // The main window relays the instrument's reports here (GUI thread, queued signals).

    /// Start (automatic: the instrument chooses pulse width and range; finished false) or end
    /// (finished true: final texts, automatic analysis, autosave when the template says so,
    /// the choices remembered for the next measurement) of a measurement.
    /// A new measurement is a new document: at the start each measurement trace that holds an
    /// earlier measurement (its samples, or the file they were saved to) is named as a new
    /// measurement not saved yet and has no file any more, the measurement trace with
    /// newMeasurementNumber, the second-wavelength trace with 0 (as when it is made). A trace
    /// still as it was prepared keeps its name.
    void setMeasurementState(bool automatic, bool finished, int newMeasurementNumber = 0);
    /// Whether a start now makes the measurement trace a new document (and so takes a number).
    bool holdsEarlierMeasurement() const;
    /// One measured block: a 1550 nm block goes to the second-wavelength trace when there is one.
    /// A block that no trace of the window can take (the measurement trace has left, the
    /// instrument was lost, or its length is wrong) is ignored. percent -1 leaves the bar.
    void onProgress(MeasuredBlock block);
    /// The same block given piece by piece.
    void onProgress(const TracePoints &samples, int count, quint16 lowest, quint16 highest,
                    MeasurementParameters mp, int elapsedSeconds, int percent, short wavelength);
    /// The eight choice bytes of the measurement trace (byte 0 lowest); 0 without one.
    quint64 measurementChoices() const;
    /// The instrument is lost: traces with data stay as ordinary traces, an empty measurement
    /// trace leaves the window.
    void onDeviceDisconnected();
    /// -1 hides the indicator; 0 good; anything else bad.
    void setConnectionQuality(int quality);
    bool isConnectionQualityShown() const;
    const QProgressBar *measurementProgressBar() const { return progressBar; }
    /// Blocks come faster than anyone can see: their repaints are merged, one per frame.
    static constexpr int blockFrameMs = 33;
    /// Repaints made for measured blocks so far.
    int blockRepaintCount() const { return m_blockRepaints; }

private:
    void scheduleBlockRepaint();
    /// The repaint of the blocks taken so far, now (before the trace is analysed or let go).
    void flushBlockRepaint();
    void repaintBlocks();
    void showMeasurementRows(Sorfile *trace, const QString &averagingTime);
    /// A trace of an earlier measurement becomes a new, unsaved document with the number.
    void renewMeasurementDocument(Sorfile *trace, int measurementNumber);
    /// Whether a block of the running or last measurement reached the trace.
    bool measuredThisRun(const Sorfile *trace) const;
    /// The status bar's progress bar is shown only while a measurement runs.
    void showProgressBar(bool running);

public:
    // --- traces leaving (ChildWindowSaving.cpp: saving; ChildWindowAutosave.cpp: autosave and
    // CSV export; ChildWindowClosing.cpp: closing traces; ChildWindowFilter.cpp: the filter
    // switch and the information boxes' buttons) ----------------------------------------------
    // A failed write is shown to the user; the trace then keeps its name and modified flag.

    /// Writes the trace over its file; asks for a name (saveAs) when it has no file or the file
    /// has gone. force: write to its path without asking. True when the trace was written.
    bool save(Sorfile *trace, bool force);
    /// Asks for a name and writes .sor or CSV text; only a .sor file gives the trace its new
    /// name. True when the file was written; false when cancelled or failed.
    bool saveAs(Sorfile *trace);
    /// The active trace (the older-format window: its document) over its file, or under a new
    /// name; true when a file was written.
    virtual bool saveActiveTrace();
    virtual bool saveActiveTraceAs();
    /// Saves the measurement trace under the first free number of the autosave template's name,
    /// in the autosave folder or (intoTitleFolder) its subfolder named by the template title.
    void autosave(bool intoTitleFolder);
    /// Writes one CSV file per trace, beside its file or into outputDir when given; false
    /// when any could not be written (each failure is reported).
    bool exportCsv(bool withHeader, const QString &outputDir);
    /// Filtered or raw samples for every trace; remembered for the next window. Returns the new state.
    bool toggleFilter();
    /// Lets a trace go, after the stop-measurement and save-changes questions unless silent.
    /// False when the user cancelled (or a save it asked for failed): the trace stays. A silent
    /// close of the second-wavelength trace takes only that trace (the measurement goes on with
    /// one wavelength); otherwise the two measurement traces leave together. A trace that left
    /// is deleted, and no member names it any more.
    bool closeTrace(Sorfile *trace, bool silent);
    bool closeActiveTrace();
    /// Sets the trace's vendor cursors (100 ps) from the window's cursors, with the trace's own
    /// data spacing, before it is written.
    void storeCursorsInTrace(Sorfile *trace) const;
    Sorfile *measurementTraceDocument() const { return measurementTrace(); }
    Sorfile *secondTraceDocument() const { return secondTrace(); }
    bool isMeasuring() const { return measuring; }

public slots:
    // The buttons of a trace's information box (the sender).
    void InfoBoxCheckBoxClicked();
    void InfoBoxRadioButtonClicked();
    virtual void InfoBoxColorButtonClicked();
    virtual void InfoBoxCloseButtonClicked();

signals:
    void SetMenuCalcMode(int calcMode);
    void SetAreaScaleIconsSignal(bool zoomInX, bool zoomOutX, bool zoomInY, bool zoomOutY, bool areaZoom,
                                 bool cancelZoom, bool areaZoomOn);
    void AddRecentFileSignal(QString path);
    /// The measurement trace was autosaved to path.
    void AutosavedSignal(QString path);
    /// A file of the window is about to be written: a save, save as, autosave or CSV export.
    void SaveStartedSignal();
    void CloseSignal(ChildWindow *window);
    void StopMeasurementSignal();
    void AddModeSignal();
    void MeasureTraceClosed();
    void KeyPressedSignal(QKeyEvent *event, bool fromChildWindow);

public slots:
    void CBModeActivated(int index);
    void CBCursorsModeActivated(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    /// Shows a trace that is not one of the .sor traces (the older-format window's document) as
    /// the plot's trace; the window keeps the item.
    void showPlotItem(std::unique_ptr<TraceItem> item);

    // What the older-format window uses of the frame: its form, the settings, the status bar's
    // readouts and the side panel.
    Ui::ChildWindow *form() const { return ui; }
    ProgramSettings *programSettings() const { return settings; }
    /// One trace without calculation modes: no mode box, the cursors named A and B.
    void useFixedCursorNames();
    void showCursorReadouts(const QString &cursorA, const QString &cursorB, const QString &span);
    /// Puts a trace's information box into the side panel.
    void addToSidePanel(QWidget *box);
    void setTraceShown() { traceShown = true; }

    // The plot view's client (ChildWindowPlot.cpp, ChildWindowCursors.cpp); the older-format
    // window supplies its own document through the same functions.
    bool hasPlotTrace() const override { return activeItem != nullptr; }
    double pixelsPerPoint() const override;
    double maxZoomX() const override;
    double maxZoomY() const override;
    void paintTraces(QPixmap &image) override;
    void paintThumbnail(QPixmap &image) override;
    void paintMarkers(QPainter &painter) override;
    QVector<double> shownMarkerLines() const;
    void scheduleLabelRedraw();
    int levelOffsetAt(int marker) const override;
    bool fivePointMode() const override;
    double markerPosition(int marker) const override;
    void pressOtherMarker(int marker) override;
    void moveOtherMarker(int marker, double delta) override;
    void cursorMoved(bool isA, int x) override;
    void stepMarker(int delta) override;
    double keepInside(double position) const override;

    TracePlotView *plot = nullptr;

private:
    // Construction
    void createStatusBar();
    QLabel *addStatusLabel(const QString &name, int width, bool framed);
    void createPlotView();
    void prepareEventPanel();
    void addInfoBox(Sorfile *trace, TraceRole role, const QColor &color);
    /// Shows the document's texts in the trace's box.
    void updateInfoBox(const Sorfile *trace);
    QColor colorNotTaken(const QColor &preferred, const Sorfile *trace) const;
    QColor colorForRole(Sorfile *trace, TraceRole role);
    /// Gives a trace of the window its role. A window has one measurement trace and one second
    /// wavelength: a trace that held the role before stays as a trace from a file, and with a new
    /// measurement trace the second wavelength of the earlier one does too.
    void giveRole(SorTraceItem &shown, TraceRole role);
    /// The trace of the active item; null while the plot shows no .sor trace.
    Sorfile *activeTrace() const;
    /// The trace with a measurement role; null without one.
    Sorfile *traceWithRole(TraceRole role) const;
    Sorfile *measurementTrace() const { return traceWithRole(TraceMeasurement); }
    Sorfile *secondTrace() const { return traceWithRole(TraceSecondWavelength); }
    int fileTraceCount() const;
    void rescaleToActiveTrace(Sorfile *previous);
    void carryCursors(const Sorfile *previous);
    /// Takes a trace's item out of the list; null when the trace is not the window's.
    std::unique_ptr<SorTraceItem> takeItem(const Sorfile *trace);
    /// Level (dB, 0 or negative) of a trace at a position, at the scale of its last painting.
    double levelOf(const Sorfile &trace, double position) const;

    // Plot
    /// A fitted line of the calculation modes over a span of positions: level (dB) = slope x
    /// position + offset.
    struct FittedLine {
        double from = 0.0;
        double to = 0.0;
        double slope = 0.0;
        double offset = 0.0;
    };
    void drawFittedLine(QPainter &painter, const FittedLine &line);

    // Cursors and modes
    /// Status-bar labels of the cursors (or of marker 0) from the stored positions.
    void showCursorLabels();
    /// "distance; level dB" of a position of the active trace (which must exist).
    QString positionReadout(double position) const;
    QString positionReadout(const Sorfile &trace, double position) const;
    /// Where a position of the active trace lies on trace, as the plot lines the traces up;
    /// empty when either trace lacks a distance scale (or there is no active trace).
    std::optional<double> positionOn(const Sorfile &trace, double activePosition) const;
    /// Read-outs and result for a new active trace; the five-point markers are placed anew.
    void readoutsForNewTrace();
    /// Moves marker 0, 3, 4, 5 or 6 of the five-point mode by delta positions from where the
    /// markers stood (from), within the markers' rules; an edited event follows them.
    void move5PMarker(int marker, const FivePointMarkers::Markers &from, double delta);
    QString calcResultText(bool reset);
    /// The five-point loss as the status bar shows it; reset places the markers anew (not while an
    /// event is edited).
    QString fivePointResult(bool reset);
    /// The lines of the five-point mode: the edited event's while one is edited.
    const std::optional<TraceMath::TwoLineLoss> &fivePointFit() const;
    void placeFivePointMarkers();
    void setFivePointMarkers(const FivePointMarkers::Markers &m);
    void refitFivePoint();
    /// Position on the active trace of a position on trace (through the distance).
    double positionOnActiveTrace(const Sorfile *trace, double position) const;

    // Event table and editor
    void connectEventTable();
    void fillEventRow(int row, double start);
    /// Widens each column of the event table to its header and its longest text.
    void fitColumns();
    /// Gives the shown event panel the height of its table, up to what leaves the plot its room.
    void fitEventPanel();
    /// Ticks and locks "End of fiber" while the edited event is the end of the fibre.
    void showEndOfFiber();
    bool eventsLocked() const;
    /// The cursor at which Add event puts a new event: A when it was dragged last, else B.
    double pointForNewEvent() const;
    bool canAddEvent() const;
    void refreshCandidateEvents();
    /// Markers for a new event at the cursor (or marker 0), and where it goes in the list.
    FivePointMarkers::Markers proposeEventMarkers(int &insertAt) const;
    void openEventEditor();

    // Traces leaving
    /// Writes bytes as path at once (CSV text); a failure is shown to the user.
    bool writeReported(const QString &path, const QByteArray &bytes);
    /// Begins saving trace as path (see DocumentSaves::begin): a failure, at once or later, is
    /// shown, and a late one gives the trace back its name.
    bool saveReported(Sorfile *trace, const QString &path, ByteFiles::Identity &identity,
                      const DocumentSaves::Ending &ending = {});
    /// The title and the information box name trace by its file.
    void showTraceName(Sorfile *trace);
    /// The autosave of trace is on disk as path: the status bar and a tip say so.
    void tellAutosaved(Sorfile *trace, const QString &path);
    bool askToStopMeasurement();
    /// Saves trace and waits for its file to reach the disk; false: the trace stays.
    bool saveBeforeClosing(Sorfile *trace);
    /// The save-changes question and its answer; false: the trace stays.
    bool settleChanges(Sorfile *trace);
    /// The traces that leave when trace is closed.
    QList<Sorfile *> tracesLeavingWith(Sorfile *trace, bool silent) const;
    /// Takes traces out of the window and deletes them with their boxes.
    void releaseTraces(const QList<Sorfile *> &leaving);
    /// The trace of the information box that sent a signal, or none.
    Sorfile *senderTrace() const;

    Ui::ChildWindow *ui = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *resultLabel = nullptr;
    QLabel *cursorAText = nullptr;
    QLabel *cursorBText = nullptr;
    QLabel *cursorAName = nullptr;
    QLabel *cursorBName = nullptr;
    QLabel *qualityCaption = nullptr;
    QLabel *qualityIcon = nullptr;
    QComboBox *cbMode = nullptr;
    QComboBox *cbCursorsMode = nullptr;
    bool traceShown = false;
    QVBoxLayout *infoBoxLayout = nullptr;
    QList<QColor> traceColors; ///< palette of traces from files

    bool filterOn = false;
    ProgramSettings *settings = nullptr;
    QPointer<Parameters> parametersWindow;
    QPointer<Sorfile> parametersTrace;          ///< the trace the open parameters window was filled from
    FivePointMarkers::Markers m_markers;        ///< of the five-point mode while no event is edited
    FivePointMarkers::Markers m_markersAtPress; ///< where the markers stood when the mouse took one
    std::optional<TraceMath::TwoLineLoss> m_fivePointFit; ///< lines over m_markers' sections
    std::optional<TraceMath::LineFit> m_lsaFit;           ///< line of the LSA mode between the cursors
    int calcMode = CalcTwoPoint;
    /// The event being added or edited: it holds the five markers, the fits and the events from
    /// before it; the window draws it.
    std::optional<EventEdit> m_edit;
    int m_fittedEventRows = -1; ///< rows of the event table when its panel was last fitted
    int savedCalcMode = CalcTwoPoint;
    /// Every trace of the plot with its display state and role, in the order added; the documents
    /// are children of the window. The measurement traces and the count of file traces are read
    /// from it, never kept beside it.
    std::vector<std::unique_ptr<SorTraceItem>> m_items;
    std::unique_ptr<TraceItem> m_plotItem; ///< the one trace of a window without .sor traces
    TraceItem *activeItem = nullptr;       ///< the plot's scale, zoom and cursors are this trace's
    bool autoStarted = false;
    QTimer *blockRepaintTimer = nullptr; ///< single shot, one frame after the first unpainted block
    QTimer *labelRedrawTimer = nullptr;  ///< single shot, once the cursor lines stopped moving
    QVector<double> m_labelKeepOut;      ///< the marker lines the plot's labels were placed around
    QVector<DrawnLabel> m_drawnLabels;   ///< the active trace's event labels of the last painting
    int m_blockRepaints = 0;
    int keyRepeatCount = 0;
    bool measuring = false;
    /// The traces that a block of the running or last measurement reached (and dated).
    std::vector<const Sorfile *> measuredTraces;
    int selectedEventRow = -1;
    bool yesToAll = false;
    bool noToAll = false;
    bool closingWindow = false;
};
