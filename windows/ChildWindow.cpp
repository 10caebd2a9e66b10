// The trace window's frame: form and status bar, the list of traces with their colours and
// information boxes, the active trace, the texts, the event summary and closing.

#include "windows/ChildWindow.h"

#include "windows/Parameters.h"

#include "document/PrintItem.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "platform/ComboWidth.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"

#include "windows/WindowWideKeys.h"

#include "ui_ChildWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace
{

const char *const filterKey = "ChildWindow/isFiltered";
const QString readoutStyle = QStringLiteral("background-color:rgba(0, 255, 0, 100);");

QSettings platformSettings()
{
    return QSettings(QStringLiteral("Marvex"), QStringLiteral("Marvex"));
}

/// A ratio of two lengths or spans: 1 when it would not be a finite positive number.
double usableRatio(double numerator, double denominator)
{
    // Zero divisors give infinity or NaN, and both end as 1, which leaves a zoom unchanged. For
    // example 30 / 20 gives 1.5, while 30 / 0 gives 1.
    const double ratio = numerator / denominator;
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
}

/// The level span a trace is painted against (the flat-trace fallback included), dB.
double paintedLevelSpan(const Sorfile *trace)
{
    double low = trace->minLevel();
    double high = trace->maxLevel();
    // Takes both limits by reference and may replace them, so the span must be computed after this
    // call.
    TraceColumns::effectiveLevelRange(low, high);
    return high - low;
}

/// Metres per data point, up to the constant factor: data spacing / group index.
double spacingPerIndex(const Sorfile *trace)
{
    // The missing constant cancels out because the value is used only in the ratio of two trace
    // lengths.
    return double(trace->dataSpacing()) / double(trace->groupIndex());
}

/// Width of the read-out labels: 155 px, or more when the font needs it for a long read-out,
/// so that the text is never cut and the status bar does not jump as the cursors move.
int readoutWidthFor(const QFont &font)
{
    const int needed = QFontMetrics(font).horizontalAdvance(QStringLiteral("99.99999 km; -99.999 dB")) + 12;
    return qMax(155, needed);
}

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

ChildWindow::ChildWindow(ProgramSettings *settings, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::ChildWindow), settings(settings)
{
    // The order of the steps matters: the form comes first because the others use its widgets, and
    // the status bar's boxes and labels must exist before the mode is set and retranslate() fills
    // in their texts.
    ui->setupUi(this);
    // The side panel keeps its width when the window is resized; the plot side takes up the
    // change.
    ui->hSplitter->setStretchFactor(0, 0);
    ui->hSplitter->setStretchFactor(1, 1);
    createStatusBar();
    // Black and green are left out of the palette because colorForRole() gives them to the
    // measurement and its second wavelength.
    traceColors = {Qt::blue, QColor(150, 75, 0), Qt::yellow, Qt::darkRed,           Qt::lightGray,
                   Qt::gray, Qt::magenta,        Qt::cyan,   QColor(255, 203, 219), Qt::darkCyan};
    createPlotView();

    auto *sideLayout = new QVBoxLayout(ui->saWidget);
    // The boxes have a layout of their own inside sideLayout. The stretch therefore stays below
    // them however many are added, and positions passed to insertWidget() count boxes only.
    infoBoxLayout = new QVBoxLayout;
    sideLayout->addLayout(infoBoxLayout);
    sideLayout->addStretch();

    prepareEventPanel();

    // A mode outside the list (an old or damaged settings file) starts as 2P.
    const int storedMode = settings ? settings->defaultCalcMode() : 0;
    calcMode = (storedMode >= 0 && storedMode < calcModeCount) ? storedMode : CalcTwoPoint;
    // The entry's position in the list is the mode number. Setting it here does not call
    // CBModeActivated(), because activated is emitted only for a choice made by the user.
    cbMode->setCurrentIndex(calcMode);
    filterOn = platformSettings().value(filterKey, false).toBool();
    retranslate();
    ui->graphP->setCursor(Qt::CrossCursor);
    // Space and S act wherever the focus is inside the window.
    new WindowWideKeys(this, [this](QKeyEvent *event) { keyPressEvent(event); });
}

ChildWindow::~ChildWindow()
{
    // The plot view calls back into the window: it goes first, before anything of the window does.
    delete plot;
    plot = nullptr;
    // An open parameters window outlives this one: it must not report to it.
    if (parametersWindow) {
        QObject::disconnect(parametersWindow, nullptr, this, nullptr);
        parametersWindow->close();
    }
    // The children die after this destructor: none of their signals may reach it then.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Frees only the structure of pointers; the widgets are children of the window and are
    // destroyed by the base class afterwards, which is why it must come after every use of ui
    // above.
    delete ui;
}

void ChildWindow::createStatusBar()
{
    QStatusBar *bar = ui->statusBar;
    progressBar = new QProgressBar;
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setFixedWidth(80);
    progressBar->hide(); // until a measurement runs
    bar->addWidget(progressBar);

    cbMode = new QComboBox;
    cbMode->setObjectName(QStringLiteral("cbMode"));
    // The order of these entries is the numbering of calcMode, so an entry cannot be moved without
    // changing the meaning of the stored default mode.
    cbMode->addItems({"2P", "5P", "2PA", "LSA", "ORL", "REF"});
    connect(cbMode, QOverload<int>::of(&QComboBox::activated), this, &ChildWindow::CBModeActivated);
    bar->addWidget(cbMode);
    const int readoutWidth = readoutWidthFor(bar->font());
    resultLabel = addStatusLabel(QStringLiteral("resultLabel"), readoutWidth, true);

    cbCursorsMode = new QComboBox;
    cbCursorsMode->setObjectName(QStringLiteral("cbCursorsMode"));
    // Four empty entries reserve the positions CursorNearer to CursorPair. retranslate() sets
    // their texts with setItemText(), which does nothing for an index that does not exist.
    cbCursorsMode->addItems({QString(), QString(), QString(), QString()});
    connect(cbCursorsMode, QOverload<int>::of(&QComboBox::activated), this,
            &ChildWindow::CBCursorsModeActivated);
    bar->addWidget(cbCursorsMode);
    cursorAName = addStatusLabel(QStringLiteral("cursorAName"), 19, true);
    cursorAText = addStatusLabel(QStringLiteral("cursorAText"), readoutWidth, true);
    cursorBName = addStatusLabel(QStringLiteral("cursorBName"), 19, true);
    cursorBText = addStatusLabel(QStringLiteral("cursorBText"), readoutWidth, true);

    // Not made with addStatusLabel(), whose fixed width could cut the caption in a longer
    // language.
    qualityCaption = new QLabel;
    qualityCaption->setObjectName(QStringLiteral("qualityCaption"));
    qualityCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    qualityCaption->hide();
    bar->addWidget(qualityCaption);
    qualityIcon = addStatusLabel(QStringLiteral("qualityIcon"), 19, false);
    qualityIcon->setPixmap(QPixmap(QStringLiteral(":/icons/bad_quality")));
    qualityIcon->hide();
}

QLabel *ChildWindow::addStatusLabel(const QString &name, int width, bool framed)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // The fixed size keeps the neighbouring widgets in place while the text changes, so the width
    // passed in must suit the longest text expected.
    label->setFixedSize(width, 19);
    if (framed) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setLineWidth(2);
        label->setStyleSheet(readoutStyle);
    }
    ui->statusBar->addWidget(label);
    return label;
}

