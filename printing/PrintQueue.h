#pragma once

#include "printing/PrintItem.h"

#include <QList>

class Sorfile;

// The windows to print, in the order they were added (active window first): each entry is
// the traces of one window and its view. The traces are not owned. GUI thread.
class PrintQueue
{
public:
    /// Appends one window.
    void add(const QList<Sorfile *> &traces, const PrintItem &view);

    int count() const { return m_traces.size(); }
    bool isEmpty() const { return m_traces.isEmpty(); }

    /// The traces and the view of window index (0 <= index < count()).
    const QList<Sorfile *> &traces(int index) const { return m_traces.at(index); }
    const PrintItem &view(int index) const { return m_views.at(index); }

private:
    QList<QList<Sorfile *>> m_traces;
    QList<PrintItem> m_views;
};
