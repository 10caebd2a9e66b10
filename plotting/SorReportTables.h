#pragma once

#include "document/CursorReadoutTexts.h"
#include "document/TableFit.h"
#include "plotting/ReportTablePage.h"

#include <QVector>

class QPainter;
class Sorfile;
struct ReportSection;

// The two tables a printed report draws for an SR-4731 trace: an information section (captions
// and values of information items) and the event table, each moved to or continued on a new
// page when it does not fit. Reads the document; the cursor items show the read-outs given.
// GUI thread (pixmaps).
class SorReportTables
{
public:
    /// One information section and where it goes across the table's width.
    struct InfoTable {
        const ReportSection &section;
        int left = 0;                 ///< px
        QVector<double> valueOffsets; ///< one factor per item, or empty
    };

    SorReportTables(const Sorfile &trace, const ReportTablePage &page,
                    const CursorReadoutTexts &readouts = CursorReadoutTexts());

    /// Draws the section at y (which advances) unless it does not fit above the bottom.
    TableFit drawInfoTable(QPainter &painter, const InfoTable &table, int &y) const;
    /// Height drawInfoTable would take for the section (its caption's line included), with the
    /// painter's device; sets the tables' font on the painter.
    int infoTableHeight(QPainter &painter, const InfoTable &table) const;
    /// Where drawInfoTable starts the value of each item of the section, in the items' order
    /// (items without an id left out); sets the tables' font on the painter.
    QVector<int> valueLefts(QPainter &painter, const InfoTable &table) const;
    /// Draws the event table from nextEvent on; y and nextEvent advance past what was drawn.
    TableFit drawEventTable(QPainter &painter, int &y, int &nextEvent) const;

private:
    const Sorfile &m_trace;
    ReportTablePage m_page;
    CursorReadoutTexts m_readouts;
};