void ChildWindow::useFixedCursorNames()
{
    cbMode->hide();
    cursorAName->setText(QStringLiteral("A"));
    cursorBName->setText(QStringLiteral("B"));
}

void ChildWindow::showCursorReadouts(const QString &cursorA, const QString &cursorB, const QString &span)
{
    cursorAText->setText(cursorA);
    cursorBText->setText(cursorB);
    resultLabel->setText(span);
}

void ChildWindow::addToSidePanel(QWidget *box)
{
    infoBoxLayout->addWidget(box);
}

void ChildWindow::createPlotView()
{
    TracePlotView::Widgets widgets;
    widgets.window = this;
    widgets.plot = ui->graphP;
    widgets.map = ui->mapGraph;
    widgets.horizontalBar = ui->hScrollBar;
    widgets.verticalBar = ui->vScrollBar;
    widgets.mapWidget = ui->mapWidget;
    widgets.showMapButton = ui->bShowMap;
    widgets.hideMapButton = ui->bHideMap;
    // The view is a child of the window, but the destructor deletes it explicitly, before the ui
    // structure and the other members it may still reach through *this.
    plot = new TracePlotView(*this, widgets, this);
    connect(plot, &TracePlotView::zoomStatesChanged, this, [this](const ZoomStates &s, bool armed) {
        emit SetAreaScaleIconsSignal(s.inX, s.outX, s.inY, s.outY, s.area, s.cancel, armed);
    });
}

