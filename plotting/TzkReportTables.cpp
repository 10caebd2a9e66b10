/*
 * Prints two tables row by row down a page, keeping the position in variables the caller holds: y,
 * and nextRow or nextSegment. A draw call fills what is left of the page and returns NextPage when
 * rows remain, Done when none do, or NeverFits when even an empty page lacks the room. After
 * NextPage the caller starts a page, resets y and calls again with the same state. The information
 * table also carries its chosen items and caption widths along, so its columns keep their place.
 */
#include "plotting/TzkReportTables.h"

#include "document/TraceUnits.h"
#include "document/Tzkfile.h"
#include "document/myutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace
{

constexpr int printedItemCount = 10; ///< the cursor items (10..12) are never printed

// At least 1 px, so that each row moves y down even with a tiny factor. A factor of 1.2 and a
// height of 14 give 16.8, so 17.
int lineHeight(double lineFactor, int fontHeight)
{
    return qMax(1, int(TraceUnits::roundHalfAway(lineFactor * fontHeight)));
}

/// Where a table that does not fit at y goes: onto a new page, unless even a fresh page
/// (starting at pageTop) lacks the room.
TableFit notHere(const ReportTablePage &page, qint64 needed)
{
    // With bottom 1000 and pageTop 100 a page holds 900 px: a need of 950 gives NeverFits, one of
    // 800 NextPage.
    return qint64(page.bottom) - page.pageTop < needed ? TableFit::NeverFits : TableFit::NextPage;
}

/// The information items print at the size of a .sor report's: at 3 points they could not be read
/// on paper.
constexpr int infoPointSize = 8;

QFont arial(int pointSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    return font;
}

QString kilometres(double metres)
{
    // Rounded to whole metres first, then to six significant digits: 12345.6 m prints as 12.346.
    return QString::number(TraceUnits::roundHalfAway(metres) / 1000.0, 'g', 6);
}

} // namespace

TzkReportTables::TzkReportTables(const Tzkfile &trace, const ReportTablePage &page)
    : m_trace(trace), m_page(page)
{
}

// The widths hold only for the painter's current font, so callers set it first. The position in
// items, not the item number, decides the column: of five items the first three go left, the other
// two right.
void TzkReportTables::measureInfoTable(QPainter &painter, InfoTable &table) const
{
    // The last three flags are the cursor items, which only the window shows.
    const int flagged = qMin(table.itemFlags.size() - 3, printedItemCount);
    table.items.clear();
    for (int i = 0; i < flagged; ++i)
        if (table.itemFlags.at(i))
            table.items.append(i);
    const int count = table.items.size();
    const int firstRows = (count + 1) / 2;
    table.firstCaptionWidth = 0;
    table.secondCaptionWidth = 0;
    const QFontMetrics fm = painter.fontMetrics();
    for (int k = 0; k < count; ++k) {
        int &widest = k < firstRows ? table.firstCaptionWidth : table.secondCaptionWidth;
        widest = qMax(widest, fm.horizontalAdvance(m_trace.infoCaption(table.items.at(k))));
    }
}

TableFit TzkReportTables::drawInfoTable(QPainter &painter, InfoTable &table, int &y) const
{
    painter.setClipping(false);
    painter.setFont(arial(infoPointSize));
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    // -1 marks a table not yet measured; later pages skip this and keep the first page's layout.
    if (table.firstCaptionWidth == -1)
        measureInfoTable(painter, table);
    const int count = table.items.size();
    const int firstRows = (count + 1) / 2;

    int &nextRow = table.nextRow;
    nextRow = qMax(0, nextRow);
    if (nextRow >= firstRows)
        return TableFit::Done;
    const int line = lineHeight(m_page.lineFactor, fm.height());
    if (qint64(y) + line > m_page.bottom)
        return notHere(m_page, line);

    const int half = m_page.width / 2;
    while (nextRow < firstRows && qint64(y) + line <= m_page.bottom) {
        const int left = table.items.at(nextRow);
        painter.drawText(QPoint(0, y + fm.ascent()), m_trace.infoCaption(left));
        painter.drawText(QPoint(table.firstCaptionWidth, y + fm.ascent()), m_trace.infoValue(left));
        // With five items row 0 pairs positions 0 and 3; row 2 looks for position 5, which does
        // not exist, and stays single.
        const int rightIndex = firstRows + nextRow;
        if (rightIndex < count) {
            const int right = table.items.at(rightIndex);
            painter.drawText(QPoint(half, y + fm.ascent()), m_trace.infoCaption(right));
            painter.drawText(QPoint(half + table.secondCaptionWidth, y + fm.ascent()),
                             m_trace.infoValue(right));
        }
        y += line;
        ++nextRow;
    }
    return nextRow < firstRows ? TableFit::NextPage : TableFit::Done;
}

