/*
 * Keeps traces and views in two parallel lists that add extends together, so one index serves
 * both. Traces are stored as guarded pointers and handed out as plain ones.
 */
#include "printing/PrintQueue.h"

void PrintQueue::add(const QList<TraceDocument *> &traces, const PrintItem &view)
{
    QList<QPointer<TraceDocument>> guarded;
    for (TraceDocument *trace : traces)
        guarded << trace;
    m_traces.append(guarded);
    m_views.append(view);
}

QList<TraceDocument *> PrintQueue::traces(int index) const
{
    QList<TraceDocument *> result;
    for (const QPointer<TraceDocument> &trace : m_traces.at(index))
        result << trace.data();
    return result;
}
