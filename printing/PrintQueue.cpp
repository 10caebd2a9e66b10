#include "printing/PrintQueue.h"

void PrintQueue::add(const QList<Sorfile *> &traces, const PrintItem &view)
{
    QList<QPointer<Sorfile>> guarded;
    for (Sorfile *trace : traces)
        guarded << trace;
    m_traces.append(guarded);
    m_views.append(view);
}

QList<Sorfile *> PrintQueue::traces(int index) const
{
    QList<Sorfile *> result;
    for (const QPointer<Sorfile> &trace : m_traces.at(index))
        result << trace.data();
    return result;
}
