#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/ReportSections.h"
#include "document/Sorfile.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "plotting/SorReportTables.h"
#include "printing/ReportLayout.h"
#include "support/PlotPainting.h"
#include "support/RussianCatalogue.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <memory>

namespace
{

constexpr int PageWidth = 600;
constexpr int PageHeight = 800;
const QDateTime FixedNow(QDate(2024, 3, 5), QTime(14, 7));

using TracePtr = std::unique_ptr<Sorfile>;

/// The colour each trace has in the window it is printed from.
QHash<const TraceDocument *, QColor> &windowColours()
{
    static QHash<const TraceDocument *, QColor> colours;
    return colours;
}

TracePtr makeTrace(const QColor &colour, int eventCount = 0, const QString &name = QStringLiteral("t.sor"))
{
    TracePtr trace(TraceWindowFixture::makeTrace(TraceWindowFixture::Shape(), name));
    windowColours()[trace.get()] = colour;
    if (eventCount > 0) {
        KeyEventList events;
        for (int i = 0; i < eventCount; ++i)
            events << TraceWindowFixture::eventAt(*trace, 100 + i * 7000.0 / eventCount);
        trace->setKeyEvents(events, SorEventsTrailer{0});
    }
    return trace;
}

/// A view whose cursors lie left of every plot, so that compact pages (which always draw them)
/// show only the curves.
PrintItem withoutCursors()
{
    PrintItem view;
    view.cursorA = view.cursorB = -1e6;
    return view;
}

ReportWindow window(const QList<TraceDocument *> &traces, const PrintItem &view = PrintItem(),
                    bool checked = true)
{
    ReportWindow w{traces, {}, view};
    w.view.colours.clear();
    for (int i = 0; i < traces.size(); ++i) {
        w.checked << checked;
        w.view.colours << windowColours().value(traces.at(i), QColor(Qt::black));
    }
    return w;
}

class Layout
{
public:
    explicit Layout(const QList<int> &sectionIds = {ReportSections::Trace}, int height = PageHeight)
        : catalogue(false), layout(catalogue.compactColumns(), catalogue.quickColumns())
    {
        layout.setPage(QSize(PageWidth, height), PageWidth, height);
        layout.setClock([] { return FixedNow; });
        QList<ReportSection> sections;
        for (int id : sectionIds)
            sections << *catalogue.section(id);
        layout.setSections(sections);
        layout.setOptions(options);
    }
    QList<QImage> build(const QList<ReportWindow> &windows)
    {
        layout.setOptions(options);
        return layout.buildPages(windows);
    }

    ReportSections catalogue;
    ReportLayout layout;
    ReportOptions options;
};

bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40 &&
           qAbs(qBlue(pixel) - colour.blue()) < 40;
}