void ChildWindow::prepareEventPanel()
{
    ui->evWidget->hide();
    ui->eventTable->setColumnWidth(0, 40);
    ui->eventTable->setColumnWidth(2, 110);
    ui->eventTable->setColumnWidth(4, 140);
    ui->ukorTable->hide();
    setEventEditMode(false, false, 0);
    ui->eventTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected last, after the table and the edit mode have been given their starting state.
    connectEventTable();
}

// --- texts -------------------------------------------------------------------------------------

void ChildWindow::retranslate()
{
    const QStringList headers = {tr("Type"),         tr("Distance, km"),
                                 tr("Loss, dB"),     tr("Att. coeff., dB/km"),
                                 tr("Reflect., dB"), tr("Comment")};
    for (int column = 0; column < headers.size(); ++column) {
        // A table without an item for this header column returns null; that column keeps its
        // heading.
        if (QTableWidgetItem *item = ui->eventTable->horizontalHeaderItem(column))
            item->setText(headers.at(column));
    }
    fitColumns(); // a header in another language may be longer
    ui->bOkEvent->setText(tr("OK"));
    ui->bCancelEvent->setText(tr("Cancel"));
    ui->bAddEvent->setText(tr("Add event"));
    ui->bDeleteEvent->setText(tr("Delete events"));
    ui->chbEndOfFiber->setText(tr("End of fiber"));
    ui->cbEventType->setItemText(0, tr("Non-reflective"));
    ui->cbEventType->setItemText(1, tr("Reflective"));
    cbCursorsMode->setItemText(CursorNearer, tr("A or B"));
    cbCursorsMode->setItemText(CursorOnlyA, tr("Only A"));
    cbCursorsMode->setItemText(CursorOnlyB, tr("Only B"));
    cbCursorsMode->setItemText(CursorPair, tr("A & B"));
    // The widths depend on the texts, so this must follow the setItemText() calls above.
    for (QComboBox *box : {ui->cbEventType, cbCursorsMode, cbMode})
        ComboWidth::fitLongestEntry(box);
    qualityCaption->setText(tr("Connection quality:"));
}

void ChildWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The fixed texts come first, then the trace names, and only then the title, the summary and
    // the information boxes. The later steps read the names, so an earlier title would still show
    // the old language.
    retranslate();
    // A new measurement's name is a text of the program: it follows the language.
    for (Sorfile *trace : traceList())
        trace->retranslateNewMeasurementName();
    // The older-format window keeps its document outside the list: only traces of the list
    // and an active trace are touched here.
    if (const Sorfile *active = activeTrace()) {
        setWindowTitle(active->fileName());
        redrawPlot(false);
        updateCursorReadouts();
    }
    updateEventSummary();
    for (const Sorfile *trace : traceList())
        updateInfoBox(trace);
}

void ChildWindow::updateEventSummary()
{
    const Sorfile *trace = activeTrace();
    if (!trace || trace->eventCount() <= 0) {
        ui->eventLabel->clear();
        return;
    }
    // Without an end the range ended before the fibre did: neither figure can be told.
    if (!trace->hasFiberEnd()) {
        // Both figures are replaced by dashes and the reason, so a loss up to the edge of the
        // range is not taken for the loss of the whole fibre.
        ui->eventLabel->setText(
            QStringLiteral("%1: --- %2; %3")
                .arg(tr("End to end loss"), tr("dB"), tr("the end of the fiber lies beyond the range")));
        return;
    }
    const std::optional<double> length = trace->fiberLength();
    // A length of 25123.4567 m is divided by 1000 and printed with six significant digits, as
    // 25.1235 km. A missing length prints as dashes while the loss is still shown.
    const QString lengthText =
        length ? QStringLiteral("%1 %2").arg(shortNumber(*length / 1000.0), tr("km")) : QStringLiteral("---");
    ui->eventLabel->setText(QStringLiteral("%1: %2 %3; %4: %5")
                                .arg(tr("End to end loss"), shortNumber(trace->endToEndLoss() / 1000.0),
                                     tr("dB"), tr("fiber length"), lengthText));
}

