/*
 * Checks the report section catalogue as plain data, without a window: first its fixed content,
 * then the two column sets, then the way a saved print order becomes rows and checked entries
 * become sections. Each test builds its own catalogue, whose constructor flag selects the normal
 * (false) or the batch (true) report. Section ids double as list positions, so the expected lists
 * pin the numbering and the order together.
 */
#include <QtTest>

#include "document/ReportSections.h"

class TestReportSections : public QObject
{
    Q_OBJECT

private slots:
    void catalogue()
    {
        const ReportSections catalogue(false);
        const QList<ReportSection> &s = catalogue.sections();
        QCOMPARE(s.size(), 10);
        // The id has to equal the position, because the checks below pick sections by index as if
        // by id.
        for (int id = 0; id < s.size(); ++id)
            QCOMPARE(s.at(id).id, id);
        const QStringList captions{
            "Trace",   "Event table", "Page Break",       "Analysis thresholds", "Measure parameters",
            "Markers", "Device",      "Work information", "Trace analysis",      "Cable"};
        for (int id = 0; id < s.size(); ++id)
            QCOMPARE(s.at(id).caption, captions.at(id));
        QVERIFY(s.at(0).fieldIds.isEmpty() && s.at(1).fieldIds.isEmpty() && s.at(2).fieldIds.isEmpty());
        QCOMPARE(s.at(3).fieldIds, (QVector<int>{22, 23, 24, 25}));
        QCOMPARE(s.at(4).fieldIds, (QVector<int>{7, 8, 9, 21, 20, 10}));
        QCOMPARE(s.at(5).fieldIds, (QVector<int>{26, 27, 28, 29, 30}));
        QCOMPARE(s.at(6).fieldIds, (QVector<int>{2, 3, 4, 5, 6, 31, 32}));
        QCOMPARE(s.at(7).fieldIds, (QVector<int>{1, 16, 14, 15, 17, 18, 19}));
        QCOMPARE(s.at(8).fieldIds, (QVector<int>{33, 34, 35}));
        QCOMPARE(s.at(9).fieldIds, (QVector<int>{11, 12, 13}));
        QCOMPARE(s.at(7).fieldCount(), 7);
        // 10 is one past the last section. It finds nothing here although the compact column set
        // carries that id.
        QVERIFY(!catalogue.section(10) && !catalogue.section(-1) && !catalogue.section(255));
    }

    void columnSets()
    {
        const ReportSections normal(false);
        const ReportSections batch(true);
        QCOMPARE(normal.compactColumns().id, 10);
        QCOMPARE(normal.compactColumns().fieldIds,
                 (QVector<int>{0, 36, 3, 4, 7, 8, 9, 33, 10, 18, 26, 27, 28, 29}));
        // The batch set stops before 26 to 29, which are field ids of section 5, the markers.
        QCOMPARE(batch.compactColumns().fieldIds, (QVector<int>{0, 36, 3, 4, 7, 8, 9, 33, 10, 18}));
        QCOMPARE(normal.quickColumns().id, 100);
        QCOMPARE(normal.quickColumns().fieldIds, (QVector<int>{0, 1, 3, 4, 7, 8, 37, 10, 18}));
        QVERIFY(normal.compactColumns().caption.isEmpty() && normal.quickColumns().caption.isEmpty());
    }

    void rowsFromTheSavedOrder()
    {
        // With 12 and 10 gone the rows are 7, 2, 5, 0, so section 5 lands at index 2 and the
        // unchecked 0 at index 3.
        const QList<PrintSection> order{{7, true}, {2, true}, {12, true}, {5, true}, {0, false}, {10, true}};
        const QList<ReportSections::Row> rows = ReportSections(false).rows(order);
        QCOMPARE(rows.size(), 4); // ids 10 and 12 are dropped
        QCOMPARE(rows.at(0).id, 7);
        QCOMPARE(rows.at(0).caption, QStringLiteral("Work information"));
        QCOMPARE(rows.at(3).id, 0);
        QVERIFY(rows.at(0).checked && rows.at(1).checked && rows.at(2).checked && !rows.at(3).checked);
        QVERIFY(!rows.at(2).hidden);

        // A batch report has no markers: the row stays (it is saved back) but is hidden and off.
        const QList<ReportSections::Row> batchRows = ReportSections(true).rows(order);
        QCOMPARE(batchRows.size(), 4);
        QCOMPARE(batchRows.at(2).id, 5);
        QVERIFY(batchRows.at(2).hidden && !batchRows.at(2).checked);
    }

    void selectedSectionsFollowTheRows()
    {
        const ReportSections catalogue(false);
        const QList<ReportSection> chosen =
            catalogue.selected({{0, true}, {2, true}, {3, false}, {2, true}, {1, true}, {42, true}});
        QList<int> ids;
        for (const ReportSection &s : chosen)
            ids.append(s.id);
        // 3 is unchecked and 42 names no section, so both drop out. The repeated 2 stays, which
        // lets a report hold several page breaks.
        QCOMPARE(ids, (QList<int>{0, 2, 2, 1}));
    }
};

QTEST_GUILESS_MAIN(TestReportSections)
#include "tst_reportsections.moc"
