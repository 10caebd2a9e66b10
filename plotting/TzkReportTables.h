#pragma once

#include "document/TableFit.h"
#include "plotting/ReportTablePage.h"

#include <QList>

class QPainter;
class Tzkfile;

// The two tables printed for an older-format trace: its information items in two columns and
// its shortening segments, each continued on a new page when it does not fit. Reads the
// document. GUI thread.
class TzkReportTables
{
public:
    /// An information table and where it stands between its pages. The first call (caption
    /// widths -1) picks the items whose flags are set and measures both caption columns; the
    /// calls on later pages go on from nextRow with the same items and widths.
    struct InfoTable {
        QList<bool> itemFlags; ///< one per item 0..12; the cursor items (10..12) are never printed
        int nextRow = 0;
        int firstCaptionWidth = -1; ///< px
        int secondCaptionWidth = -1;
        QList<int> items;
    };

    TzkReportTables(const Tzkfile &trace, const ReportTablePage &page);

    /// The information items from row table.nextRow on; y and the table advance.
    TableFit drawInfoTable(QPainter &painter, InfoTable &table, int &y) const;
    /// Height the whole information table takes (from its first row, on a page without end).
    int infoTableHeight(QPainter &painter, InfoTable table) const;
    /// The segment table from segment nextSegment on, with its header on every page.
    TableFit drawSegmentTable(QPainter &painter, int &y, int &nextSegment) const;

private:
    void measureInfoTable(QPainter &painter, InfoTable &table) const;

    const Tzkfile &m_trace;
    ReportTablePage m_page;
};