// --- traces ------------------------------------------------------------------------------------

QColor ChildWindow::paletteColor(int index) const
{
    // A measurement trace and its second wavelength share the window with up to ten file
    // traces, so the position may pass the palette: it wraps around.
    const int size = traceColors.size();
    // The second remainder brings a negative index back into range. With ten colours, index 12
    // gives 2 and index -1 gives 9; an empty palette falls back to blue.
    return size > 0 ? traceColors.at(((index % size) + size) % size) : QColor(Qt::blue);
}

QColor ChildWindow::colorNotTaken(const QColor &preferred, const Sorfile *trace) const
{
    // An earlier measurement kept in the window (the instrument was lost, or another one came)
    // already wears the role's colour: the new trace takes the palette's colour of its place.
    for (const auto &other : m_items) {
        // The trace's own item is already in the list, so it is skipped. For the same reason its
        // place is traceCount() - 1: the third trace takes palette position 2.
        if (&other->trace() != trace && other->colour() == preferred)
            return paletteColor(traceCount() - 1);
    }
    return preferred;
}

QColor ChildWindow::colorForRole(Sorfile *trace, TraceRole role)
{
    switch (role) {
    case TraceMeasurement:
        // The colour depends on what the other items wear at this moment, not on their roles. An
        // earlier measurement that has become a file trace still keeps black, and the new one then
        // gets a palette colour.
        return colorNotTaken(Qt::black, trace);
    case TraceSecondWavelength:
        return colorNotTaken(Qt::green, trace);
    case TraceFromFile:
        break;
    }
    return paletteColor(traceCount() - 1);
}

void ChildWindow::giveRole(SorTraceItem &shown, TraceRole role)
{
    // Keeps at most one trace in each measuring role. A new measurement also turns the earlier
    // second wavelength into a file trace, since that belonged to the earlier measurement; a new
    // second wavelength leaves the current measurement alone. File traces may be many, so nothing
    // is taken away for that role.
    if (role != TraceFromFile) {
        for (const auto &other : m_items) {
            const bool earlierPair = role == TraceMeasurement && other->role() == TraceSecondWavelength;
            if (other.get() != &shown && (other->role() == role || earlierPair))
                other->setRole(TraceFromFile);
        }
    }
    shown.setRole(role);
}

Sorfile *ChildWindow::traceWithRole(TraceRole role) const
{
    // giveRole() keeps the two measuring roles unique, so the first match is the only one for
    // them. For TraceFromFile this is merely the first file trace in the list.
    for (const auto &each : m_items) {
        if (each->role() == role)
            return &each->trace();
    }
    return nullptr;
}

int ChildWindow::fileTraceCount() const
{
    // Includes earlier measurements that giveRole() has turned into file traces.
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const auto &each) { return each->role() == TraceFromFile; }));
}

Sorfile *ChildWindow::activeTrace() const
{
    // Searches the list for activeItem instead of reading it directly. When the active item is the
    // separate plot item set by showPlotItem(), nothing matches and the result is null, so callers
    // must expect null even while something is shown.
    for (const auto &each : m_items) {
        if (each.get() == activeItem)
            return &each->trace();
    }
    return nullptr;
}

