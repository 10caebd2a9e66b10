#include "printing/ReportLayout.h"

#include "document/ReportSections.h"
#include "document/Sorfile.h"
#include "document/TraceDocumentVisitor.h"
#include "document/TraceUnits.h"
#include "document/TraceWindowTypes.h"
#include "document/Tzkfile.h"
#include "plotting/CursorMarker.h"
#include "plotting/SorReportTables.h"
#include "plotting/SorTracePainter.h"
#include "plotting/TzkTracePainter.h"
#include "plotting/WrappedText.h"

#include <QFontMetrics>
#include <QPainter>

#include <optional>

namespace
{

constexpr int PlotLeft = 30;     ///< px: the plot's left margin inside its paint area
constexpr int PlotTop = 20;      ///< px: the plot's empty top inside its paint area
constexpr int PlotVertical = 50; ///< px: the plot's top and bottom margins together
constexpr int HeaderBaseline = 15;
constexpr int LeastPlotHeight = PlotVertical + 40; ///< px: a plot lower than PlotVertical + 32 shows nothing

int roundToInt(double value)
{
    return int(TraceUnits::roundHalfAway(value));
}

QPen dashedRedPen(qreal dash, qreal gap)
{
    QPen pen(Qt::red);
    pen.setDashPattern({dash, gap});
    return pen;
}

const QImage &logo()
{
    static const QImage image(QStringLiteral(":/images/mxlogo.png"));
    return image;
}

/// Documents sorted by their kind: the .sor traces in order, and the first older-format trace.
class DocumentKinds : public TraceDocumentVisitor
{
public:
    void visit(const Sorfile &document) override { sorTraces << &document; }
    void visit(const Tzkfile &document) override
    {
        if (!olderTrace)
            olderTrace = &document;
    }

