#pragma once

#include "document/PrintItem.h"
#include "document/TraceDocument.h"

#include <QList>
#include <QPointer>

// The windows to print, in the order they were added (active window first): each entry is
// the traces of one window and its view. The traces are not owned: a trace that is deleted
// while it waits (its window closed) reads as null from then on. GUI thread.
class PrintQueue
{
public:
    /// Appends one window.
    void add(const QList<TraceDocument *> &traces, const PrintItem &view);

    int count() const { return m_traces.size(); }
    bool isEmpty() const { return m_traces.isEmpty(); }

    /// The traces of window index (0 <= index < count()), in their order; null for a trace that
    /// has gone since.
    QList<TraceDocument *> traces(int index) const;
    const PrintItem &view(int index) const { return m_views.at(index); }

private:
    QList<QList<QPointer<TraceDocument>>> m_traces;
    QList<PrintItem> m_views;
};
