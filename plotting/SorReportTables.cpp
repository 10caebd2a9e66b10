#include "plotting/SorReportTables.h"

#include "document/EventValueText.h"
#include "document/InfoItems.h"
#include "document/ReportSection.h"
#include "document/ReportSections.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "plotting/WrappedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <limits>
#include <vector>

namespace
{

constexpr double defaultValueOffset = 0.35;
constexpr int placeGap = 6; ///< px kept free after a caption and between the two items of a row

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

int lineHeight(double lineFactor, int fontHeight)
{
    return qMax(1, int(TraceUnits::roundHalfAway(lineFactor * fontHeight)));
}

/// Where a table that does not fit at y goes: onto a new page, unless even a fresh page
/// (starting at pageTop) lacks the room.
TableFit notHere(const ReportTablePage &page, qint64 needed)
{
    return qint64(page.bottom) - page.pageTop < needed ? TableFit::NeverFits : TableFit::NextPage;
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

    EventColumns(const QFontMetrics &fm, int tableWidth)
    {
        const auto wider = [&fm](const QString &a, const QString &b) {
            return qMax(fm.horizontalAdvance(a), fm.horizontalAdvance(b)) + 4;
        };
        const QString number = QStringLiteral("-999.999");
        distance = qMax(fm.horizontalAdvance(myutils::typeColumnTitle()) + 4, 20);
        loss = distance + wider(QStringLiteral("999.99999 (999.99999)"), myutils::distanceColumnTitle());
        attenuation = loss + wider(number, myutils::lossColumnTitle());
        reflectance = attenuation + wider(number, myutils::attenuationColumnTitle());
        comment = reflectance + wider(number, myutils::reflectanceColumnTitle());
        end = tableWidth;
    }
};

/// One item of an information table: its caption and value inside their places.
struct InfoCell {
    int row = 0;
    int placeX = 0;
    int valueX = 0;
    WrappedText label;
    WrappedText value;
};

/// Where the items of an information table go, and how high its rows are.
struct InfoTableLayout {
    int line = 1; ///< px between two lines of text
    std::vector<InfoCell> cells;
    QVector<int> rowHeights;

    /// The caption's line (kept free when there is no caption) and the rows.
    qint64 height() const
    {
        qint64 total = line;
        for (const int rowHeight : rowHeights)
            total += rowHeight;
        return total;
    }
};

/// What the items of a table are read from.
struct InfoSource {
    const Sorfile &trace;
    const ReportTablePage &page;
    const CursorReadoutTexts &readouts;
};

/// The font of the information tables, set on the painter.
void useInfoFont(QPainter &painter)
{
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
}

/// Where the values of a one-row table start in each column of places (left, right): one x per
/// column, the widest of its items' shares of the place, so that the values line up under each
/// other.
template <typename Share>
QVector<int> alignedValueShares(const ReportSection &section, bool onePerRow, const Share &valueShare)
{
    QVector<int> widest(2, 0);
    for (int k = 0; k < section.fieldCount(); ++k) {
        if (section.fieldIds.at(k) == -1)
            continue;
        const int column = !onePerRow && k % 2 == 1 ? 1 : 0;
        widest[column] = qMax(widest.at(column), valueShare(k));
    }
    return widest;
}

/// Lays a section out with the painter's font. The sections of a normal report wrap every
/// caption and value inside its place, so that a row is as high as its longest text, and no
/// text grows beyond what a fresh page holds beside the table's other rows. The one-row tables
/// of compact and quick-print pages, which sit in fixed places under their plots, keep one
/// line per item and cut a longer text short.
InfoTableLayout layOutInfoTable(QPainter &painter, const InfoSource &source,
                                const SorReportTables::InfoTable &info)
{
    const ReportTablePage &page = source.page;
    const ReportSection &section = info.section;
    const int width = page.width;
    InfoTableLayout table;
    table.line = lineHeight(page.lineFactor, painter.fontMetrics().height());
    const int count = section.fieldCount();
    const bool onePerRow = section.id == ReportSections::QuickColumnsId;
    const bool oneLine = onePerRow || section.id == ReportSections::CompactColumnsId;
    const int rows = onePerRow ? count : (count + 1) / 2;
    const WrappedText::Mode mode = oneLine ? WrappedText::Elide : WrappedText::Wrap;
    const int maxCellLines = qMax(1, (page.bottom - page.pageTop) / table.line - rows);
    const auto valueShare = [&](int k) {
        const double offset = k < info.valueOffsets.size() ? info.valueOffsets.at(k) : defaultValueOffset;
        return int(width / 2 * offset);
    };
    const QVector<int> columnShares =
        oneLine ? alignedValueShares(section, onePerRow, valueShare) : QVector<int>();
    table.rowHeights.fill(table.line, rows);
    for (int k = 0; k < count; ++k) {
        const int id = section.fieldIds.at(k);
        if (id == -1)
            continue;
        const int row = onePerRow ? k : k / 2;
        const bool rightPlace = !onePerRow && k % 2 == 1;
        const int placeX = rightPlace ? info.left + width / 2 : info.left;
        const int placeEnd =
            (onePerRow || rightPlace) ? info.left + width - placeGap : info.left + width / 2 - placeGap;
        const int valueX = placeX + (oneLine ? columnShares.at(rightPlace ? 1 : 0) : valueShare(k));
        InfoCell cell{
            row, placeX, valueX,
            WrappedText(infoLabel(id), painter.font(), valueX - placeGap - placeX, painter.device(), mode),
            WrappedText(source.trace.infoValue(id, source.readouts), painter.font(), placeEnd - valueX,
                        painter.device(), mode)};
        cell.label.limitLines(maxCellLines);
        cell.value.limitLines(maxCellLines);
        table.rowHeights[row] = qMax(table.rowHeights.at(row),
                                     qMax(cell.label.height(table.line), cell.value.height(table.line)));
        table.cells.push_back(cell);
    }
    return table;
}

} // namespace

