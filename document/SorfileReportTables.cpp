// The two tables a printed report draws for a trace: an information section (captions and
// values of information items) and the event table, each moved to or continued on a new page
// when it does not fit.

#include "document/InfoItems.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "printing/ReportSection.h"
#include "printing/ReportSections.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace
{

// Where a value starts, as a share of half the section's width, for items without an offset of
// their own: at width 700 that is int(350 * 0.35) = 122 pixels.
constexpr double defaultValueOffset = 0.35;

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

int lineHeight(double lineFactor, int fontHeight)
{
    // At least one pixel, so that rows still move down when the factor is zero or tiny.
    return qMax(1, int(TraceUnits::roundHalfAway(lineFactor * fontHeight)));
}

/// Where a table that does not fit at y goes: onto a new page, unless even a fresh page
/// (starting at pageTop) lacks the room.
TableFit notHere(int bottom, int pageTop, qint64 needed)
{
    // With bottom 1000 and pageTop 50 a page offers 950: needing 900 means the next page, needing
    // 960 means no page will do.
    return qint64(bottom) - pageTop < needed ? TableFit::NeverFits : TableFit::NextPage;
}

/// Left edges of the event table's columns, from the widths of their titles and widest values.
struct EventColumns {
    int type = 0;
    int distance = 0;
    int loss = 0;
    int attenuation = 0;
    int reflectance = 0;
    int comment = 0;
    int end = 0;

    // Each left edge is the previous one plus the wider of title and sample text, with 4 pixels of
    // gap. The comment column takes what is left up to tableWidth, which may be nothing on a
    // narrow page.
    EventColumns(const QFontMetrics &fm, int tableWidth)
    {
        const auto wider = [&fm](const QString &a, const QString &b) {
            return qMax(fm.horizontalAdvance(a), fm.horizontalAdvance(b)) + 4;
        };
        const QString number = QStringLiteral("-999.999");
        // The floor of 20 keeps room for the 16 pixel icon drawn at x = 2.
        distance = qMax(fm.horizontalAdvance(myutils::typeColumnTitle()) + 4, 20);
        loss = distance + wider(QStringLiteral("999.99999 (999.99999)"), myutils::distanceColumnTitle());
        attenuation = loss + wider(number, myutils::lossColumnTitle());
        reflectance = attenuation + wider(number, myutils::attenuationColumnTitle());
        comment = reflectance + wider(number, myutils::reflectanceColumnTitle());
        end = tableWidth;
    }
};

} // namespace

// The section is drawn whole or not at all: y moves only when the result is Done, so the caller
// can repeat the call on a new page.
TableFit Sorfile::drawInfoTable(QPainter &painter, int bottom, int width, int &y, int left,
                                const ReportSection &section, double lineFactor,
                                const QVector<double> &valueOffsets, int pageTop) const
{
    painter.setClipping(false);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int line = lineHeight(lineFactor, fm.height());

    const int count = section.fieldCount();
    const bool onePerRow = section.id == ReportSections::QuickColumnsId;
    const int rows = onePerRow ? count : (count + 1) / 2;
    // One line more than the rows, counted for the caption even when it is empty. Five items in
    // pairs make 3 rows, so 4 lines.
    const qint64 needed = qint64(rows + 1) * line;
    if (bottom < y + needed)
        return notHere(bottom, pageTop, needed);

    if (!section.caption.isEmpty()) {
        painter.drawText(QRect(left, y, width, 500), Qt::AlignHCenter | Qt::AlignTop, section.caption);
        const int captionWidth = fm.horizontalAdvance(section.caption);
        const int captionLeft = left + (width - captionWidth) / 2;
        // A caption too wide to leave a 15 pixel gap gets no rule at its sides.
        if (captionLeft - 15 > left)
            painter.drawLine(left, y + 10, captionLeft - 15, y + 10);
        if (captionLeft + captionWidth + 15 < left + width)
            painter.drawLine(captionLeft + captionWidth + 15, y + 10, left + width, y + 10);
        y += line;
    }

    for (int k = 0; k < count; ++k) {
        const int id = section.fieldIds.at(k);
        // An id of -1 leaves its cell blank but still uses up the place, as row and side come from
        // k.
        if (id == -1)
            continue;
        const int row = onePerRow ? k : k / 2;
        const int placeX = (onePerRow || k % 2 == 0) ? left : left + width / 2;
        const int rowY = y + row * line;
        const double offset = k < valueOffsets.size() ? valueOffsets.at(k) : defaultValueOffset;
        painter.drawText(QRect(placeX, rowY, 500, 500), Qt::AlignLeft | Qt::AlignTop, infoLabel(id));
        painter.drawText(QRect(placeX + int(width / 2 * offset), rowY, 500, 500),
                         Qt::AlignLeft | Qt::AlignTop, infoValue(id));
    }
    y += rows * line;
    return TableFit::Done;
}