void ChildWindow::addTrace(Sorfile *trace, bool activate, TraceRole role)
{
    // A null trace or one already in the list changes nothing, not even the active trace, so
    // adding twice is harmless.
    if (!trace || holdsTrace(trace))
        return;
    // The window becomes the QObject parent and so the owner of the trace; the list item only
    // refers to it.
    trace->setParent(this);
    trace->setFiltered(filterOn);
    m_items.push_back(std::make_unique<SorTraceItem>(*trace));
    // The item must be in the list before the next steps: the colour is chosen from the trace
    // count, and addInfoBox() finds the item by its trace. The role is settled first so that the
    // other items have given it up by then.
    giveRole(*m_items.back(), role);
    const QColor color = colorForRole(trace, role);
    m_items.back()->setColour(color);
    addInfoBox(trace, role, color);
    if (activate) {
        // Until traceShown is set there is no zoom or cursor position worth carrying over, so the
        // first trace is activated without rescaling.
        setActiveTrace(trace, traceShown);
        // Needed here because setActiveTrace() returns before filling the table when it does not
        // rescale.
        fillEventTable();
    }
}

void ChildWindow::addInfoBox(Sorfile *trace, TraceRole role, const QColor &color)
{
    // The box is made without a parent; putting it in the layout makes it a child of the side
    // panel's widget.
    auto *box = new InfoBox(trace, nullptr);
    if (role == TraceMeasurement)
        infoBoxLayout->insertWidget(0, box);
    else if (role == TraceSecondWavelength)
        infoBoxLayout->insertWidget(qMin(1, infoBoxLayout->count()), box);
    else
        infoBoxLayout->addWidget(box);
    // Must come before updateInfoBox(), which finds the box through the item and would otherwise
    // do nothing.
    item(trace)->setInfoBox(box);
    updateInfoBox(trace);
    box->setColor(color);
    box->show();
    connect(box, &InfoBox::CheckBoxClicked, this, &ChildWindow::InfoBoxCheckBoxClicked);
    connect(box, &InfoBox::RadioButtonClicked, this, &ChildWindow::InfoBoxRadioButtonClicked);
    connect(box, &InfoBox::ColorButtonClikced, this, &ChildWindow::InfoBoxColorButtonClicked);
    connect(box, &InfoBox::CloseButtonClicked, this, &ChildWindow::InfoBoxCloseButtonClicked);
}

void ChildWindow::setFirstTrace(Sorfile *trace)
{
    if (!trace)
        return;
    // A stored file that is a measurement takes the measurement's role here, and with it the top
    // place in the panel.
    addTrace(trace, true, trace->isMeasurement() ? TraceMeasurement : TraceFromFile);
    redrawPlot(true);
    // The stored cursors are kept as exact positions: a round trip through plot pixels would
    // move them (below 1 pixel per point, or before the panel has a size).
    plot->setCursorPositions(trace->timeToPoint(trace->cursorATime()),
                             trace->timeToPoint(trace->cursorBTime()));
    readoutsForNewTrace();
    // Set only after the cursors are placed: from now on, activating another trace carries the
    // zoom and cursors over from this one.
    traceShown = true;
    resetSplitter();
}

double ChildWindow::traceLengthRatio(const Sorfile *a, const Sorfile *b)
{
    if (!a || !b)
        return 1.0;
    const double lengthA = double(a->pointCount()) * spacingPerIndex(a);
    const double lengthB = double(b->pointCount()) * spacingPerIndex(b);
    // The second trace's length over the first's: 20000 points against 10000 at equal spacing and
    // index gives 2. An empty trace or a zero group index ends as 1 through usableRatio().
    return usableRatio(lengthB, lengthA);
}

void ChildWindow::setActiveTrace(Sorfile *trace, bool rescale)
{
    if (!trace || !holdsTrace(trace))
        return;
    // Must be read before activeItem changes, since the scale and the cursors are converted from
    // this trace to the new one.
    Sorfile *previous = activeTrace();
    activeItem = item(trace);
    setWindowTitle(trace->fileName());
    for (Sorfile *each : traceList()) {
        if (infoBox(each))
            infoBox(each)->setReference(each == trace);
    }
    // Without rescaling, or with no trace active before, only the title and the reference marks
    // change; drawing and filling the event table are then up to the caller.
    if (!rescale || !previous)
        return;
    // Works on activeTrace(), so activeItem must already point to the new trace. The zoom is
    // carried first, then the cursors, and the drawing below uses both.
    rescaleToActiveTrace(previous);
    carryCursors(previous);
    // A trace that was unticked in its box becomes visible when it is made active.
    activeItem->setVisible(true);
    redrawPlot(false);
    readoutsForNewTrace();
    plot->refreshZoomIcons();
    fillEventTable();
    updateEventButtons();
    plot->updateMapVisibility();
}

