#pragma once

#include <QString>
#include <QStringList>

// A remembered list of texts, oldest first, at most ten entries: the history lists of the
// parameters window and the recent files. Entries added during the run are never blank and
// never repeat; entries read from the settings file are kept as they stand.
class HistoryList
{
public:
    static constexpr int maxEntries = 10;

    HistoryList() = default;

    /// The list as stored in a file, capped at the newest maxEntries (the last ones).
    static HistoryList fromStored(const QStringList &entries);

    /// Appends text unless it is empty, a single blank or already listed (the list then keeps
    /// its order). A full list drops its oldest entry first. True when the list changed.
    bool add(const QString &text);

    const QStringList &entries() const { return m_entries; }
    int count() const { return m_entries.size(); }
    /// The entry at index, or an empty text outside the list.
    QString at(int index) const { return m_entries.value(index); }
    void clear() { m_entries.clear(); }

    friend bool operator==(const HistoryList &a, const HistoryList &b) { return a.m_entries == b.m_entries; }
    friend bool operator!=(const HistoryList &a, const HistoryList &b) { return !(a == b); }

private:
    QStringList m_entries;
};