SorReportTables::SorReportTables(const Sorfile &trace, const ReportTablePage &page,
                                 const CursorReadoutTexts &readouts)
    : m_trace(trace), m_page(page), m_readouts(readouts)
{
}

int SorReportTables::infoTableHeight(QPainter &painter, const InfoTable &table) const
{
    useInfoFont(painter);
    const InfoTable atLeft{table.section, 0, table.valueOffsets};
    const qint64 height = layOutInfoTable(painter, {m_trace, m_page, m_readouts}, atLeft).height();
    return int(qMin<qint64>(height, std::numeric_limits<int>::max()));
}

QVector<int> SorReportTables::valueLefts(QPainter &painter, const InfoTable &table) const
{
    useInfoFont(painter);
    QVector<int> lefts;
    for (const InfoCell &cell : layOutInfoTable(painter, {m_trace, m_page, m_readouts}, table).cells)
        lefts << cell.valueX;
    return lefts;
}

TableFit SorReportTables::drawInfoTable(QPainter &painter, const InfoTable &info, int &y) const
{
    painter.setClipping(false);
    useInfoFont(painter);
    const QFontMetrics fm = painter.fontMetrics();
    const InfoTableLayout table = layOutInfoTable(painter, {m_trace, m_page, m_readouts}, info);
    const qint64 needed = table.height();
    if (m_page.bottom < y + needed)
        return notHere(m_page, needed);

    const QString &caption = info.section.caption;
    const int left = info.left;
    const int width = m_page.width;
    if (!caption.isEmpty()) {
        painter.drawText(QRect(left, y, width, 500), Qt::AlignHCenter | Qt::AlignTop, caption);
        const int captionWidth = fm.horizontalAdvance(caption);
        const int captionLeft = left + (width - captionWidth) / 2;
        if (captionLeft - 15 > left)
            painter.drawLine(left, y + 10, captionLeft - 15, y + 10);
        if (captionLeft + captionWidth + 15 < left + width)
            painter.drawLine(captionLeft + captionWidth + 15, y + 10, left + width - 1, y + 10);
        y += table.line;
    }

    QVector<int> rowTops(table.rowHeights.size(), y);
    for (int row = 1; row < rowTops.size(); ++row)
        rowTops[row] = rowTops.at(row - 1) + table.rowHeights.at(row - 1);
    for (const InfoCell &cell : table.cells) {
        cell.label.draw(painter, QPoint(cell.placeX, rowTops.at(cell.row)), table.line);
        cell.value.draw(painter, QPoint(cell.valueX, rowTops.at(cell.row)), table.line);
    }
    for (const int height : table.rowHeights)
        y += height;
    return TableFit::Done;
}