void ChildWindow::rescaleToActiveTrace(Sorfile *previous)
{
    // The zoom keeps the scale in dB and metres per pixel.
    plot->carryZoom(traceLengthRatio(previous, activeTrace()),
                    usableRatio(paintedLevelSpan(activeTrace()), paintedLevelSpan(previous)));
}

void ChildWindow::carryCursors(const Sorfile *previous)
{
    // Positions are data points: the same distance from the fibre's start is a different point
    // on the new trace.
    const Sorfile *active = activeTrace();
    const auto carried = [&](double position) {
        // If both fibres start at point 0 and the new trace's points lie twice as far apart, a
        // cursor at 5000 moves to 2500. A distance with no position on the new trace puts the
        // cursor at 0.
        return active->positionFromStart(previous->distanceFromStart(position)).value_or(0.0);
    };
    const double last = active->pointCount();
    double a = carried(plot->cursorAPosition());
    double b = carried(plot->cursorBPosition());
    // Written as a negated range test so that NaN fails it too. The point count itself is already
    // outside: with 1000 points, 999.5 stays and 1000 goes back to 0.
    if (!(a >= 0.0 && a < last))
        a = 0.0;
    if (!(b >= 0.0 && b < last))
        b = 0.0;
    plot->setCursorPositions(a, b);
}

QList<Sorfile *> ChildWindow::traceList() const
{
    // The result is a separate list of pointers, so a caller can go through it while items are
    // added or removed; it does not own the traces.
    QList<Sorfile *> traces;
    for (const auto &each : m_items)
        traces << &each->trace();
    return traces;
}

int ChildWindow::traceCount() const
{
    return int(m_items.size());
}

SorTraceItem *ChildWindow::item(const Sorfile *trace) const
{
    for (const auto &each : m_items) {
        if (&each->trace() == trace)
            return each.get();
    }
    // Null for a null trace as well as for one the window does not hold; infoBox() relies on this.
    return nullptr;
}

InfoBox *ChildWindow::infoBox(const Sorfile *trace) const
{
    const TraceItem *shown = item(trace);
    return shown ? shown->infoBox() : nullptr;
}

std::unique_ptr<SorTraceItem> ChildWindow::takeItem(const Sorfile *trace)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [trace](const auto &each) { return &each->trace() == trace; });
    if (found == m_items.end())
        return nullptr;
    // The item is moved out and its empty slot erased at once, since the other loops dereference
    // every entry of m_items. The caller now owns the item, but the trace remains a child of the
    // window.
    std::unique_ptr<SorTraceItem> taken = std::move(*found);
    m_items.erase(found);
    // Clears the active item so that it cannot outlive the item it points to. Choosing a new
    // active trace is left to the caller.
    if (activeItem == taken.get())
        activeItem = nullptr;
    return taken;
}

void ChildWindow::showPlotItem(std::unique_ptr<TraceItem> shown)
{
    // Any earlier plot item is destroyed by this assignment, so activeItem must be set again right
    // after it. The item stays outside m_items, and activeTrace() returns null while it is active.
    m_plotItem = std::move(shown);
    activeItem = m_plotItem.get();
}

QString ChildWindow::activeFilePath() const
{
    const Sorfile *active = activeTrace();
    return active ? active->filePath() : QString();
}

QString ChildWindow::activeFileName() const
{
    const Sorfile *active = activeTrace();
    return active ? active->fileName() : QString();
}

QList<Sorfile *> ChildWindow::visibleTraces() const
{
    QList<Sorfile *> shown;
    Sorfile *const active = activeTrace();
    // The active trace comes first and is included even when its item is hidden; the others follow
    // in the order of the list.
    if (active)
        shown << active;
    for (const auto &shownItem : m_items) {
        Sorfile *trace = &shownItem->trace();
        if (trace != active && shownItem->isVisible())
            shown << trace;
    }
    return shown;
}

