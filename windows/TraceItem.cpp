/*
 * Answers a trace's largest zooms by asking its document.
 */
#include "windows/TraceItem.h"

#include "document/TraceDocument.h"

double TraceItem::maxZoomX() const
{
    return m_document.maxZoomX();
}

double TraceItem::maxZoomY() const
{
    return m_document.maxZoomY();
}
