#pragma once

#include <QFont>
#include <QPen>

// The font and pens of the plots' scales and labels.
namespace PlotFont
{

/// Arial of pointSize, kept within 1..10.
inline QFont of(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(qBound(1, pointSize, 10));
    font.setBold(bold);
    return font;
}

inline QPen dottedPen()
{
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    return pen;
}

/// A number as the scales and labels show it: up to six significant digits.
inline QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace PlotFont
