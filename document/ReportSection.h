#pragma once

#include <QString>
#include <QVector>

// One part of a printed report, or one set of table columns: the caption shown in the
// section list and the information items (ids 0..38 of the trace document) it shows.
struct ReportSection {
    QString caption;       ///< translated; empty for the column sets
    QVector<int> fieldIds; ///< information item ids, in the order they are printed
    int id = 0;            ///< 0..9 for sections, 10 compact columns, 100 quick columns

    int fieldCount() const { return fieldIds.size(); }
};

// One entry of the saved section order: a row of the section list.
struct PrintSection {
    quint8 id = 0;        ///< report section id, 0..9 (2 is a page break)
    bool checked = false; ///< the section is printed

    friend bool operator==(const PrintSection &a, const PrintSection &b)
    {
        return a.id == b.id && a.checked == b.checked;
    }
};
