#include "printing/PrintQueue.h"

void PrintQueue::add(const QList<Sorfile *> &traces, const PrintItem &view)
{
    m_traces.append(traces);
    m_views.append(view);
}