// Draws as many events as fit, from nextEvent on, and repeats the header on each page. nextEvent
// is left at the first event not yet drawn, so the caller must hand it back unchanged.
TableFit Sorfile::drawEventTable(QPainter &painter, int bottom, int width, int &y, int &nextEvent,
                                 double lineFactor, int pageTop) const
{
    // The smaller count keeps the index within the list when the stored number and the list
    // disagree.
    const int count = qMin(int(m_eventCount), m_events.size());
    nextEvent = qMax(0, nextEvent);
    if (nextEvent >= count)
        return TableFit::Done;

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int fontHeight = fm.height();
    const int line = lineHeight(lineFactor, fontHeight);
    // The icon takes 16 pixels plus 2 above it, so a row is at least 20 high.
    const int row = qMax(line, 20);
    const qint64 needed = qint64(row) + 2 * line; // the header, one event and the closing line
    if (bottom < y + needed)
        return notHere(bottom, pageTop, needed);

    const EventColumns columns(fm, width);
    const int top = y;

    // Header.
    const struct {
        int x;
        QString title;
    } titles[] = {{0, myutils::typeColumnTitle()},
                  {columns.distance, myutils::distanceColumnTitle()},
                  {columns.loss, myutils::lossColumnTitle()},
                  {columns.attenuation, myutils::attenuationColumnTitle()},
                  {columns.reflectance, myutils::reflectanceColumnTitle()},
                  {columns.comment, myutils::commentColumnTitle()}};
    const int headerTextY = y + qMax(0, line - fontHeight - 2);
    for (const auto &title : titles)
        painter.drawText(QRect(title.x + 2, headerTextY, 10000, fontHeight), Qt::AlignLeft | Qt::AlignTop,
                         title.title);
    y += line;

    // Distances count from the first event when it lies beyond the launch pulse.
    const qint32 firstTime = m_events.first().time;
    // With pulseWidth 1000 the limit is 100: a first event at 150 becomes the origin, one at 100
    // or less leaves it at 0.
    const qint32 origin = TraceUnits::roundHalfAway(m_fxd.pulseWidth / 10.0) < firstTime ? firstTime : 0;
    const auto kilometres = [this](double time) {
        return shortNumber(TraceUnits::roundHalfAway(timeToDistance(time)) / 1000.0);
    };

    bool pageFull = false;
    while (nextEvent < count) {
        const KeyEvent &event = m_events.at(nextEvent);
        const QPixmap icon(myutils::eventIconPath(event.code, event.loss));
        if (!icon.isNull())
            painter.drawPixmap(QRect(2, y + 2, 16, 16), icon);
        QString distance = kilometres(double(event.time) - origin);
        if (origin != 0)
            distance += QStringLiteral(" (%1)").arg(kilometres(event.time));
        // The cast reads attenuation as a signed 16-bit number: 65036 becomes -500 and prints as
        // -0.5.
        const QString cells[] = {distance, shortNumber(event.loss / 1000.0),
                                 shortNumber(static_cast<qint16>(event.attenuation) / 1000.0),
                                 shortNumber(event.reflectance / 1000.0), event.comment};
        const int cellX[] = {columns.distance, columns.loss, columns.attenuation, columns.reflectance,
                             columns.comment};
        const int cellEnd[] = {columns.loss, columns.attenuation, columns.reflectance, columns.comment,
                               columns.end};
        for (int c = 0; c < 5; ++c)
            painter.drawText(QRect(cellX[c] + 2, y, qMax(0, cellEnd[c] - cellX[c] - 2), row),
                             Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
        y += row;
        ++nextEvent;
        // Asks for room for one more row and the closing line. The first row needs no such test,
        // as needed already covered it, so a call that gets this far draws at least one event and
        // paging moves on.
        if (nextEvent < count && bottom < y + row + line) {
            pageFull = true;
            break;
        }
    }

    // Frame: rules at the top, under the header and at the end; the column dividers.
    const int right = width - 1;
    painter.drawLine(0, top, right, top);
    painter.drawLine(0, top + line, right, top + line);
    painter.drawLine(0, y, right, y);
    for (const int x : {0, columns.distance, columns.loss, columns.attenuation, columns.reflectance,
                        columns.comment, right})
        painter.drawLine(x, top, x, y);
    return pageFull ? TableFit::NextPage : TableFit::Done;
}
