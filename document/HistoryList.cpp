/*
 * Caps a stored list of texts at its newest entries and appends only new, non-blank ones.
 */
#include "document/HistoryList.h"

#include "document/myutils.h"

HistoryList HistoryList::fromStored(const QStringList &entries)
{
    HistoryList list;
    // Twelve stored entries give mid(2), which drops the two oldest.
    list.m_entries = entries.mid(qMax(0, entries.size() - maxEntries));
    return list;
}

bool HistoryList::add(const QString &text)
{
    if (!myutils::isNotBlank(text) || m_entries.contains(text, Qt::CaseSensitive))
        return false;
    while (m_entries.size() >= maxEntries)
        m_entries.removeFirst();
    m_entries.append(text);
    return true;
}