TableFit SorReportTables::drawEventTable(QPainter &painter, int &y, int &nextEvent) const
{
    const KeyEventList &events = m_trace.keyEvents();
    const int count = qMin(m_trace.eventCount(), events.size());
    nextEvent = qMax(0, nextEvent);
    if (nextEvent >= count)
        return TableFit::Done;

    const int bottom = m_page.bottom;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int fontHeight = fm.height();
    const int line = lineHeight(m_page.lineFactor, fontHeight);
    const int row = qMax(line, 20);
    const EventColumns columns(fm, m_page.width);

    // A comment is wrapped inside its column, and its row grows to hold it; no row grows beyond
    // what a fresh page holds under the header.
    const int commentWidth = qMax(1, columns.end - columns.comment - 4);
    const int maxCommentLines = qMax(1, (bottom - m_page.pageTop - 2 * line - row) / line + 1);
    const auto commentOf = [&](int index) {
        WrappedText text(events.at(index).comment, font, commentWidth, painter.device());
        text.limitLines(maxCommentLines);
        return text;
    };
    const auto rowHeight = [&](const WrappedText &comment) { return row + (comment.lineCount() - 1) * line; };

    WrappedText comment = commentOf(nextEvent);
    const qint64 needed = qint64(rowHeight(comment)) + 2 * line; // the header, one event and the closing line
    if (bottom < y + needed)
        return notHere(m_page, needed);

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
    const qint32 firstTime = events.first().time;
    const qint32 origin = TraceUnits::roundHalfAway(m_trace.pulseWidth() / 10.0) < firstTime ? firstTime : 0;
    const auto kilometres = [this](double time) {
        return shortNumber(TraceUnits::roundHalfAway(m_trace.timeToDistance(time)) / 1000.0);
    };

    bool pageFull = false;
    while (nextEvent < count) {
        const KeyEvent &event = events.at(nextEvent);
        const int height = rowHeight(comment);
        const QPixmap icon(myutils::eventIconPath(event.code, event.loss));
        if (!icon.isNull())
            painter.drawPixmap(QRect(2, y + 2, 16, 16), icon);
        QString distance = kilometres(double(event.time) - origin);
        if (origin != 0)
            distance += QStringLiteral(" (%1)").arg(kilometres(event.time));
        const QString cells[] = {distance, EventValueText::loss(event.loss),
                                 EventValueText::attenuation(event.attenuation),
                                 EventValueText::reflectance(event.reflectance)};
        const int cellX[] = {columns.distance, columns.loss, columns.attenuation, columns.reflectance};
        const int cellEnd[] = {columns.loss, columns.attenuation, columns.reflectance, columns.comment};
        // The cells sit on the row's first line, beside the comment's first line.
        for (int c = 0; c < 4; ++c)
            painter.drawText(QRect(cellX[c] + 2, y, qMax(0, cellEnd[c] - cellX[c] - 2), row),
                             Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
        comment.draw(painter, QPoint(columns.comment + 2, y + (row - fontHeight) / 2), line);
        y += height;
        ++nextEvent;
        if (nextEvent < count) {
            comment = commentOf(nextEvent);
            if (bottom < y + rowHeight(comment) + line) {
                pageFull = true;
                break;
            }
        }
    }

    // Frame: rules at the top, under the header and at the end; the column dividers.
    const int right = m_page.width - 1;
    painter.drawLine(0, top, right, top);
    painter.drawLine(0, top + line, right, top + line);
    painter.drawLine(0, y, right, y);
    for (const int x : {0, columns.distance, columns.loss, columns.attenuation, columns.reflectance,
                        columns.comment, right})
        painter.drawLine(x, top, x, y);
    return pageFull ? TableFit::NextPage : TableFit::Done;
}
