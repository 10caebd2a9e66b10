#include "windows/TraceItem.h"

#include "document/Sorfile.h"

#include <QColor>

QColor TraceItem::colour() const
{
    return m_document.color();
}

void TraceItem::setColour(const QColor &colour)
{
    m_document.setColor(colour);
}