// The table is a copy, so measuring here leaves the caller's as it was.
int TzkReportTables::infoTableHeight(QPainter &painter, InfoTable table) const
{
    painter.save();
    painter.setFont(arial(infoPointSize));
    if (table.firstCaptionWidth == -1)
        measureInfoTable(painter, table);
    const int rows = (int(table.items.size()) + 1) / 2;
    const int height = rows * lineHeight(m_page.lineFactor, painter.fontMetrics().height());
    painter.restore();
    return height;
}

TableFit TzkReportTables::drawSegmentTable(QPainter &painter, int &y, int &nextSegment) const
{
    const ShorteningSegmentList &segments = m_trace.segments();
    nextSegment = qMax(0, nextSegment);
    // Tested before anything is drawn, so no header appears without a row under it.
    if (nextSegment >= segments.size())
        return TableFit::Done;
    painter.setClipping(false);
    painter.setFont(arial(10));
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int line = lineHeight(m_page.lineFactor, fm.height());
    const qint64 needed = 3 * qint64(line); // the header, one segment and the room below it
    if (qint64(y) + needed > m_page.bottom)
        return notHere(m_page, needed);

    const auto wider = [&fm](const QString &a, const QString &b) {
        return qMax(fm.horizontalAdvance(a), fm.horizontalAdvance(b)) + 4;
    };
    const int x1 = 0;
    const int x2 = x1 + wider(QStringLiteral("9.999999"), myutils::shorteningColumnTitle());
    const int x3 = x2 + wider(QStringLiteral("999.999"), myutils::startColumnTitle());
    const int x4 = x3 + wider(QStringLiteral("999.999"), myutils::endColumnTitle());
    const int lefts[] = {x1, x2, x3, x4};
    const auto drawRow = [&](const QString(&cells)[4]) {
        for (int c = 0; c < 4; ++c)
            painter.drawText(QPoint(lefts[c] + 2, y + fm.ascent()), cells[c]);
        y += line;
    };

    const int top = y;
    drawRow({myutils::shorteningColumnTitle(), myutils::startColumnTitle(), myutils::endColumnTitle(),
             myutils::commentColumnTitle()});
    const int headerBottom = y;
    bool pageFull = false;
    while (nextSegment < segments.size()) {
        const ShorteningSegment &s = segments.at(nextSegment);
        drawRow({QString::number(double(s.coefficient), 'g', 6),
                 kilometres(m_trace.sampleToDistance(s.start)), kilometres(m_trace.sampleToDistance(s.end)),
                 s.name});
        ++nextSegment;
        // Another row needs its own line and one below. With lines of 15 px and bottom 100, a
        // table begun at y 55 has its header end at 70 and its first row at 85; 85 + 30 passes
        // 100, so the page is full after one segment.
        if (nextSegment < segments.size() && qint64(y) + 2 * line > m_page.bottom) {
            pageFull = true;
            break;
        }
    }

    // The right edge is the page's last pixel column, inside it.
    const int right = m_page.width - 1;
    // The frame comes last because its height is known only once the rows have moved y.
    painter.drawLine(0, top, right, top);
    painter.drawLine(0, headerBottom, right, headerBottom);
    painter.drawLine(0, y, right, y);
    for (const int x : {x1, x2, x3, x4, right})
        painter.drawLine(x, top, x, y);
    return pageFull ? TableFit::NextPage : TableFit::Done;
}
