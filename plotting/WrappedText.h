#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

// A text set inside a width, as the printed report sets its texts. Wrapped, it is broken into
// lines at word boundaries, inside a word only where the word alone is wider than the width, and
// every line feed of the text starts a new line. Elided, it is one line cut short with an
// ellipsis where it is too wide. The lines are measured with the font on the device they are
// drawn on. GUI thread (fonts).
class WrappedText
{
public:
    enum Mode { Wrap, Elide };

    /// width in device pixels; a width below 1 counts as 1. device may be null (screen metrics).
    WrappedText(const QString &text, const QFont &font, int width, QPaintDevice *device, Mode mode = Wrap);

    const QStringList &lines() const { return m_lines; }
    /// Lines it takes; an empty text takes one (an empty line).
    int lineCount() const { return qMax(1, int(m_lines.size())); }
    /// Height of the text when its lines lie lineHeight apart.
    int height(int lineHeight) const { return lineCount() * lineHeight; }

    /// Keeps at most maxLines lines (at least one); a text cut short ends in an ellipsis.
    void limitLines(int maxLines);

    /// How draw aligns each line inside the width: Qt::AlignLeft (the default) or Qt::AlignHCenter.
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    /// Draws the lines from topLeft down, lineHeight apart, each aligned inside the width, with
    /// the painter's font and pen.
    void draw(QPainter &painter, const QPoint &topLeft, int lineHeight) const;

private:
    QStringList m_lines;
    int m_width = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