QList<TraceDocument *> ChildWindow::printedDocuments() const
{
    QList<TraceDocument *> documents;
    for (Sorfile *trace : visibleTraces())
        documents << trace;
    return documents;
}

// --- side panel, print view, action states ---------------------------------------------------------

bool ChildWindow::toggleSidePanel()
{
    // isHidden() tells whether the panel itself was hidden, so the answer is right even while the
    // whole window is not on screen, when isVisible() would be false.
    const bool show = ui->scrollArea->isHidden();
    ui->scrollArea->setVisible(show);
    return show;
}

void ChildWindow::resetSplitter()
{
    ui->hSplitter->setSizes({280, width() - 300});
}

void ChildWindow::fillPrintView(PrintItem &item) const
{
    const TracePlotView &view = *plot;
    item.zoomX = view.zoomFactorX();
    item.zoomY = view.zoomFactorY();
    // Scroll positions are stored as fractions of the plot's size, so they do not depend on the
    // screen's pixels: 300 of 1200 px becomes 0.25. A plot without a size gives 0 instead of a
    // division by zero.
    item.scrollX = view.plotWidthPx() != 0 ? double(view.scrollX()) / view.plotWidthPx() : 0.0;
    item.scrollY = view.plotHeightPx() != 0 ? double(view.scrollY()) / view.plotHeightPx() : 0.0;
    item.cursorA = view.cursorAPosition();
    item.cursorB = view.cursorBPosition();
    item.grid = view.isGridShown();
    // Each printed trace's cursor items: read on its own curve where the cursors cross it.
    // Each printed trace in the colour it has here.
    item.readouts.clear();
    item.colours.clear();
    for (const Sorfile *trace : visibleTraces()) {
        item.readouts << cursorReadouts(*trace);
        // The parameter item hides the method of the same name, hence this->.
        item.colours << this->item(trace)->colour();
    }
    if (m_plotItem) {
        // The plot item has no cursor read-outs; the empty entry keeps readouts and colours the
        // same length, so that one index serves both.
        item.readouts << CursorReadoutTexts();
        item.colours << m_plotItem->colour();
    }
}

TraceWindowFlags ChildWindow::actionStates() const
{
    TraceWindowFlags flags;
    flags.fileTraceCount = fileTraceCount();
    flags.measuring = measuring;
    flags.editing = m_edit.has_value();
    flags.zoom = ZoomActionStates::from(plot->zoomStates());
    flags.areaZoomArmed = plot->isAreaZoomArmed();
    flags.sidePanelVisible = !ui->scrollArea->isHidden();
    flags.gridShown = plot->isGridShown();
    flags.calcMode = calcMode;
    flags.eventPanelVisible = !ui->evWidget->isHidden();
    flags.filterOn = filterOn;
    return flags;
}

// --- closing -------------------------------------------------------------------------------------

bool ChildWindow::closeForExit(bool &yes, bool &no)
{
    // The answers travel through the members because close() reaches closeTrace() by way of
    // closeEvent() and cannot pass arguments. If closing is refused, closeEvent() resets both, so
    // the caller gets false back for each.
    yesToAll = yes;
    noToAll = no;
    const bool closed = close();
    yes = yesToAll;
    no = noToAll;
    return closed;
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (traceList().isEmpty()) {
        event->accept();
        return;
    }
    closingWindow = true;
    bool closed = true;
    if (Sorfile *measured = measurementTrace())
        closed = closeTrace(measured, false);
    // The list is read afresh each time because closing a trace shortens it. A true result from
    // closeTrace() must mean that the trace has left the list, or the loop would not end.
    while (closed && !traceList().isEmpty())
        closed = closeTrace(traceList().first(), false);
    if (!closed) {
        event->ignore();
        // One refusal keeps the window open and withdraws the answers given for all traces, so a
        // later attempt starts without them. Traces closed before the refusal are not brought
        // back.
        yesToAll = false;
        noToAll = false;
        closingWindow = false;
        return;
    }
    event->accept();
}

void ChildWindow::updateInfoBox(const Sorfile *trace)
{
    if (InfoBox *box = infoBox(trace))
        box->setSorInfo(trace->infoBoxRows());
}
