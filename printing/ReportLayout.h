#pragma once

#include "document/PrintItem.h"
#include "document/ReportSection.h"
#include "plotting/TzkReportTables.h"
#include "printing/ControlCodes.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;
class Sorfile;
class TraceDocument;
class Tzkfile;

// What a report shows besides its sections: the options of the print window and its working
// header and footer texts.
struct ReportOptions {
    bool header = true;    ///< header line with control codes
    bool footer = true;    ///< footer line with control codes
    bool userScale = true; ///< plots keep their window's zoom and scroll
    bool markers = true;   ///< cursors A and B on the plot of a normal page
    bool events = true;    ///< events on the plot of a normal page
    bool grid = true;
    bool compact = false;    ///< up to eight traces per page, each a small plot and one table row
    bool quickPrint = false; ///< one compact page without logo, with events and the quick table row
    QString headerText;
    QString footerText;
};

// One window handed to the report: its traces, which of them the user ticked, and its view.
// The traces are not owned; a null entry (a trace that went away) is passed over.
struct ReportWindow {
    QList<TraceDocument *> traces;
    QList<bool> checked; ///< one per trace; a missing entry counts as unchecked
    PrintItem view;
};

// Lays out report pages: page images of the printable area, filled from the windows in order.
// A normal report takes the selected sections one after the other for each printed trace of a
// window and starts a new page where a table no longer fits, at a page break, and at the Trace
// section of a later trace; the window of an older-format trace has pages of its own (its plot,
// its information items, its shortening segments), numbered with the others. A compact report
// puts the first traces of up to eight windows on one page. The plots and tables are drawn by the painters of
// plotting/. Widget-free; GUI thread (the traces and the marker images are GUI-thread objects).
class ReportLayout
{
public:
    static constexpr int PageTop = 25;    ///< px: where the content of every page starts
    static constexpr int LogoWidth = 119; ///< px: the logo's place at the top right
    static constexpr int MaxCompactTraces = 8;
    static constexpr int CompactSlotGap = 10;   ///< px between a compact table and the plot below it
    static constexpr double PlotFraction = 0.3; ///< share of the usable height for a normal page's plot
    static constexpr double RowSpacing = 1.2;   ///< line-height factor of the tables

    ReportLayout(const ReportSection &compactColumns, const ReportSection &quickColumns);

    /// Size of the page images and the usable width and height inside them.
    void setPage(const QSize &imageSize, int usableWidth, int usableHeight);
    void setOptions(const ReportOptions &options) { m_options = options; }
    /// The checked sections of the section list, in list order.
    void setSections(const QList<ReportSection> &sections) { m_sections = sections; }
    /// The clock of the date and time codes (tests fix it).
    void setClock(ControlCodes::Clock clock) { m_codes = ControlCodes(std::move(clock)); }

    const ReportOptions &options() const { return m_options; }

    /// All pages of the report, in order.
    QList<QImage> buildPages(const QList<ReportWindow> &windows) const;

    static const QVector<double> &compactColumnWidths();
    static const QVector<double> &quickColumnWidths();

private:
    /// Where the layout of one window stands between its pages.
    struct Progress {
        int section = 0;  ///< index into the selected sections
        int trace = 0;    ///< index into the printed traces
        int eventRow = 0; ///< next row of an event table that goes on over pages
    };
    /// A page being drawn and its number over the whole report (the %P code).
    struct Page {
        QImage image;
        int number = 1;
    };
    /// The room a page has for its content: from below the header to above the footer, and the
    /// y at which the next block goes.
    struct Content {
        int top = 0;    ///< px
        int bottom = 0; ///< px
        int y = 0;      ///< px
    };
    /// The traces of a window that are printed, in window order, and the view they are printed in.
    /// A window holds .sor traces or one older-format trace.
    struct PrintedWindow {
        QList<const Sorfile *> traces;
        PrintItem view;
        const Tzkfile *olderTrace = nullptr;
    };
    /// Where the pages of an older-format window stand: the plot still to come (stage 0), the
    /// information table (100, from its next row on, with the column widths of its first page),
    /// then the segment table (1) from its next row on.
    struct TzkProgress {
        int stage = 0;
        TzkReportTables::InfoTable info;
        int segmentRow = 0;
    };

    void appendWindowPages(const ReportWindow &window, QList<QImage> &pages) const;
    void appendTzkPages(const Tzkfile &trace, const PrintItem &view, QList<QImage> &pages) const;
    void appendCompactPages(const QList<ReportWindow> &windows, QList<QImage> &pages) const;
    /// A blank page that follows pages.
    Page nextPage(const QList<QImage> &pages) const;
    /// Logo, header and footer; returns the room left for the content (its top lower when the
    /// header wraps, its bottom above the footer).
    Content drawPageFrame(QPainter &painter, int pageNumber) const;
    /// One page of a window; true when more pages follow for it.
    bool drawSectionPage(Page &page, const PrintedWindow &window, Progress &progress) const;
    /// One page of an older-format window: its plot, its information items and its shortening
    /// segments, each going on where the page before left it; true when more pages follow.
    bool drawTzkPage(Page &page, const Tzkfile &trace, const PrintItem &view, TzkProgress &progress) const;
    /// The plot of a window's traces at the content's y, sized from the content's height; moves
    /// the y below it.
    void drawTraceBlock(QPainter &painter, const PrintedWindow &window, Content &content) const;
    /// The first trace of each window, one slot each.
    void drawCompactPage(Page &page, const QList<PrintedWindow> &windows) const;

    ReportSection m_compactColumns;
    ReportSection m_quickColumns;
    ReportOptions m_options;
    QList<ReportSection> m_sections;
    ControlCodes m_codes;
    QSize m_imageSize{1, 1};
    int m_width = 0;  ///< usable width W, px
    int m_height = 0; ///< usable height H, px
};
