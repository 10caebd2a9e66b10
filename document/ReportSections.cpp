/*
 * Builds the catalogue once in the constructor, from a static table whose row number is the
 * section id, and answers lookups from that copy. A saved order goes through rows(), which adds
 * the caption and the batch-mode state to each entry, and selected() copies out the sections of
 * the checked rows. Both find their section through section(), so an id outside the catalogue is
 * skipped.
 */
#include "document/ReportSections.h"

#include <QCoreApplication>

namespace
{

struct SectionDefinition {
    const char *caption;
    QVector<int> fieldIds;
};

// Captions are translated in the print window's context; the ids are information items.
const SectionDefinition &definition(int id)
{
    // The position in this table is the id, so the order must follow ReportSections::Id.
    static const SectionDefinition definitions[ReportSections::SectionCount] = {
        {QT_TRANSLATE_NOOP("PrintWidget", "Trace"), {}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Event table"), {}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Page Break"), {}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Analysis thresholds"), {22, 23, 24, 25}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Measure parameters"), {7, 8, 9, 21, 20, 10}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Markers"), {26, 27, 28, 29, 30}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Device"), {2, 3, 4, 5, 6, 31, 32}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Work information"), {1, 16, 14, 15, 17, 18, 19}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Trace analysis"), {33, 34, 35}},
        {QT_TRANSLATE_NOOP("PrintWidget", "Cable"), {11, 12, 13}},
    };
    // The index is not checked: id must lie in 0 to SectionCount - 1, as in the constructor's
    // loop.
    return definitions[id];
}

const QVector<int> CompactFieldIds = {0, 36, 3, 4, 7, 8, 9, 33, 10, 18, 26, 27, 28, 29};
// Cuts off the last four of the 14 ids, 26 to 29, which are marker fields; they must stay at the
// end of CompactFieldIds.
constexpr int CompactFieldsWithoutCursors = 10;
const QVector<int> QuickFieldIds = {0, 1, 3, 4, 7, 8, 37, 10, 18};

} // namespace

ReportSections::ReportSections(bool batchMode) : m_batchMode(batchMode)
{
    for (int id = 0; id < SectionCount; ++id) {
        const SectionDefinition &d = definition(id);
        m_sections.append({QCoreApplication::translate("PrintWidget", d.caption), d.fieldIds, id});
    }
    m_compactColumns = {QString(),
                        batchMode ? CompactFieldIds.mid(0, CompactFieldsWithoutCursors) : CompactFieldIds,
                        CompactColumnsId};
    m_quickColumns = {QString(), QuickFieldIds, QuickColumnsId};
}

const ReportSection *ReportSections::section(int id) const
{
    return id >= 0 && id < m_sections.size() ? &m_sections.at(id) : nullptr;
}

QList<ReportSections::Row> ReportSections::rows(const QList<PrintSection> &order) const
{
    QList<Row> result;
    for (const PrintSection &entry : order) {
        const ReportSection *s = section(entry.id);
        if (!s)
            continue;
        // In batch mode a saved, checked Markers entry comes out unchecked, so selected() leaves
        // it out.
        const bool hidden = m_batchMode && entry.id == Markers;
        result.append({entry.id, s->caption, entry.checked && !hidden, hidden});
    }
    return result;
}

QList<ReportSection> ReportSections::selected(const QList<PrintSection> &rows) const
{
    QList<ReportSection> result;
    for (const PrintSection &row : rows) {
        const ReportSection *s = section(row.id);
        if (row.checked && s)
            result.append(*s);
    }
    return result;
}
