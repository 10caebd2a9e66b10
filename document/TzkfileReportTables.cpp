// The two tables a printed report draws for an older-format trace: its information items in
// two columns and its shortening segments, each continued on a new page when it does not fit.
#include "document/Tzkfile.h"

#include "document/TraceUnits.h"
#include "document/myutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace
{

// Counts the leading flags that can be printed, so items 0 to 9 qualify however long the flag list
// is.
constexpr int printedItemCount = 10; ///< the cursor items (10..12) are never printed

// The minimum of 1 keeps y moving down for a tiny or zero factor. A factor of 1.2 and a font
// height of 17 give 20.4, so 20.
int lineHeight(double lineFactor, int fontHeight)
{
    return qMax(1, int(TraceUnits::roundHalfAway(lineFactor * fontHeight)));
}

/// Where a table that does not fit at y goes: onto a new page, unless even a fresh page
/// (starting at pageTop) lacks the room.
TableFit notHere(int bottom, int pageTop, qint64 needed)
{
    // With bottom 100 and pageTop 40 a fresh page offers 60, so a need of 70 never fits while 50
    // goes to the next page.
    return qint64(bottom) - pageTop < needed ? TableFit::NeverFits : TableFit::NextPage;
}

QFont arial(int pointSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    return font;
}

// Rounds to whole metres before dividing, so 12345.6 m becomes 12346 and prints as 12.346.
QString kilometres(double metres)
{
    return QString::number(TraceUnits::roundHalfAway(metres) / 1000.0, 'g', 6);
}

} // namespace

// Draws as many rows as fit from y and can be resumed. The caller keeps nextRow, items and both
// caption widths between calls, and passes a first width of -1 to start a table. Later pages reuse
// the stored items and widths, so the columns stay aligned across pages.
TableFit Tzkfile::drawInfoTable(QPainter &painter, int bottom, int width, int &y, int &nextRow,
                                int &firstCaptionWidth, int &secondCaptionWidth, const QList<bool> &itemFlags,
                                QList<int> &items, double lineFactor, int pageTop) const
{
    painter.setClipping(false);
    painter.setFont(arial(3));
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();

    // The last three flags are the cursor items, which only the window shows.
    const int flagged = qMin(itemFlags.size() - 3, printedItemCount);
    if (firstCaptionWidth == -1) {
        items.clear();
        for (int i = 0; i < flagged; ++i)
            if (itemFlags.at(i))
                items.append(i);
    }
    const int count = items.size();
    // The left column takes the odd item. Seven items give four rows, and row r pairs item r with
    // item 4 + r, so the last row has no right half.
    const int firstRows = (count + 1) / 2;
    if (firstCaptionWidth == -1) {
        firstCaptionWidth = 0;
        secondCaptionWidth = 0;
        for (int k = 0; k < count; ++k) {
            int &widest = k < firstRows ? firstCaptionWidth : secondCaptionWidth;
            widest = qMax(widest, fm.horizontalAdvance(infoCaption(items.at(k))));
        }
    }

    nextRow = qMax(0, nextRow);
    // An empty selection has zero rows and also ends here, with y unchanged.
    if (nextRow >= firstRows)
        return TableFit::Done;
    const int line = lineHeight(lineFactor, fm.height());
    // Checked before drawing, so a table that cannot start leaves y and nextRow as a retry needs
    // them.
    if (qint64(y) + line > bottom)
        return notHere(bottom, pageTop, line);

    const int half = width / 2;
    while (nextRow < firstRows && qint64(y) + line <= bottom) {
        const int left = items.at(nextRow);
        // drawText places text on its baseline while y is the top of the row, hence the added
        // ascent.
        painter.drawText(QPoint(0, y + fm.ascent()), infoCaption(left));
        painter.drawText(QPoint(firstCaptionWidth, y + fm.ascent()), infoValue(left));
        const int rightIndex = firstRows + nextRow;
        if (rightIndex < count) {
            const int right = items.at(rightIndex);
            painter.drawText(QPoint(half, y + fm.ascent()), infoCaption(right));
            painter.drawText(QPoint(half + secondCaptionWidth, y + fm.ascent()), infoValue(right));
        }
        y += line;
        ++nextRow;
    }
    // NextPage leaves nextRow at the first undrawn row, where the next call goes on.
    return nextRow < firstRows ? TableFit::NextPage : TableFit::Done;
}

// Draws a header and the segments from nextSegment on. Each call draws its own header and rules,
// so every page holds a complete table and only nextSegment and y carry over.
TableFit Tzkfile::drawSegmentTable(QPainter &painter, int bottom, int width, int &y, int &nextSegment,
                                   double lineFactor, int pageTop) const
{
    nextSegment = qMax(0, nextSegment);
    if (nextSegment >= segmentCount())
        return TableFit::Done;
    painter.setClipping(false);
    painter.setFont(arial(10));
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int line = lineHeight(lineFactor, fm.height());
    const qint64 needed = 3 * qint64(line); // the header, one segment and the room below it
    if (qint64(y) + needed > bottom)
        return notHere(bottom, pageTop, needed);

    // A column fits the wider of a sample number and its title. The extra 4 pixels leave 2 on each
    // side, matching the offset of 2 in drawRow.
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

    // Kept because the rules are drawn after the rows, once the final y is known.
    const int top = y;
    drawRow({myutils::shorteningColumnTitle(), myutils::startColumnTitle(), myutils::endColumnTitle(),
             myutils::commentColumnTitle()});
    const int headerBottom = y;
    bool pageFull = false;
    while (nextSegment < segmentCount()) {
        const ShorteningSegment &s = m_trace.segments.at(nextSegment);
        drawRow({QString::number(double(s.coefficient), 'g', 6), kilometres(sampleToDistance(s.start)),
                 kilometres(sampleToDistance(s.end)), s.name});
        // Advanced before the check, so a continued table starts with the segment not yet drawn.
        ++nextSegment;
        if (nextSegment < segmentCount() && qint64(y) + 2 * line > bottom) {
            pageFull = true;
            break;
        }
    }

    // The right edge is the page's last pixel column, inside it.
    const int right = width - 1;
    painter.drawLine(0, top, right, top);
    painter.drawLine(0, headerBottom, right, headerBottom);
    painter.drawLine(0, y, right, y);
    for (const int x : {x1, x2, x3, x4, right})
        painter.drawLine(x, top, x, y);
    return pageFull ? TableFit::NextPage : TableFit::Done;
}
