#pragma once

#include "document/ReportSection.h"

#include <QList>

// The fixed catalogue of report sections (ids 0..9, captions in the translation context
// PrintWidget) and the column sets of the compact and quick-print tables, plus the rules
// that turn a saved section order into the rows of the section list and back into the
// sections to print. Built once per print window, after the language is chosen.
class ReportSections
{
public:
    enum Id {
        Trace = 0,
        EventTable = 1,
        PageBreak = 2,
        AnalysisThresholds = 3,
        MeasureParameters = 4,
        Markers = 5,
        Device = 6,
        WorkInformation = 7,
        TraceAnalysis = 8,
        Cable = 9,
        SectionCount = 10,
        CompactColumnsId = 10,
        QuickColumnsId = 100,
    };

    /// One row of the section list as the print window shows it.
    struct Row {
        int id = 0;
        QString caption;
        bool checked = false;
        bool hidden = false; ///< the Markers row of a batch report
    };

    /// batchMode: a report of many files with no cursors of their own, so no markers.
    explicit ReportSections(bool batchMode);

    /// The ten sections; the list index equals the id.
    const QList<ReportSection> &sections() const { return m_sections; }

    /// The section of an id, or null when the id is not 0..9.
    const ReportSection *section(int id) const;

    /// One table row under each plot of a compact report (14 columns, 10 in batch mode).
    const ReportSection &compactColumns() const { return m_compactColumns; }

    /// The table row of a quick-print page (9 columns).
    const ReportSection &quickColumns() const { return m_quickColumns; }

    /// The rows of the section list for a saved order: entries with ids of 10 or more are
    /// dropped; in batch mode the Markers row is hidden and unchecked.
    QList<Row> rows(const QList<PrintSection> &order) const;

    /// The sections to print for the rows of the list in their order: one per checked row
    /// (so every checked page break adds one page break); unknown ids are passed over.
    QList<ReportSection> selected(const QList<PrintSection> &rows) const;

private:
    bool m_batchMode;
    QList<ReportSection> m_sections;
    ReportSection m_compactColumns;
    ReportSection m_quickColumns;
};