/// A trace colour as its curve shows on white (drawn three quarters opaque).
QColor curve(const QColor &colour)
{
    const auto mix = [](int c) { return (c * 191 + 255 * 64) / 255; };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

/// Bounding box of the pixels of a colour in a region (null when there is none).
QRect pixelsOf(const QImage &image, const QColor &colour, QRect region = QRect())
{
    if (region.isNull())
        region = image.rect();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (near(image.pixel(x, y), colour)) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool hasDark(const QImage &image, const QRect &region)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

bool isWhite(const QImage &image, const QRect &region)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

const QColor Blue(0, 0, 255);
const QColor Green(0, 160, 0);

using TzkPtr = std::unique_ptr<Tzkfile>;

/// One of the reader's seed files, shown in colour.
TzkPtr seedTzk(const QString &name, const QColor &colour = Green)
{
    QFile file(QFINDTESTDATA(QStringLiteral("../fuzz/seeds/tzkreader/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto trace = std::make_unique<Tzkfile>(nullptr);
    if (!trace->read(file.readAll(), QStringLiteral("/data/") + name))
        return nullptr;
    windowColours()[trace.get()] = colour;
    return trace;
}

/// A rising .tzk trace of segments of 10 samples each.
TzkPtr segmentedTzk(int segments)
{
    TzkTraceData data;
    data.rvx = 100;
    data.shortening = 1.f;
    data.samples.resize(segments * 10);
    for (int i = 0; i < data.samples.size(); ++i)
        data.samples[i] = qint16(i * 3);
    for (int k = 0; k < segments; ++k)
        data.segments << ShorteningSegment{(k + 1) * 10, k * 10, 1.f + k % 3, QStringLiteral("s%1").arg(k)};
    auto trace = std::make_unique<Tzkfile>(nullptr);
    if (!trace->read(TzkWriter::write(data), QStringLiteral("long.tzk")))
        return nullptr;
    windowColours()[trace.get()] = Green;
    return trace;
}

/// Top of the plot and of the tables below it on a .tzk page of the given height (a header of one line).
constexpr int tzkPlotTop = ReportLayout::PageTop - 20;
int tzkTablesTop(int pageHeight)
{
    return ReportLayout::PageTop + qRound((pageHeight - ReportLayout::PageTop) * ReportLayout::PlotFraction);
}

/// First row at or below y where the page's last column is dark: a segment table's top line.
int segmentTableTop(const QImage &page, int y)
{
    for (; y < page.height() - 40; ++y)
        if (qGray(page.pixel(page.width() - 1, y)) < 128)
            return y;
    return -1;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    // Which sections of which traces end up on which page: counted pages for the orders that
    // matter (the Trace section of a later trace starts a page, a page break, unchecked traces).
    void pageCounts_data()
    {
        QTest::addColumn<QList<int>>("sections");
        QTest::addColumn<int>("traces");
        QTest::addColumn<int>("pages");
        using R = ReportSections;
        QTest::newRow("trace, events, markers; two traces")
            << QList<int>{R::Trace, R::EventTable, R::Markers} << 2 << 2;
        QTest::newRow("markers first, trace last") << QList<int>{R::Markers, R::Trace} << 2 << 1;
        QTest::newRow("only a page break") << QList<int>{R::PageBreak} << 1 << 2;
        // The Trace section of the third trace ends a page that only the second trace's
        // (absent) plot would have used: a second, empty page.
        QTest::newRow("trace only, three traces") << QList<int>{R::Trace} << 3 << 2;
        QTest::newRow("tables of two traces on one page") << QList<int>{R::Markers, R::Cable} << 2 << 1;
        QTest::newRow("break between tables") << QList<int>{R::Markers, R::PageBreak, R::Cable} << 2 << 3;
        QTest::newRow("no section") << QList<int>{} << 1 << 0;
    }
    void pageCounts()
    {
        QFETCH(QList<int>, sections);
        QFETCH(int, traces);
        QFETCH(int, pages);
        std::vector<TracePtr> owned;
        QList<TraceDocument *> list;
        for (int i = 0; i < traces; ++i) {
            owned.push_back(makeTrace(Blue, 3));
            list << owned.back().get();
        }
        Layout l(sections);
        QCOMPARE(l.build({window(list)}).size(), pages);
    }

    void uncheckedTracesArePassedOver()
    {
        const TracePtr a = makeTrace(Blue), b = makeTrace(Green);
        Layout l({ReportSections::Trace});
        ReportWindow w = window({a.get(), b.get()});
        w.checked = {false, true};
        const QList<QImage> pages = l.build({w, window({a.get()}, PrintItem(), false)});
        QCOMPARE(pages.size(), 1); // the second window has no ticked trace
        QVERIFY(pixelsOf(pages.first(), curve(Blue)).isNull());
        QVERIFY(!pixelsOf(pages.first(), curve(Green)).isNull());
    }

    // The cursor items of a trace print the read-outs its window gave for it, and a trace left
    // out of the report hands its read-outs to no other.
    void cursorItemsPrintEachTracesReadouts()
    {
        const TracePtr a = makeTrace(Blue), b = makeTrace(Green, 0, QStringLiteral("b.sor"));
        Layout l({ReportSections::Markers, ReportSections::PageBreak});
        const CursorReadoutTexts shown{"1.5 km; 3.2 dB", "2.5 km; 3.9 dB", "0.7 dB; 1 km", "0.35 dB/km",
                                       "41.2 dB"};
        const auto pages = [&](const QList<CursorReadoutTexts> &readouts, const QList<bool> &checked) {
            ReportWindow w = window({a.get(), b.get()});
            w.view.readouts = readouts;
            w.checked = checked;
            return l.build({w});
        };
        const QList<QImage> none = pages({}, {true, true});
        const QList<QImage> second = pages({CursorReadoutTexts(), shown}, {true, true});
        QVERIFY(none.size() >= 2);
        QCOMPARE(second.size(), none.size());
        QCOMPARE(second.at(0), none.at(0));
        QVERIFY(second.at(1) != none.at(1));
        QCOMPARE(pages({shown, CursorReadoutTexts()}, {false, true}).first(),
                 pages({}, {false, true}).first());
        QVERIFY(pages({shown, shown}, {false, true}).first() != pages({}, {false, true}).first());
    }

    // The sections follow the list's order down the page.
    void sectionsInOrder()
    {
        const TracePtr trace = makeTrace(Blue);
        Layout plotFirst({ReportSections::Trace, ReportSections::Device, ReportSections::Cable});
        Layout plotLast({ReportSections::Device, ReportSections::Cable, ReportSections::Trace});
        const QRect high = pixelsOf(plotFirst.build({window({trace.get()})}).first(), curve(Blue));
        const QRect low = pixelsOf(plotLast.build({window({trace.get()})}).first(), curve(Blue));
        QVERIFY(!high.isNull() && !low.isNull());
        QVERIFY2(high.top() < low.top() - 50, qPrintable(QString("%1 %2").arg(high.top()).arg(low.top())));
        // The plot starts below the header line; the tables above it hold text.
        QVERIFY(high.top() >= ReportLayout::PageTop);
        QVERIFY(hasDark(plotLast.build({window({trace.get()})}).first(),
                        QRect(0, 30, PageWidth, low.top() - 40)));
    }

    // Header and footer: codes expanded at the report's clock, page numbers over all windows.
    void headerAndFooterCodes()
    {
        const TracePtr trace = makeTrace(Blue);
        Layout coded({ReportSections::Trace});
        coded.options.headerText = "%D %t %%";
        coded.options.footerText = "page %P";
        const QList<QImage> pages = coded.build({window({trace.get()}), window({trace.get()})});
        QCOMPARE(pages.size(), 2);

        Layout literal({ReportSections::Trace});
        literal.options.headerText = "05.03.24 14:07 %%";
        literal.options.footerText = "page 2";
        const QList<QImage> expected = literal.build({window({trace.get()})});
        QCOMPARE(pages.at(1), expected.first());
        QVERIFY(pages.at(0) != expected.first()); // page 1 says 1

        Layout bare({ReportSections::Trace});
        bare.options.header = bare.options.footer = false;
        const QImage plain = bare.build({window({trace.get()})}).first();
        const QRect headerBand(0, 0, PageWidth - ReportLayout::LogoWidth, 18);
        const QRect footerBand(0, PageHeight - 30, PageWidth, 30);
        QVERIFY(hasDark(pages.at(0), headerBand) && hasDark(pages.at(0), footerBand));
        QVERIFY(!hasDark(plain, headerBand) && !hasDark(plain, footerBand));
    }

    // A long header wraps clear of the logo and pushes the content down; a long footer wraps
    // above the page's bottom and takes its room from the content.
    void longHeaderAndFooterWrap()
    {
        const TracePtr trace = makeTrace(Blue);
        Layout brief({ReportSections::Trace});
        brief.options.headerText = "Route 7";
        brief.options.footerText = "page %P";
        const QImage plain = brief.build({window({trace.get()})}).first();
        Layout wordy({ReportSections::Trace});
        wordy.options.headerText = QString("Route 7, closure 12, cable C-001 ").repeated(8);
        wordy.options.footerText = QString("Checked by the field team on site ").repeated(8);
        const QImage page = wordy.build({window({trace.get()})}).first();

        const QRect logoPlace(PageWidth - ReportLayout::LogoWidth, 0, ReportLayout::LogoWidth, 20);
        QCOMPARE(page.copy(logoPlace), plain.copy(logoPlace));
        QVERIFY(isWhite(page, QRect(0, 0, ReportLayout::LogoWidth - 2, 60)));
        QVERIFY(isWhite(page,
                        QRect(PageWidth - ReportLayout::LogoWidth + 2, 22, ReportLayout::LogoWidth - 2, 40)));
        const QRect plainCurve = pixelsOf(plain, curve(Blue));
        const QRect wordyCurve = pixelsOf(page, curve(Blue));
        QVERIFY(!plainCurve.isNull() && !wordyCurve.isNull());
        QVERIFY2(wordyCurve.top() > plainCurve.top() + 20,
                 qPrintable(QString("%1 %2").arg(wordyCurve.top()).arg(plainCurve.top())));
        // The footer's lines start higher up than the one line of a short footer.
        QVERIFY(isWhite(plain, QRect(0, PageHeight - 60, PageWidth, 25)));
        QVERIFY(hasDark(page, QRect(0, PageHeight - 60, PageWidth, 25)));
    }

    // The one-row tables under compact and quick-print plots start their values at one x in
    // each column, whatever each item's width factor.
    void compactAndQuickValuesLineUp_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<int>("tableWidth");
        QTest::newRow("compact, one column") << false << PageWidth;
        QTest::newRow("compact, two columns") << false << PageWidth / 2;
        QTest::newRow("quick print") << true << PageWidth;
    }
    void compactAndQuickValuesLineUp()
    {
        QFETCH(bool, quick);
        QFETCH(int, tableWidth);
        const TracePtr trace = makeTrace(Blue, 3);
        const ReportSections sections(false);
        const ReportSection &columns = quick ? sections.quickColumns() : sections.compactColumns();
        const QVector<double> &widths =
            quick ? ReportLayout::quickColumnWidths() : ReportLayout::compactColumnWidths();
        QImage image(PageWidth, PageHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        const QVector<int> lefts = SorReportTables(*trace, {PageHeight, tableWidth, 0, 1.2})
                                       .valueLefts(painter, {columns, 0, widths});
        QCOMPARE(lefts.size(), columns.fieldCount());
        QSet<int> left, right;
        for (int k = 0; k < lefts.size(); ++k)
            (!quick && k % 2 == 1 ? right : left) << lefts.at(k);
        QCOMPARE(left.size(), 1);
        QVERIFY(quick || right.size() == 1);
        // Room is kept for the widest caption the factors allow.
        QCOMPARE(*left.begin(), int(tableWidth / 2 * (quick ? 0.55 : 0.5)));
    }

    void logoOnlyOutsideQuickPrint()
    {
        const TracePtr trace = makeTrace(Blue);
        const QRect logoPlace(PageWidth - ReportLayout::LogoWidth, 0, 117, 20);
        Layout normal({ReportSections::Trace});
        normal.options.header = false;
        QVERIFY(!isWhite(normal.build({window({trace.get()})}).first(), logoPlace));
        Layout quick;
        quick.options.header = false;
        quick.options.compact = quick.options.quickPrint = true;
        const QImage page = quick.build({window({trace.get()})}).first();
        QVERIFY(isWhite(page, logoPlace));
    }

    // A table that not even an empty page holds ends the window's pages instead of adding
    // empty pages for ever.
    void tableThatNeverFitsStops_data()
    {
        QTest::addColumn<int>("section");
        QTest::newRow("information") << int(ReportSections::Device);
        QTest::newRow("events") << int(ReportSections::EventTable);
    }
    void tableThatNeverFitsStops()
    {
        QFETCH(int, section);
        const TracePtr trace = makeTrace(Blue, 5);
        Layout tiny({section}, 60);
        QCOMPARE(tiny.build({window({trace.get()})}).size(), 1);
    }

    // A long event table goes on over pages, each page holding rows.
    void eventTableContinues()
    {
        const TracePtr trace = makeTrace(Blue, 60);
        Layout l({ReportSections::EventTable}, 400);
        const QList<QImage> pages = l.build({window({trace.get()})});
        QVERIFY2(pages.size() >= 3 && pages.size() < 20, qPrintable(QString::number(pages.size())));
        for (const QImage &page : pages)
            QVERIFY(hasDark(page, QRect(0, ReportLayout::PageTop, PageWidth, 60)));
    }

    // Without the user-scale option every window's plot shows the whole trace.
    void userScaleOption()
    {
        const TracePtr trace = makeTrace(Blue);
        PrintItem zoomed;
        zoomed.zoomX = 4;
        zoomed.scrollX = 0.5;
        Layout l({ReportSections::Trace});
        l.options.markers = false;
        const QImage whole = l.build({window({trace.get()})}).first();
        const QImage asShown = l.build({window({trace.get()}, zoomed)}).first();
        l.options.userScale = false;
        const QImage unscaled = l.build({window({trace.get()}, zoomed)}).first();
        QCOMPARE(unscaled, whole);
        QVERIFY(asShown != whole);
    }

    // Cursors A and B at their data points, scaled as the plot: red lines only with Markers.
    void markersFollowThePlotScale()
    {
        const TracePtr trace = makeTrace(Blue); // 8000 points
        PrintItem view;
        view.cursorA = 2000;
        view.cursorB = 6000;
        Layout l({ReportSections::Trace});
        l.options.header = l.options.footer = false;
        const QImage marked = l.build({window({trace.get()}, view)}).first();
        const double pixelsPerPoint = (PageWidth - 30) / 8000.0;
        const int xA = qRound(2000 * pixelsPerPoint) + 30;
        const int xB = qRound(6000 * pixelsPerPoint) + 30;
        const QColor red(255, 0, 0);
        QVERIFY(!pixelsOf(marked, red, QRect(xA, 60, 1, 100)).isNull());
        QVERIFY(!pixelsOf(marked, red, QRect(xB, 60, 1, 100)).isNull());
        l.options.markers = false;
        QVERIFY(pixelsOf(l.build({window({trace.get()}, view)}).first(), red).isNull());
    }

    // The printed plot paints its events as the trace window does: of two events 2 px apart
    // only the first gets its texts.
    void closeEventsPrintOneLabel()
    {
        const TracePtr trace = makeTrace(Blue); // 8000 points
        Layout l({ReportSections::Trace});
        l.options.header = l.options.footer = l.options.markers = false;
        const auto page = [&](const QList<double> &points) {
            KeyEventList events;
            for (double point : points)
                events << TraceWindowFixture::eventAt(*trace, point, QStringLiteral("1F9999"), 500);
            trace->setKeyEvents(events, SorEventsTrailer{0});
            return l.build({window({trace.get()})}).first();
        };
        const QImage two = page({2000, 2030});
        const QImage one = page({2000});
        // The plot lies 5 px from the top of the page; below the marks only event texts are drawn.
        const int plotHeight = qRound((PageHeight - ReportLayout::PageTop) * ReportLayout::PlotFraction);
        const int markY = 5 + trace->sampleToY(trace->displayedPoints()[2000], plotHeight - 50, 1.0, 0);
        const QRect below(0, markY + 14, PageWidth, 5 + plotHeight - 30 - (markY + 14));
        QVERIFY(below.height() > 40);
        QCOMPARE(two.copy(below), one.copy(below));
        QVERIFY(!pixelsOf(one, Blue, below).isNull());
    }

    // A printed page keeps the labels clear of the trace's line, the cursor lines and the marks
    // of other events, on the makers' files; labels over the noise lie on a background. The page
    // of example2 is saved in both languages for a look (OVIX_PICTURE_DIR).
    void printedLabelsKeepClear_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("further"); ///< a second trace of the window, drawn under the first
        for (const char *name : {"example1-noyes-ofl280.sor", "example2-exfo-maxtester730c.sor",
                                 "example3-anritsu-accessmastermt9085.sor"})
            QTest::addRow("%s", name) << QString(name) << false << QString();
        QTest::newRow("example2 in Russian") << "example2-exfo-maxtester730c.sor" << true << QString();
        QTest::newRow("example2 over example1")
            << "example2-exfo-maxtester730c.sor" << false << "example1-noyes-ofl280.sor";
        QTest::newRow("example1 over example2")
            << "example1-noyes-ofl280.sor" << false << "example2-exfo-maxtester730c.sor";
    }

    void printedLabelsKeepClear()
    {
        QFETCH(QString, file);
        QFETCH(bool, russian);
        REQUIRE_CORPUS_FILE(path, file);
        const RussianCatalogue catalogue(russian);
        if (!catalogue.isReady())
            QSKIP("no Russian catalogue");
        QFile bytes(path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(bytes.readAll(), path));
        QVERIFY(trace.eventCount() > 0);
        windowColours()[&trace] = Green;
        QFETCH(QString, further);
        QList<TraceDocument *> traces{&trace};
        Sorfile other(nullptr, false);
        if (!further.isEmpty()) {
            REQUIRE_CORPUS_FILE(otherPath, further);
            QFile otherBytes(otherPath);
            QVERIFY(otherBytes.open(QIODevice::ReadOnly));
            QVERIFY(other.loadSor(otherBytes.readAll(), otherPath));
            windowColours()[&other] = QColor(150, 75, 0);
            traces << &other;
        }
        Layout l({ReportSections::Trace, ReportSections::EventTable});
        l.options.header = l.options.footer = false;
        l.layout.setPage(QSize(718, 1047), 718, 1047);
        PrintItem view;
        const double first = trace.eventTimeToPoint(trace.eventTime(0));
        const double last = trace.eventTimeToPoint(trace.eventTime(trace.eventCount() - 1));
        view.cursorA = (first + last) / 3;
        view.cursorB = (first + last) / 2;
        const QImage page = l.build({window(traces, view)}).first();
        const QString pictures = qEnvironmentVariable("OVIX_PICTURE_DIR");
        if (!pictures.isEmpty())
            page.save(QDir(pictures).filePath(
                QStringLiteral("report-%1%2.png").arg(QFileInfo(file).baseName(), russian ? "-ru" : "")));

        // The plot lies 5 px from the top of a page without header.
        const QPoint plotAt(0, 5);
        // The labels as the report's plot places them: 718 px wide, 30 % of the 1022 px below the
        // page's top, the cursors kept clear of.
        TracePlotParams params = PlotPainting::params(718, 307);
        params.colour = Green;
        params.labelKeepOut = {view.cursorA, view.cursorB};
        QImage probe(params.area, QImage::Format_ARGB32_Premultiplied);
        QPainter probePainter(&probe);
        const QVector<DrawnLabel> labels = SorTracePainter::paint(probePainter, trace, params).labels;
        probePainter.end();
        QVERIFY(!labels.isEmpty());
        QVERIFY(!pixelsOf(page, Blue, labels.first().box.translated(plotAt)).isNull()); // a label's text
        const QColor red(255, 0, 0);
        for (const DrawnLabel &label : labels) {
            const QRect box = label.box.translated(plotAt);
            const QString where = QStringLiteral("label at %1,%2").arg(box.x()).arg(box.y());
            // A label over the noise lies on the trace, never on a cursor line.
            QVERIFY2(pixelsOf(page, red, box).isNull(), qPrintable(where + " crosses a cursor line"));
            if (!label.onBackground)
                QVERIFY2(pixelsOf(page, curve(Green), box).isNull(),
                         qPrintable(where + " crosses the trace"));
        }
    }

    // Compact report: the first trace of up to eight windows per page, each plot in its own
    // slot inside the page; later traces of a window never take part.
    void compactSlots_data()
    {
        QTest::addColumn<int>("windows");
        for (int n : {1, 2, 3, 4, 5, 8})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void compactSlots()
    {
        QFETCH(int, windows);
        std::vector<TracePtr> owned;
        QList<ReportWindow> list;
        QList<QColor> colours;
        for (int i = 0; i < windows; ++i) {
            colours << QColor::fromHsv(60 + i * 30, 255, 255);
            owned.push_back(makeTrace(colours.last()));
            list << window({owned.back().get()}, withoutCursors());
        }
        Layout l;
        l.options.compact = true;
        l.options.markers = false;
        const QList<QImage> pages = l.build(list);
        QCOMPARE(pages.size(), 1);
        QList<QRect> boxes;
        for (int i = 0; i < windows; ++i) {
            const QRect box = pixelsOf(pages.first(), curve(colours.at(i)));
            QVERIFY2(!box.isNull(), qPrintable(QString("trace %1 missing").arg(i)));
            QVERIFY(box.top() >= ReportLayout::PageTop);
            QVERIFY(box.bottom() < PageHeight - 30);
            for (const QRect &other : qAsConst(boxes))
                QVERIFY2(!box.intersects(other), qPrintable(QString("trace %1 overlaps").arg(i)));
            boxes << box;
        }
    }

    // On an A4 page every compact plot has its table row under it, the last row's too, even
    // with a header of two lines.
    void compactTablesUnderEveryPlot()
    {
        std::vector<TracePtr> owned;
        QList<ReportWindow> list;
        QList<QColor> colours;
        for (int i = 0; i < ReportLayout::MaxCompactTraces; ++i) {
            colours << QColor::fromHsv(60 + i * 30, 255, 255);
            owned.push_back(makeTrace(colours.last()));
            list << window({owned.back().get()}, withoutCursors());
        }
        Layout l({}, 1047);
        l.layout.setPage(QSize(718, 1047), 718, 1047);
        l.options.compact = true;
        l.options.headerText = QString("Route 7, closure 12, cable C-001 ").repeated(4);
        const QImage page = l.build(list).first();
        for (int i = 0; i < list.size(); ++i) {
            const QRect box = pixelsOf(page, curve(colours.at(i)));
            QVERIFY2(!box.isNull(), qPrintable(QString("trace %1 missing").arg(i)));
            const QRect table(box.left(), box.bottom() + 40, 718 / 2 - 40, 40);
            QVERIFY2(hasDark(page, table), qPrintable(QString("no table under trace %1").arg(i)));
        }
    }

    void compactPagesOfEightAndFirstTracesOnly()
    {
        std::vector<TracePtr> owned;
        QList<ReportWindow> list;
        for (int i = 0; i < 10; ++i) {
            owned.push_back(makeTrace(Blue));
            owned.push_back(makeTrace(Green));
            list << window({owned.at(2 * i).get(), owned.at(2 * i + 1).get()}, withoutCursors());
        }
        Layout l;
        l.options.compact = true;
        const QList<QImage> pages = l.build(list);
        QCOMPARE(pages.size(), 2);
        for (const QImage &page : pages)
            QVERIFY(pixelsOf(page, curve(Green)).isNull());
    }

    // The ninth window starts a second compact page, numbered 2.
    void compactPageNumbersGoOn()
    {
        const TracePtr trace = makeTrace(Blue);
        QList<ReportWindow> nine;
        for (int i = 0; i < ReportLayout::MaxCompactTraces + 1; ++i)
            nine << window({trace.get()});
        Layout coded;
        coded.options.compact = true;
        coded.options.footerText = "page %P";
        const QList<QImage> pages = coded.build(nine);
        QCOMPARE(pages.size(), 2);

        Layout literal;
        literal.options.compact = true;
        literal.options.footerText = "page 2";
        QCOMPARE(pages.at(1), literal.build({window({trace.get()})}).first());
    }

    // Events on compact plots only in quick print.
    void compactEventsOnlyInQuickPrint()
    {
        const TracePtr plain = makeTrace(Blue, 0), withEvents = makeTrace(Blue, 4);
        const QRect plot(0, ReportLayout::PageTop, PageWidth, (PageHeight - 60) / 2 - 40);
        for (bool quick : {false, true}) {
            Layout l;
            l.options.compact = true;
            l.options.quickPrint = quick;
            l.options.markers = false;
            const QImage a = l.build({window({plain.get()})}).first().copy(plot);
            const QImage b = l.build({window({withEvents.get()})}).first().copy(plot);
            QCOMPARE(a != b, quick);
        }
    }

    // Each seed .tzk file prints on one page: its plot (both curves of a two-trace file) in the
    // plot's place, below it the information items, then the segment table across the page. The
    // pages are saved for a look (OVIX_PICTURE_DIR), one of them in Russian too.
    void tzkPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("russian");
        for (const char *name : {"v11.tzk", "v12-segments.tzk", "v13-two-traces.tzk", "from-oldest.tzk"})
            QTest::addRow("%s", name) << QString(name) << false;
        QTest::newRow("v13-two-traces.tzk in Russian") << "v13-two-traces.tzk" << true;
    }
    void tzkPages()
    {
        QFETCH(QString, file);
        QFETCH(bool, russian);
        const RussianCatalogue catalogue(russian);
        if (!catalogue.isReady())
            QSKIP("no Russian catalogue");
        const TzkPtr trace = seedTzk(file);
        QVERIFY(trace);
        Layout l({ReportSections::EventTable});
        l.options.headerText = "%R";
        l.options.footerText = "page %P";
        const QList<QImage> pages = l.build({window({trace.get()})});
        QCOMPARE(pages.size(), 1);
        const QImage &page = pages.first();
        const QString pictures = qEnvironmentVariable("OVIX_PICTURE_DIR");
        if (!pictures.isEmpty())
            page.save(QDir(pictures).filePath(
                QStringLiteral("report-%1%2.png").arg(QFileInfo(file).baseName(), russian ? "-ru" : "")));

        const int tablesTop = tzkTablesTop(PageHeight);
        const QRect curveBox = pixelsOf(page, curve(Green));
        QVERIFY(!curveBox.isNull());
        QVERIFY2(curveBox.top() >= tzkPlotTop + 20 && curveBox.bottom() < tablesTop,
                 qPrintable(QString("%1..%2").arg(curveBox.top()).arg(curveBox.bottom())));
        QCOMPARE(pixelsOf(page, curve(Blue)).isNull(), !trace->hasSecondTrace());
        // The information items fill the rows below the plot, the segment table starts under them.
        const int segmentsTop = segmentTableTop(page, tablesTop);
        QVERIFY2(segmentsTop > tablesTop + 10, qPrintable(QString::number(segmentsTop)));
        QVERIFY(!isWhite(page, QRect(0, tablesTop, PageWidth / 2, segmentsTop - tablesTop)));
        QVERIFY(!isWhite(page, QRect(PageWidth / 2, tablesTop, PageWidth / 2 - 1, segmentsTop - tablesTop)));
        QVERIFY(hasDark(page, QRect(2, segmentsTop + 2, PageWidth / 3, 10))); // the column titles
        QVERIFY(hasDark(page, QRect(PageWidth / 2, segmentsTop, 1, 1)));      // the top line
    }

    // A .sor window and a .tzk window in one report: each its own pages, numbered on from one
    // to the other in either order, every page of it as it is drawn alone.
    void sorAndTzkPagesShareTheNumbers()
    {
        const TracePtr sor = makeTrace(Blue, 3);
        const TzkPtr tzk = seedTzk("v12-segments.tzk");
        QVERIFY(tzk);
        const QList<int> sections{ReportSections::Trace, ReportSections::PageBreak,
                                  ReportSections::EventTable};
        const auto build = [&](const QList<ReportWindow> &windows, const QString &footer) {
            Layout l(sections);
            l.options.footerText = footer;
            return l.build(windows);
        };
        const QList<QImage> sorAlone = build({window({sor.get()})}, "page 1");
        QCOMPARE(sorAlone.size(), 2);
        const QList<QImage> tzkAlone = build({window({tzk.get()})}, "page 1");
        QCOMPARE(tzkAlone.size(), 1);

        const QList<QImage> both = build({window({sor.get()}), window({tzk.get()})}, "page %P");
        QCOMPARE(both.size(), 3);
        QCOMPARE(both.at(0), sorAlone.at(0));
        QCOMPARE(both.at(2), build({window({tzk.get()})}, "page 3").first());
        QVERIFY(both.at(2) != tzkAlone.first());
        const QList<QImage> tzkFirst = build({window({tzk.get()}), window({sor.get()})}, "page %P");
        QCOMPARE(tzkFirst.size(), 3);
        QCOMPARE(tzkFirst.at(0), tzkAlone.first());
        QCOMPARE(tzkFirst.at(1), build({window({sor.get()})}, "page 2").first());
        // An unticked .tzk window prints nothing.
        QCOMPARE(build({window({tzk.get()}, PrintItem(), false), window({sor.get()})}, "").size(), 2);
    }

    // A segment table longer than a page goes on at the top of the next, with its header row
    // again; only the first page has the plot. A page that holds no row at all ends the pages.
    void tzkSegmentTableContinues()
    {
        const TzkPtr trace = segmentedTzk(80);
        QVERIFY(trace);
        QCOMPARE(trace->segmentCount(), 80);
        Layout l({}, 500);
        const QList<QImage> pages = l.build({window({trace.get()})});
        QVERIFY2(pages.size() >= 3 && pages.size() < 12, qPrintable(QString::number(pages.size())));
        const QString pictures = qEnvironmentVariable("OVIX_PICTURE_DIR");
        for (int i = 0; !pictures.isEmpty() && i < 2; ++i)
            pages.at(i).save(QDir(pictures).filePath(QStringLiteral("report-segments-%1.png").arg(i + 1)));
        QVERIFY(!pixelsOf(pages.first(), curve(Green)).isNull());
        QVERIFY(segmentTableTop(pages.first(), tzkTablesTop(500)) > tzkTablesTop(500));
        for (int i = 1; i < pages.size(); ++i) {
            QVERIFY(pixelsOf(pages.at(i), curve(Green)).isNull());
            QCOMPARE(segmentTableTop(pages.at(i), 0), ReportLayout::PageTop);
            QVERIFY(hasDark(pages.at(i), QRect(2, ReportLayout::PageTop + 2, PageWidth / 3, 10)));
        }
        // On a page high enough, the same table is whole.
        Layout longer({}, 3000);
        QCOMPARE(longer.build({window({trace.get()})}).size(), 1);

        for (const int height : {40, 60})
            QCOMPARE(Layout({}, height).build({window({trace.get()})}).size(), 1);
    }

    // A compact report shows a .tzk window's curve in its slot and its information items below.
    void compactTzkSlot()
    {
        const TracePtr sor = makeTrace(Blue);
        const TzkPtr tzk = seedTzk("v12-segments.tzk");
        QVERIFY(tzk);
        Layout l;
        l.options.compact = true;
        l.options.header = l.options.footer = false;
        const QList<QImage> pages = l.build({window({sor.get()}, withoutCursors()), window({tzk.get()})});
        QCOMPARE(pages.size(), 1);
        const QRect sorCurve = pixelsOf(pages.first(), curve(Blue));
        const QRect tzkCurve = pixelsOf(pages.first(), curve(Green));
        QVERIFY(!sorCurve.isNull() && !tzkCurve.isNull());
        QVERIFY2(tzkCurve.top() > sorCurve.bottom(),
                 qPrintable(QString("%1 %2").arg(tzkCurve.top()).arg(sorCurve.bottom())));
        QVERIFY(!isWhite(pages.first(), QRect(0, tzkCurve.bottom() + 15, PageWidth, 30)));
    }

    // Two report pages of a corpus trace, written to the temporary folder for a look.
    void corpusReportPages()
    {
        REQUIRE_CORPUS_FILE(path, "example1-noyes-ofl280.sor");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(file.readAll(), path));
        windowColours()[&trace] = Blue;
        Layout l({ReportSections::Trace, ReportSections::EventTable, ReportSections::MeasureParameters,
                  ReportSections::Device, ReportSections::PageBreak, ReportSections::WorkInformation,
                  ReportSections::TraceAnalysis, ReportSections::Cable},
                 1047);
        l.options.headerText = "%R";
        l.options.footerText = "%P";
        l.layout.setPage(QSize(718, 1047), 718, 1047);
        PrintItem view;
        view.cursorA = trace.pointCount() / 4.0;
        view.cursorB = trace.pointCount() / 2.0;
        const QList<QImage> pages = l.build({window({&trace}, view)});
        QCOMPARE(pages.size(), 2);
        QVERIFY(!pixelsOf(pages.first(), curve(Blue)).isNull());
        // Saved for a look when OVIX_PICTURE_DIR names a folder.
        const QString pictures = qEnvironmentVariable("OVIX_PICTURE_DIR");
        for (int i = 0; !pictures.isEmpty() && i < pages.size(); ++i)
            pages.at(i).save(QDir(pictures).filePath(QStringLiteral("report-page-%1.png").arg(i + 1)));
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