    QList<const Sorfile *> sorTraces;
    const Tzkfile *olderTrace = nullptr;
};

/// The traces of a window that are printed: the ticked ones, in window order.
DocumentKinds printedTraces(const ReportWindow &window)
{
    DocumentKinds printed;
    for (int i = 0; i < window.traces.size(); ++i) {
        if (window.traces.at(i) && i < window.checked.size() && window.checked.at(i))
            window.traces.at(i)->accept(printed);
    }
    return printed;
}

/// The window's view with the read-outs and colours of the printed traces, in their order.
PrintItem printedView(const ReportWindow &window)
{
    PrintItem printed = window.view;
    printed.readouts.clear();
    printed.colours.clear();
    for (int i = 0; i < window.traces.size(); ++i) {
        if (window.traces.at(i) && i < window.checked.size() && window.checked.at(i)) {
            printed.readouts << window.view.readouts.value(i);
            printed.colours << window.view.colourOf(i);
        }
    }
    return printed;
}

/// A plot of the report as its cursors need it: the horizontal scale it was painted with (px per
/// data point), its scroll and its paint area.
struct CursorPlot {
    double pixelsPerPoint = 0.0;
    int scrollX = 0;
    QSize area;
};

/// Cursors A and B over a plot.
void drawCursors(QPainter &painter, const PrintItem &view, const CursorPlot &plot)
{
    const int xA = roundToInt(view.cursorA * plot.pixelsPerPoint) + PlotLeft - plot.scrollX;
    const int xB = roundToInt(view.cursorB * plot.pixelsPerPoint) + PlotLeft - plot.scrollX;
    CursorMarker::draw(painter, {xA, MarkerCursorA, -1, plot.area}, dashedRedPen(8, 4));
    CursorMarker::draw(painter, {xB, MarkerCursorB, xA, plot.area}, dashedRedPen(4, 8));
}

/// The cursor lines a report draws over a plot, for its labels to keep clear of.
QVector<double> cursorLines(const PrintItem &view)
{
    return {view.cursorA, view.cursorB};
}

/// The plot of a report: the view of its window at the page's size, the cursors as lines the
/// labels keep clear of.
TracePlotParams plotParams(const PrintItem &view, const QSize &area, QPoint scroll, bool grid)
{
    TracePlotParams params;
    params.area = area;
    params.x = {view.zoomX, scroll.x()};
    params.y = {view.zoomY, scroll.y()};
    params.grid = grid;
    return params;
}

/// What a page returns when a table stopped it (more pages follow, or none can hold the table);
/// empty when the table is done and the page goes on.
std::optional<bool> pageEnd(TableFit fit)
{
    switch (fit) {
    case TableFit::NextPage:
        return true;
    case TableFit::NeverFits:
        return false; // not even an empty page holds a row: stop instead of adding pages
    case TableFit::Done:
        break;
    }
    return std::nullopt;
}

/// The information table of an older-format trace with every item that is printed.
TzkReportTables::InfoTable allTzkItems()
{
    TzkReportTables::InfoTable table;
    for (int i = 0; i < Tzkfile::infoCaptionCount; ++i)
        table.itemFlags << true;
    return table;
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

ReportLayout::ReportLayout(const ReportSection &compactColumns, const ReportSection &quickColumns)
    : m_compactColumns(compactColumns), m_quickColumns(quickColumns)
{
}

const QVector<double> &ReportLayout::compactColumnWidths()
{
    static const QVector<double> widths{0.35, 0.4, 0.35, 0.5, 0.4, 0.55, 0.35,
                                        0.4,  0.5, 0.35, 0.3, 0.3, 0.25, 0.3};
    return widths;
}

const QVector<double> &ReportLayout::quickColumnWidths()
{
    static const QVector<double> widths{0.35, 0.4,  0.35, 0.5, 0.4,  0.55, 0.35,
                                        0.5,  0.35, 0.3,  0.3, 0.25, 0.3,  0.45};
    return widths;
}

void ReportLayout::setPage(const QSize &imageSize, int usableWidth, int usableHeight)
{
    m_imageSize = imageSize.expandedTo(QSize(1, 1));
    m_width = usableWidth;
    m_height = usableHeight;
}

QList<QImage> ReportLayout::buildPages(const QList<ReportWindow> &windows) const
{
    QList<QImage> pages;
    if (m_options.compact) {
        appendCompactPages(windows, pages);
    } else {
        for (const ReportWindow &window : windows)
            appendWindowPages(window, pages);
    }
    return pages;
}

ReportLayout::Page ReportLayout::nextPage(const QList<QImage> &pages) const
{
    Page page{QImage(m_imageSize, QImage::Format_ARGB32_Premultiplied), int(pages.size()) + 1};
    page.image.fill(Qt::white);
    return page;
}

void ReportLayout::appendWindowPages(const ReportWindow &window, QList<QImage> &pages) const
{
    const DocumentKinds printed = printedTraces(window);
    if (printed.sorTraces.isEmpty() && !printed.olderTrace)
        return;
    PrintItem view = printedView(window);
    if (!m_options.userScale) {
        const PrintItem whole;
        view.zoomX = whole.zoomX;
        view.zoomY = whole.zoomY;
        view.scrollX = whole.scrollX;
        view.scrollY = whole.scrollY;
    }
    // An older-format window prints its plot and its own tables, whatever sections are chosen.
    if (printed.olderTrace) {
        appendTzkPages(*printed.olderTrace, view, pages);
        return;
    }
    if (m_sections.isEmpty())
        return;
    const PrintedWindow sorWindow{printed.sorTraces, view};
    Progress progress;
    bool more = true;
    while (more) {
        Page page = nextPage(pages);
        more = drawSectionPage(page, sorWindow, progress);
        pages << page.image;
    }
}

void ReportLayout::appendTzkPages(const Tzkfile &trace, const PrintItem &view, QList<QImage> &pages) const
{
    TzkProgress progress;
    progress.info = allTzkItems();
    bool more = true;
    while (more) {
        Page page = nextPage(pages);
        more = drawTzkPage(page, trace, view, progress);
        pages << page.image;
    }
}

void ReportLayout::appendCompactPages(const QList<ReportWindow> &windows, QList<QImage> &pages) const
{
    // Only the first trace of a window takes part, and only when it is ticked.
    QList<PrintedWindow> onPage;
    const auto flush = [&]() {
        if (onPage.isEmpty())
            return;
        Page page = nextPage(pages);
        drawCompactPage(page, onPage);
        pages << page.image;
        onPage.clear();
    };
    for (const ReportWindow &window : windows) {
        if (window.traces.isEmpty() || !window.traces.first() || window.checked.isEmpty() ||
            !window.checked.first())
            continue;
        DocumentKinds first;
        window.traces.first()->accept(first);
        onPage << PrintedWindow{first.sorTraces, window.view, first.olderTrace};
        if (onPage.size() == MaxCompactTraces)
            flush();
    }
    flush();
}

ReportLayout::Content ReportLayout::drawPageFrame(QPainter &painter, int pageNumber) const
{
    const bool logoShown = !m_options.quickPrint && !logo().isNull();
    if (logoShown)
        painter.drawImage(m_width - LogoWidth, 0, logo());
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int spacing = fm.lineSpacing();
    // Long header and footer texts wrap, each limited to a quarter of the page; the header stays
    // clear of the logo, and the content and the footer make room for their extra lines.
    const int maxLines = qMax(1, m_height / 4 / qMax(1, spacing));
    int top = PageTop;
    int bottom = m_height;
    if (m_options.header) {
        const int width = logoShown && m_width > 3 * LogoWidth ? m_width - 2 * LogoWidth : m_width;
        WrappedText text(m_codes.expand(m_options.headerText, pageNumber), painter.font(), width,
                         painter.device());
        text.limitLines(maxLines);
        text.setAlignment(Qt::AlignHCenter);
        text.draw(painter, QPoint((m_width - width) / 2, HeaderBaseline - fm.ascent()), spacing);
        top += (text.lineCount() - 1) * spacing;
    }
    if (m_options.footer) {
        WrappedText text(m_codes.expand(m_options.footerText, pageNumber), painter.font(), m_width,
                         painter.device());
        text.limitLines(maxLines);
        const int extra = (text.lineCount() - 1) * spacing;
        const int firstBaseline = bottom - fm.height() - 2 - extra;
        text.setAlignment(Qt::AlignHCenter);
        text.draw(painter, QPoint(0, firstBaseline - fm.ascent()), spacing);
        bottom -= fm.height() + 15 + extra;
    }
    return {top, bottom, top};
}

bool ReportLayout::drawSectionPage(Page &page, const PrintedWindow &window, Progress &progress) const
{
    QPainter painter(&page.image);
    Content content = drawPageFrame(painter, page.number);
    const ReportTablePage tablePage{content.bottom, m_width, content.top, RowSpacing};
    const QList<const Sorfile *> &traces = window.traces;

    const int traceCount = traces.size();
    const int sectionCount = m_sections.size();
    const auto advance = [&]() {
        if (++progress.section == sectionCount) {
            progress.section = 0;
            ++progress.trace;
        }
    };
    // Every pass either returns or advances, and the trace index grows once per round of the
    // sections, so the loop ends with the last printed trace.
    for (;;) {
        if (progress.trace >= traceCount)
            return false;
        const ReportSection &section = m_sections.at(progress.section);
        const Sorfile *trace = traces.at(progress.trace);
        switch (section.id) {
        case ReportSections::Trace:
            if (progress.trace != 0) {
                // The window's plot shows all its traces once; a later trace starts a new page here.
                advance();
                return progress.trace < traceCount;
            }
            drawTraceBlock(painter, window, content);
            advance();
            break;
        case ReportSections::EventTable:
            if (const std::optional<bool> end = pageEnd(
                    SorReportTables(*trace, tablePage).drawEventTable(painter, content.y, progress.eventRow)))
                return *end;
            content.y += roundToInt(painter.fontMetrics().height() * RowSpacing);
            progress.eventRow = 0;
            advance();
            break;
        case ReportSections::PageBreak:
            progress.eventRow = 0;
            advance();
            return true;
        default:
            // A table that does not fit goes whole onto the next page.
            if (const std::optional<bool> end =
                    pageEnd(SorReportTables(*trace, tablePage, window.view.readouts.value(progress.trace))
                                .drawInfoTable(painter, {section, 0, {}}, content.y)))
                return *end;
            advance();
            break;
        }
    }
}

bool ReportLayout::drawTzkPage(Page &page, const Tzkfile &trace, const PrintItem &view,
                               TzkProgress &progress) const
{
    QPainter painter(&page.image);
    Content content = drawPageFrame(painter, page.number);
    const TzkReportTables tables(trace, {content.bottom, m_width, content.top, RowSpacing});
    if (progress.stage == 0) {
        const int plotHeight = roundToInt((m_height - PageTop) * PlotFraction);
        TracePlotParams params = plotParams(view, QSize(m_width, plotHeight),
                                            QPoint(roundToInt((m_width - PlotLeft) * view.scrollX),
                                                   roundToInt((plotHeight - PlotVertical) * view.scrollY)),
                                            false);
        params.colour = view.colourOf(0);
        QImage plot = transparentImage(QSize(qMax(1, m_width), qMax(1, plotHeight)));
        {
            QPainter plotPainter(&plot);
            TzkTracePainter::paint(plotPainter, trace, params);
        }
        painter.drawImage(0, content.y - PlotTop, plot);
        content.y += plotHeight;
        progress.stage = 100;
    }
    if (progress.stage == 100) {
        if (const std::optional<bool> end = pageEnd(tables.drawInfoTable(painter, progress.info, content.y)))
            return *end;
        progress.stage = 1;
        progress.info.nextRow = 0;
    }
    return tables.drawSegmentTable(painter, content.y, progress.segmentRow) == TableFit::NextPage;
}

void ReportLayout::drawTraceBlock(QPainter &painter, const PrintedWindow &window, Content &content) const
{
    const QList<const Sorfile *> &traces = window.traces;
    const PrintItem &view = window.view;
    const int plotHeight = roundToInt((content.bottom - content.top) * PlotFraction);
    const int scrollX = roundToInt((m_width - PlotLeft) * view.scrollX);
    const int scrollY = roundToInt((plotHeight - PlotVertical) * view.scrollY);

    QImage plot = transparentImage(m_imageSize);
    {
        QPainter plotPainter(&plot);
        const Sorfile *reference = traces.first();
        const TracePlotParams params =
            plotParams(view, QSize(m_width, plotHeight), QPoint(scrollX, scrollY), m_options.grid);
        // The further traces first, on the reference trace's axes, so that its curve lies on top.
        for (int k = 1; k < traces.size(); ++k) {
            const Sorfile *other = traces.at(k);
            TracePlotParams further = params;
            further.colour = view.colourOf(k);
            further.further = TracePlotParams::ReferenceAxes{
                reference->relativeScale(other->pointCount(), other->dataSpacing(), other->groupIndex()),
                reference->minLevel(), reference->maxLevel(),
                reference->pointToDistance(reference->fibreStart().point())};
            SorTracePainter::paint(plotPainter, *other, further);
        }
        TracePlotParams own = params;
        own.colour = view.colourOf(0);
        own.events = m_options.events;
        if (m_options.markers)
            own.labelKeepOut = cursorLines(view);
        const SorTracePainter::Result painted = SorTracePainter::paint(plotPainter, *reference, own);
        if (m_options.markers)
            drawCursors(plotPainter, view,
                        {painted.pixelsPerPoint.value_or(0.0), scrollX, QSize(m_width, plotHeight)});
    }
    painter.drawImage(0, content.y - PlotTop, plot);
    content.y += plotHeight + 15;
}

void ReportLayout::drawCompactPage(Page &page, const QList<PrintedWindow> &windows) const
{
    QPainter painter(&page.image);
    const Content frame = drawPageFrame(painter, page.number);
    const int height = frame.bottom;
    const int pageY = frame.top;

    const int n = windows.size();
    const bool oneColumn = n <= 2;
    const int plotWidth = oneColumn ? m_width : m_width / 2 - 25;
    const int tableWidth = m_options.quickPrint ? m_width : oneColumn ? m_width : m_width / 2;
    const ReportSection &columns = m_options.quickPrint ? m_quickColumns : m_compactColumns;
    const QVector<double> &columnWidths = m_options.quickPrint ? quickColumnWidths() : compactColumnWidths();
    // One, two or four rows per column; each row holds a plot and, below it, its table row.
    const int rowsPerColumn = n == 1 ? 1 : n <= 4 ? 2 : 4;
    const auto rowOf = [&](int i) { return oneColumn ? i : i % rowsPerColumn; };

    // A row of slots is as high as its plot and its tallest table. The plots take half the
    // page between them, less what the tables need beyond the other half, so that every table
    // fits above the footer; but a plot keeps at least three quarters of its height, and room
    // for a curve (on a page too small for both, the last tables are left out rather than the
    // curves).
    // A window's first trace is the first of its read-outs.
    const auto tablesOf = [&](int i) {
        return SorReportTables(*windows.at(i).traces.first(), {height, tableWidth, pageY, RowSpacing},
                               windows.at(i).view.readouts.value(0));
    };
    // An older-format trace shows its own information items under its plot.
    const auto tzkOf = [&](int i) { return windows.at(i).olderTrace; };
    const auto tzkTablesOf = [&](int i) {
        return TzkReportTables(*tzkOf(i), {height, tableWidth, pageY, RowSpacing});
    };
    const TzkReportTables::InfoTable tzkInfo = allTzkItems();
    QVector<int> tableHeights(rowsPerColumn, 0);
    for (int i = 0; i < n; ++i)
        tableHeights[rowOf(i)] =
            qMax(tableHeights.at(rowOf(i)),
                 tzkOf(i) ? tzkTablesOf(i).infoTableHeight(painter, tzkInfo)
                          : tablesOf(i).infoTableHeight(painter, {columns, 0, columnWidths}));
    int tablesHeight = 0;
    for (const int tableHeight : qAsConst(tableHeights))
        tablesHeight += tableHeight + CompactSlotGap;
    const int content = height - pageY;
    const int fullPlotHeight = roundToInt(content * 0.5 / rowsPerColumn);
    const int leastPlotHeight =
        qMin(fullPlotHeight, qMax(roundToInt(fullPlotHeight * 0.75), LeastPlotHeight));
    const int plotHeight =
        qMax(0, qMax(qMin(fullPlotHeight, (content - tablesHeight) / rowsPerColumn), leastPlotHeight));
    // Room left over is shared out below the rows, which then lie evenly down the page.
    const int spare = qMax(0, (content - rowsPerColumn * plotHeight - tablesHeight) / rowsPerColumn);
    QVector<int> slotTops(rowsPerColumn, 0);
    for (int row = 1; row < rowsPerColumn; ++row)
        slotTops[row] = slotTops.at(row - 1) + plotHeight + tableHeights.at(row - 1) + CompactSlotGap + spare;

    for (int i = 0; i < n; ++i) {
        const int column = oneColumn ? 0 : i / rowsPerColumn;
        const int slotX = column == 0 ? 0 : m_width / 2;
        const int slotY = slotTops.at(rowOf(i));
        const PrintItem &view = windows.at(i).view;
        const int scrollX = roundToInt((plotWidth - PlotLeft) * view.scrollX);
        const int scrollY = roundToInt((plotHeight - PlotVertical) * view.scrollY);

        QImage plot = transparentImage(QSize(qMax(1, plotWidth), qMax(1, plotHeight)));
        {
            QPainter plotPainter(&plot);
            TracePlotParams params =
                plotParams(view, QSize(plotWidth, plotHeight), QPoint(scrollX, scrollY), m_options.grid);
            params.colour = view.colourOf(0);
            if (const Tzkfile *tzk = tzkOf(i)) {
                TzkTracePainter::paint(plotPainter, *tzk, params);
            } else {
                params.events = m_options.quickPrint;
                params.labelKeepOut = cursorLines(view);
                const SorTracePainter::Result painted =
                    SorTracePainter::paint(plotPainter, *windows.at(i).traces.first(), params);
                drawCursors(plotPainter, view,
                            {painted.pixelsPerPoint.value_or(0.0), scrollX, QSize(plotWidth, plotHeight)});
            }
        }
        painter.drawImage(slotX, pageY + slotY - PlotTop, plot);

        int tableY = slotY - 15 + plotHeight + pageY;
        if (tzkOf(i)) {
            TzkReportTables::InfoTable info = tzkInfo;
            painter.save();
            painter.translate(slotX, 0);
            tzkTablesOf(i).drawInfoTable(painter, info, tableY);
            painter.restore();
        } else {
            tablesOf(i).drawInfoTable(painter, {columns, slotX, columnWidths}, tableY);
        }
    }
}
