/*
 * Splits a text into lines once, in the constructor, and paints them one below the other in draw.
 * limitLines may shorten the list in between, so it belongs before any use of height or draw. Only
 * strings are kept, so draw relies on a painter set to the font the lines were measured with.
 */
#include "plotting/WrappedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextOption>

namespace
{

/// The text with every kind of line end turned into the layout's line separator.
QString withLineSeparators(QString text)
{
    // The pair goes first: replaced singly, the two characters in "a\r\nb" would give two
    // separators and an empty line between.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QString withoutTrailingSpace(QString line)
{
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

} // namespace

WrappedText::WrappedText(const QString &text, const QFont &font, int width, QPaintDevice *device, Mode mode)
    : m_width(qMax(1, width))
{
    if (text.isEmpty())
        return;
    if (mode == Elide) {
        QString oneLine = withLineSeparators(text);
        // An elided text is one line, so its line ends turn into spaces.
        oneLine.replace(QChar::LineSeparator, QLatin1Char(' '));
        m_lines << QFontMetrics(font, device).elidedText(oneLine, Qt::ElideRight, m_width);
        return;
    }
    const QString prepared = withLineSeparators(text);
    QTextLayout layout(prepared, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_width);
        // The layout counts the space or separator it broke at as part of the line; left in, it
        // could shift a centred line.
        m_lines << withoutTrailingSpace(prepared.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
}

void WrappedText::limitLines(int maxLines)
{
    maxLines = qMax(1, maxLines);
    if (m_lines.size() <= maxLines)
        return;
    m_lines.erase(m_lines.begin() + maxLines, m_lines.end());
    m_lines.last() += QChar(0x2026);
}

void WrappedText::draw(QPainter &painter, const QPoint &topLeft, int lineHeight) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRect box(topLeft.x(), topLeft.y() + i * lineHeight, m_width,
                        qMax(lineHeight, painter.fontMetrics().height()));
        painter.drawText(box, m_alignment | Qt::AlignTop | Qt::TextDontClip, m_lines.at(i));
    }
}
