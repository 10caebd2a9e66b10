/*
 * Checks the numbered information texts of a trace and the two report tables that print them. The
 * text tests compare captions and values by item number, because stored settings refer to items by
 * number. The table tests paint into a white image and look for dark pixels, so they prove where
 * text lands without comparing pictures. Both table drawers take a y that they move down past what
 * they drew, and answer with Done, NextPage or NeverFits; the event table also advances the index
 * of the next event, which carries a long list from page to page.
 */
#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/CursorReadoutTexts.h"
#include "document/InfoItems.h"
#include "document/ReportSection.h"
#include "document/ReportSections.h"
#include "document/Sorfile.h"
#include "plotting/SorReportTables.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QImage>
#include <QPainter>

#include <iterator>

// Lets QTest::addColumn and QFETCH carry an InfoItem inside a QVariant. It has to stand outside
// the namespace below and before the first use of the type as a column.
Q_DECLARE_METATYPE(InfoItem)

namespace
{

void fillTrace(Sorfile &trace, int n = 4000)
{
    // Starts from the trace's present parameters, so fields not set below keep their values; the
    // supplier and general blocks are built afresh instead.
    SorFxdParams fxd = trace.fxdParams();
    fxd.dataSpacing = 50000;
    fxd.groupIndex = 146800;
    fxd.pulseWidth = 100;
    fxd.averagingTime = 300;
    fxd.averages = 4096;
    trace.setFxdParams(fxd);
    SorSupParams sup;
    sup.supplierName = "Maker";
    sup.mainframeId = "MX-1";
    sup.mainframeSerial = "12345";
    sup.moduleId = "Mod";
    sup.moduleSerial = "678";
    sup.softwareRevision = "2.1";
    trace.setSupParams(sup);
    SorGenParams gen;
    gen.nominalWavelength = 1550;
    gen.cableId = "C-7";
    trace.setGenParams(gen);
    TracePoints samples(n);
    // A plain ramp from 1000 to 4999 at the default length. The cast to quint16 would wrap from n
    // = 64537 on.
    for (int i = 0; i < n; ++i)
        samples[i] = quint16(1000 + i);
    trace.setSamples(samples);
    trace.setFileName("line.sor");
}

// The reflectance decides the event code: zero gives 0F9999, anything else 1F9999. Attenuation is
// unsigned here, so a negative value has to be passed through a quint16 cast.
KeyEvent eventAt(const Sorfile &trace, int point, qint16 loss, quint16 attenuation, qint32 reflectance)
{
    KeyEvent event;
    event.time = trace.pointToTime(point);
    event.code = reflectance ? "1F9999" : "0F9999";
    event.loss = loss;
    event.attenuation = attenuation;
    event.reflectance = reflectance;
    event.comment = "splice";
    return event;
}

// Places events 100 points apart from point 100 on. With the 4000 points of fillTrace, 30 events
// end at point 3000 and stay inside the trace.
void addEvents(Sorfile &trace, int count)
{
    KeyEventList events;
    for (int i = 0; i < count; ++i)
        events << eventAt(trace, 100 + i * 100, qint16(100 + i), quint16(330), -45000);
    trace.setKeyEvents(events, SorEventsTrailer{2345, {0, 0}, 37, {0, 0}});
}

// The fill is needed because a new QImage holds undefined pixels, which hasInk could take for
// text.
QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Tells whether the area holds a pixel darker than grey level 160. Paler pixels, such as the faint
// edges of smoothed letters, do not count.
bool hasInk(const QImage &image, const QRect &area)
{
    // Clipping lets callers pass areas that reach far past the image, such as "everything below
    // y". An area wholly outside becomes empty and counts as blank.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

// Keeps a drawn page for looking at by eye, but only when the environment variable names a folder.
// A failed save is ignored and fails no test.
void savePicture(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("OVIX_PICTURES");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

// Computes the line height the tables are expected to use: 1.2 times the font height, the same
// factor the tests hand to SorReportTables. A font height of 13 gives 15.6, rounded to 16.
int lineHeightOf(const QString &family, int pointSize, QPaintDevice *device)
{
    QFont font(family);
    font.setPointSize(pointSize);
    // The metrics are taken for the device that is painted on, since the height of a point size in
    // pixels depends on its resolution.
    return qRound(1.2 * QFontMetrics(font, device).height());
}

} // namespace

// Holds no fields: tests that need a trace build their own, so none depends on what another left
// behind. A slot ending in _data fills the table of rows for the slot of the same name, which Qt
// Test then runs once per row.
class TestInfoItems : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the test functions.
    void initTestCase() { ResourceBundle::registerAll(); }

    // Values of a file written by another maker's instrument, as its own dump gives them.
    void valuesOfACorpusFile()
    {
        REQUIRE_CORPUS_FILE(path, "example1-noyes-ofl280.sor");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Created before the trace is loaded, so that the check at the end also covers dialogs
        // raised while loading.
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(file.readAll(), path));
        // Blanks that pad a stored text are part of the expected value, as in the serial number of
        // item 4: values are shown as stored, not trimmed.
        const QList<QPair<int, QString>> expected{
            {0, ": example1-noyes-ofl280.sor"},
            {3, ": OFL280C-100"},
            {4, ": 2G14PT7552     "},
            {7, ": 1550 nm"},
            {8, ": 30 ns"},
            {9, ": 6.12864 km"},
            {10, ": 1.4675"},
            {11, ": C001 "},
            {12, ": 009"},
            {13, ": [G.652] Conventional SMF"},
            {14, ": CAB000 "},
            {15, ": CLS007 "},
            {17, ": Standard"},
            {20, ": 300 s"},
            {22, ": 00.050"},
            {23, ": -65.000"}, // as the parameters window shows them
            {24, ": 03.000"},
            {25, ": -80.2"},
            {26, ": ---"}, // no window
        };
        // The caption stands on both sides only so that a failure message names the item that
        // differs.
        for (const auto &item : expected)
            QCOMPARE(infoLabel(item.first) + trace.infoValue(item.first),
                     infoLabel(item.first) + item.second);
        QCOMPARE(dialogs.shown.size(), 0);
    }

    // Fixes captions at the edges of the table. Numbers 29 and 38 share the caption LSA, so a
    // caption does not identify an item; -1 and 39 lie just outside and give an empty text instead
    // of failing.
    void captions()
    {
        QCOMPARE(infoLabel(0), QString("File name"));
        QCOMPARE(infoLabel(28), QString("A -> B"));
        QCOMPARE(infoLabel(29), QString("LSA"));
        QCOMPARE(infoLabel(38), QString("LSA"));
        QCOMPARE(infoLabel(36), QString());
        QCOMPARE(infoLabel(37), QString("Total length"));
        QCOMPARE(infoLabel(-1), QString());
        QCOMPARE(infoLabel(39), QString());
        // Item 36 is the one entry allowed to have no caption.
        for (int id = 0; id < InfoItems::count; ++id)
            QVERIFY(id == 36 || !infoLabel(id).isEmpty());
    }

    // Print settings files and report layouts store the numbers.
    void itemsKeepTheirStoredNumbers_data()
    {
        QTest::addColumn<InfoItem>("item");
        QTest::addColumn<int>("stored");
        // The order of this list is the test: the position of an entry is the number it must keep.
        // Inserting an item in the middle shifts the later ones and fails their rows, so a new
        // item belongs at the end.
        const std::pair<const char *, InfoItem> items[] = {
            {"FileName", InfoItem::FileName},
            {"DateTime", InfoItem::DateTime},
            {"SupplierName", InfoItem::SupplierName},
            {"MainframeModel", InfoItem::MainframeModel},
            {"MainframeSerial", InfoItem::MainframeSerial},
            {"ModuleModel", InfoItem::ModuleModel},
            {"ModuleSerial", InfoItem::ModuleSerial},
            {"Wavelength", InfoItem::Wavelength},
            {"PulseWidth", InfoItem::PulseWidth},
            {"Range", InfoItem::Range},
            {"GroupIndex", InfoItem::GroupIndex},
            {"Cable", InfoItem::Cable},
            {"Fiber", InfoItem::Fiber},
            {"FiberType", InfoItem::FiberType},
            {"OriginatingLocation", InfoItem::OriginatingLocation},
            {"TerminatingLocation", InfoItem::TerminatingLocation},
            {"Condition", InfoItem::Condition},
            {"TraceType", InfoItem::TraceType},
            {"Operator", InfoItem::Operator},
            {"Comment", InfoItem::Comment},
            {"AveragingTime", InfoItem::AveragingTime},
            {"Resolution", InfoItem::Resolution},
            {"LossThreshold", InfoItem::LossThreshold},
            {"ReflectanceThreshold", InfoItem::ReflectanceThreshold},
            {"EndOfFiberThreshold", InfoItem::EndOfFiberThreshold},
            {"Backscatter", InfoItem::Backscatter},
            {"CursorA", InfoItem::CursorA},
            {"CursorB", InfoItem::CursorB},
            {"CursorLoss", InfoItem::CursorLoss},
            {"CursorLsa", InfoItem::CursorLsa},
            {"CursorOrl", InfoItem::CursorOrl},
            {"SoftwareRevision", InfoItem::SoftwareRevision},
            {"Other", InfoItem::Other},
            {"FiberLength", InfoItem::FiberLength},
            {"EndToEndLoss", InfoItem::EndToEndLoss},
            {"TotalOrl", InfoItem::TotalOrl},
            {"BareDateTime", InfoItem::BareDateTime},
            {"TotalLength", InfoItem::TotalLength},
            {"Attenuation", InfoItem::Attenuation},
        };
        // Catches a table that has grown or shrunk without this list. The check comes first
        // because a failed QCOMPARE leaves the function before any row is made.
        QCOMPARE(int(std::size(items)), InfoItems::count);
        int stored = 0;
        // Numbers come from counting up, not from the enum itself; taking them from the enum would
        // compare it with itself.
        for (const auto &item : items)
            QTest::newRow(item.first) << item.second << stored++;
    }
    // Ties three things together for each item: the enum value, the position in the table and the
    // id stored in the row found there.
    void itemsKeepTheirStoredNumbers()
    {
        QFETCH(InfoItem, item);
        QFETCH(int, stored);
        QCOMPARE(int(item), stored);
        const InfoItems::Row *row = InfoItems::row(stored);
        // Must come before the row is read: a failed QVERIFY returns, so a null row is not
        // dereferenced.
        QVERIFY(row);
        QCOMPARE(int(row->id), stored); // the table is indexed by the number
        QVERIFY(row->value);
        // One item prints without caption and without the leading colon. The flag and the empty
        // caption have to agree, or a label would appear with no value style to match, or the
        // reverse.
        const bool bare = item == InfoItem::BareDateTime;
        QCOMPARE(row->bare, bare);
        QCOMPARE(QString(row->caption).isEmpty(), bare);
    }

    // Numbers outside 0 to count - 1 may be asked for, as from a stored layout, and must give no
    // row and an empty text.
    void itemsOutsideTheTable()
    {
        Sorfile trace(nullptr, false);
        // InfoItems::count is the first number past the end, where an off-by-one in the range
        // check would show.
        for (int id : {-1, InfoItems::count, 1000}) {
            QVERIFY(!InfoItems::row(id));
            QCOMPARE(InfoItems::value(id, trace, CursorReadoutTexts()), QString());
        }
    }

    // The same texts for a trace that never was a file. Item 34 has no events to draw on and shows
    // dashes, while the unknown number 99 gives an empty text without even the colon.
    void valuesOfADocumentBuiltInCode()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        QCOMPARE(trace.infoValue(0), QString(": line.sor"));
        QCOMPARE(trace.infoValue(3), QString(": MX-1"));
        QCOMPARE(trace.infoValue(4), QString(": 12345"));
        QCOMPARE(trace.infoValue(7), QString(": 1550 nm"));
        QCOMPARE(trace.infoValue(8), QString(": 100 ns"));
        QCOMPARE(trace.infoValue(10), QString(": 1.468"));
        QCOMPARE(trace.infoValue(11), QString(": C-7"));
        QCOMPARE(trace.infoValue(20), QString(": 30 s"));
        QCOMPARE(trace.infoValue(31), QString(": 2.1"));
        // Item 36 is the date alone; item 1 is the same text after a colon and a blank.
        QCOMPARE(trace.infoValue(36), trace.dateTimeText());
        QCOMPARE(trace.infoValue(1), ": " + trace.dateTimeText());
        QCOMPARE(trace.infoValue(34), QString(": ---"));
        QCOMPARE(trace.infoValue(99), QString());
    }

    // Cursor texts are not part of the trace: they are handed in by the caller, and without them
    // items 26 to 30 show dashes.
    void cursorItemsComeFromTheWindow()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        for (int id = 26; id <= 30; ++id)
            QCOMPARE(trace.infoValue(id), QString(": ---"));
        // The five texts are given in the order of the items, so the first belongs to 26 and the
        // last to 30. All differ, which makes a swapped pair visible.
        const CursorReadoutTexts readouts{"1.5 km; 3.2 dB", "2.5 km; 3.9 dB", "0.7 dB; 1 km", "0.35 dB/km",
                                          "41.2 dB"};
        QCOMPARE(trace.infoValue(26, readouts), QString(": 1.5 km; 3.2 dB"));
        QCOMPARE(trace.infoValue(27, readouts), QString(": 2.5 km; 3.9 dB"));
        QCOMPARE(trace.infoValue(28, readouts), QString(": 0.7 dB; 1 km"));
        QCOMPARE(trace.infoValue(29, readouts), QString(": 0.35 dB/km"));
        QCOMPARE(trace.infoValue(30, readouts), QString(": 41.2 dB"));
    }

    // Follows the summary texts from no events, through stored totals, to a total that is absent.
    // Loss and return loss are kept in thousandths: 2345 reads 2.345 dB and 37 dB is the special
    // small case checked next.
    void eventSummaryTexts()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        QCOMPARE(trace.endToEndLossText(), QString("---"));
        QCOMPARE(trace.orlText(), QString("---"));
        QCOMPARE(trace.attenuationText(), QString("---"));
        // The last event's attenuation is stored as 65286, the unsigned form of -250. The summary
        // has to read it as signed to arrive at -0.25 dB/km.
        KeyEventList events{eventAt(trace, 100, 200, 330, 0), eventAt(trace, 900, 0, quint16(-250), -40000)};
        trace.setKeyEvents(events, SorEventsTrailer{2345, {0, 0}, 37, {0, 0}});
        QCOMPARE(trace.endToEndLossText(), QString("2.345 dB"));
        QCOMPARE(trace.orlText(), QString("37.000 dB"));
        // A second return loss for the same events: 19852 is read as thousandths and gives 19.852
        // dB, whereas the 37 above is read as whole decibels.
        trace.setKeyEvents(events, SorEventsTrailer{2345, {0, 0}, 19852, {0, 0}});
        QCOMPARE(trace.orlText(), QString("19.852 dB"));
        // Only the loss is given here; the return loss keeps its default and has to read as
        // dashes, not as 0.000 dB.
        trace.setKeyEvents(events, SorEventsTrailer{2345}); // not measured
        QCOMPARE(trace.orlText(), QString("---"));
        // A rising last section keeps its sign.
        QCOMPARE(trace.attenuationText(), QString("-0.25 dB/km"));
        QCOMPARE(trace.infoValue(38), QString(": -0.25 dB/km"));
    }

    // These rows carry bare values, without the colon that infoValue puts in front.
    void infoBoxValuesInTheirOrder()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        const SorInfoRows texts = trace.infoBoxRows();
        QCOMPARE(texts.fileName, QString("line.sor"));
        QCOMPARE(texts.mainframeSerial, QString("12345"));
        QCOMPARE(texts.mainframeModel, QString("MX-1"));
        QCOMPARE(texts.averages, QString("4096"));
        QCOMPARE(texts.groupIndex, QString("1.468"));
    }

    // Expected lines are the caption, if there is one, plus the rows. Five items at two per row
    // need three rows, so with the caption four lines; section 100 puts one item in a row, so
    // three items need three.
    void infoTableLayout_data()
    {
        QTest::addColumn<int>("sectionId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<int>("lines");
        QTest::newRow("two per row, odd count") << 4 << "Device" << QVector<int>{2, 3, 4, 5, 6} << 4;
        QTest::newRow("two per row, even count") << 4 << "Device" << QVector<int>{2, 3, 4, 5} << 3;
        QTest::newRow("no caption") << 10 << "" << QVector<int>{2, 3, 4, 5} << 2;
        QTest::newRow("one per row") << 100 << "" << QVector<int>{0, 7, 8} << 3;
    }

    // Draws one section and checks its height, the blank space below it and which half of a row
    // holds text.
    void infoTableLayout()
    {
        QFETCH(int, sectionId);
        QFETCH(QString, caption);
        QFETCH(QVector<int>, ids);
        QFETCH(int, lines);
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        ReportSection section{caption, ids, sectionId};
        QImage image = whiteImage(600, 400);
        QPainter painter(&image);
        // The drawing starts at the page top, 25, which is also the third number given to
        // SorReportTables. The first two are the lowest y allowed and the right edge.
        int y = 25;
        QCOMPARE(SorReportTables(trace, {400, 600, 25, 1.2}).drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::Done);
        // Painting is ended before the picture is saved and its pixels are read.
        painter.end();
        savePicture(image, QStringLiteral("infotable-%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        const int line = lineHeightOf("Calibri", 8, &image);
        QCOMPARE(y, 25 + lines * line);
        // A gap of two pixels below the reported end leaves room for strokes that touch the last
        // line.
        QVERIFY(!hasInk(image, QRect(0, y + 2, 600, 400)));

        // The second item of a row is drawn in the right half, unless there is one per row.
        const int firstRowY = 25 + (caption.isEmpty() ? 0 : line);
        // Looks only at the first row, which is full in all two-per-row cases; 300 is the middle
        // of the 600 pixel table.
        QCOMPARE(hasInk(image, QRect(300, firstRowY, 300, line)), sectionId != 100);
        // With an odd count the last row has a left item only, so its right half must be blank.
        if (ids.size() % 2 == 1 && sectionId != 100)
            QVERIFY(!hasInk(image, QRect(300, y - line, 300, line)));
    }

    // Long texts wrap inside their places, and the table grows by their extra lines, so that
    // nothing runs past the right edge or below the height the table reports.
    void wrappedTexts_data()
    {
        // An extraLines of -1 means that the number of wrapped lines depends on the font and only
        // has to be more than none.
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<int>("extraLines");
        QTest::newRow("short texts") << "splice box 4"
                                     << "Ann" << 0;
        QTest::newRow("line feed") << "first line\nsecond line"
                                   << "Ann" << 1;
        // Each pair of carriage return and line feed has to count as one break: two pairs add two
        // lines, not four.
        QTest::newRow("carriage return and line feed") << "first\r\nsecond\r\nthird"
                                                       << "Ann" << 2;
        QTest::newRow("long comment") << QString("fibre spliced in the well ").repeated(12) << "Ann" << -1;
        // A word with no blank to break at has to be split inside, or it would run past the right
        // edge.
        QTest::newRow("one long word") << QString("x").repeated(300) << "Ann" << -1;
        QTest::newRow("long operator on the right") << "ok" << QString("Anna Maria ").repeated(10) << -1;
        QTest::newRow("russian") << QString::fromUtf8("сварка в колодце номер семь, ").repeated(10) << "Ann"
                                 << -1;
    }
    void wrappedTexts()
    {
        QFETCH(QString, comment);
        QFETCH(QString, operatorName);
        QFETCH(int, extraLines);
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // Changes a copy of the present parameters, so the wavelength and cable set by fillTrace
        // stay.
        SorGenParams gen = trace.genParams();
        gen.comment = comment;
        gen.operatorName = operatorName;
        trace.setGenParams(gen);
        // Work information: seven items in four rows; the operator on the right of row 3, the
        // comment alone on the left of row 4.
        ReportSection section{"Work information", {1, 16, 14, 15, 17, 18, 19}, 7};
        // The image is 100 pixels wider than the table, so text that overruns the right edge lands
        // on the picture and can be seen.
        QImage image = whiteImage(700, 1000);
        const int line = lineHeightOf("Calibri", 8, &image);
        QPainter painter(&image);
        int y = 25;
        QCOMPARE(SorReportTables(trace, {1000, 600, 25, 1.2}).drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::Done);
        painter.end();
        savePicture(image, QStringLiteral("wrapped-%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
        // Integer division drops a remainder; the comparison after it then fails unless the height
        // is a whole number of lines.
        const int lines = (y - 25) / line;
        QCOMPARE(y, 25 + lines * line);
        // Five is the height without wrapping: one caption line and four rows.
        if (extraLines >= 0)
            QCOMPARE(lines, 5 + extraLines);
        else
            QVERIFY2(lines > 5, qPrintable(QString::number(lines)));
        // Nothing past the table's right edge nor below its end: the next section starts clear.
        QVERIFY(!hasInk(image, QRect(600, 0, 100, 1000)));
        QVERIFY(!hasInk(image, QRect(0, y + 1, 700, 1000)));
        // The comment's row is the last; the right place beside it is empty and stays blank.
        QVERIFY(!hasInk(image, QRect(300, y - line, 300, line)));
    }

    // A wrapped text that makes the table too high for the rest of the page moves it whole.
    void wrappedTableMovesToTheNextPage()
    {
        // Checks both sides of the limit with a comment of three lines: seven lines are needed,
        // made of the caption, three plain rows and a row three lines high.
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        SorGenParams gen = trace.genParams();
        gen.comment = "first line\nsecond line\nthird line";
        trace.setGenParams(gen);
        ReportSection section{"Work information", {1, 16, 14, 15, 17, 18, 19}, 7};
        QImage image = whiteImage(600, 400);
        const int line = lineHeightOf("Calibri", 8, &image);
        QPainter painter(&image);
        int y = 100;
        // Room for the caption and four one-line rows, but not for the comment's two extra lines.
        QCOMPARE(SorReportTables(trace, {100 + 6 * line, 600, 25, 1.2})
                     .drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::NextPage);
        // A refused table must leave y alone, since the caller's position would otherwise move
        // without anything drawn.
        QCOMPARE(y, 100);
        // Exactly seven lines of room are enough: the limit itself still counts as fitting.
        QCOMPARE(SorReportTables(trace, {100 + 7 * line, 600, 25, 1.2})
                     .drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::Done);
        QCOMPARE(y, 100 + 7 * line);
    }

    // A text longer than any page is cut short rather than ending the report.
    void endlessTextIsCutToThePage()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        SorGenParams gen = trace.genParams();
        // Five hundred line feeds need far more than the 375 pixels between the page top and
        // bottom. Reporting NeverFits here would stop the report because of one comment.
        gen.comment = QString("line\n").repeated(500);
        trace.setGenParams(gen);
        ReportSection section{"Work information", {1, 16, 14, 15, 17, 18, 19}, 7};
        QImage image = whiteImage(600, 400);
        QPainter painter(&image);
        int y = 25;
        QCOMPARE(SorReportTables(trace, {400, 600, 25, 1.2}).drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::Done);
        // The table may fill the page but not pass its bottom, even though its text was cut.
        QVERIFY(y <= 400);
    }

    // Covers a layout that states where values begin, as a fraction of the width of an item's
    // place, and an item number of -1 that keeps a place empty.
    void infoTableValueOffsets()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        ReportSection section{QString(), {0, -1}, 10};
        QImage image = whiteImage(800, 200);
        QPainter painter(&image);
        int y = 0;
        // The page is 800 wide with two places per row, so each place is 400 wide and 0.8 of it
        // puts the value at x = 320.
        SorReportTables(trace, {200, 800, 0, 1.2}).drawInfoTable(painter, {section, 0, {0.8}}, y);
        painter.end();
        // The value starts at 0.8 x 400 px; the empty place on the right stays blank.
        QVERIFY(hasInk(image, QRect(320, 0, 60, y)));
        // The strip between the caption and the value is blank, which shows the value really moved
        // and was not merely long enough to reach 320.
        QVERIFY(!hasInk(image, QRect(200, 0, 110, y)));
        QVERIFY(!hasInk(image, QRect(400, 0, 400, y)));
    }

    // Separates the two ways of not fitting. NextPage means a fresh page would do; NeverFits means
    // it would not, and without that answer a caller would add pages forever.
    void infoTableThatDoesNotFit()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // Six items at two per row make three rows, and the caption is the fourth line.
        ReportSection section{"Device", {2, 3, 4, 5, 6, 7}, 6};
        QImage image = whiteImage(600, 400);
        const int line = lineHeightOf("Calibri", 8, &image);
        QPainter painter(&image);
        // Four lines are needed: at y 100 the page is too short, from its top at 25 it is not.
        int y = 100;
        // One pixel less than the four lines need, to pin the limit exactly.
        QCOMPARE(SorReportTables(trace, {100 + 4 * line - 1, 600, 25, 1.2})
                     .drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::NextPage);
        QCOMPARE(y, 100);
        // A page that is too short even when empty: the caller stops instead of adding pages.
        QCOMPARE(SorReportTables(trace, {25 + 4 * line - 1, 600, 25, 1.2})
                     .drawInfoTable(painter, {section, 0, {}}, y),
                 TableFit::NeverFits);
        QCOMPARE(y, 100);
        painter.end();
        // The image is still white all over: the decision falls before anything is painted, so a
        // refused table leaves no half-drawn caption.
        QCOMPARE(image, whiteImage(600, 400));
    }

    // Runs the loop a report runs: draw, and while the answer is NextPage start a new page with
    // the index left by the last call. Thirty events at five per page make six pages.
    void eventTablePaginates()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        addEvents(trace, 30);
        QImage image = whiteImage(700, 1000);
        const int line = lineHeightOf("Arial", 10, &image);
        // A row is at least 20 pixels high even when the font is smaller, which leaves room for
        // the 16 pixel icon checked below.
        const int row = qMax(line, 20);
        // Room for the header, five events and the closing rule.
        const int bottom = 25 + 2 * line + 5 * row;
        int next = 0;
        int pages = 0;
        TableFit fit = TableFit::NextPage;
        // The page limit only keeps a drawer that makes no progress from hanging the test.
        while (fit == TableFit::NextPage && pages < 100) {
            // Each page needs a clean image, or ink from the page before would satisfy the checks
            // below.
            image = whiteImage(700, 1000);
            QPainter painter(&image);
            int y = 25;
            const int before = next;
            fit = SorReportTables(trace, {bottom, 700, 25, 1.2}).drawEventTable(painter, y, next);
            painter.end();
            ++pages;
            if (pages == 1)
                savePicture(image, "eventtable.png");
            // next is the index of the first event not yet drawn, so it grows by five and stops at
            // 30.
            QCOMPARE(next, qMin(30, before + 5));
            // The end of the table is the header line plus five rows; the line reserved for the
            // closing rule in bottom is not part of y.
            QCOMPARE(y, 25 + line + 5 * row);
            // The frame: rules at the top and the end, the first divider down the left edge.
            QVERIFY(hasInk(image, QRect(0, 25, 700, 1)));
            QVERIFY(hasInk(image, QRect(0, y, 700, 1)));
            QVERIFY(hasInk(image, QRect(0, 30, 1, y - 30)));
            QVERIFY(!hasInk(image, QRect(0, y + 2, 700, 1000)));
            // Each row starts with its event's icon.
            QVERIFY(hasInk(image, QRect(2, 25 + line + 2, 16, 16)));
        }
        QCOMPARE(fit, TableFit::Done);
        QCOMPARE(pages, 6);

        // Nothing is left to draw.
        QPainter painter(&image);
        // Called with next already at 30, the drawer reports Done and leaves y where it was, so no
        // empty header appears.
        int y = 25;
        QCOMPARE(SorReportTables(trace, {bottom, 700, 25, 1.2}).drawEventTable(painter, y, next),
                 TableFit::Done);
        QCOMPARE(y, 25);
    }

    // A long event comment wraps inside its column and its row grows to hold it.
    void eventCommentWraps()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // Two events, the first with a long comment, so that one tall row is followed by a plain
        // one.
        KeyEventList events{eventAt(trace, 100, 120, 330, 0), eventAt(trace, 900, 80, 330, 0)};
        events[0].comment = QString("closure in the manhole ").repeated(12);
        trace.setKeyEvents(events, SorEventsTrailer{200, {0, 0}, 37, {0, 0}});
        // The extra 100 pixels beyond the table's right edge of 700 show any text that leaves its
        // column on that side.
        QImage image = whiteImage(800, 1000);
        const int line = lineHeightOf("Arial", 10, &image);
        const int row = qMax(line, 20);
        QPainter painter(&image);
        int y = 25;
        int next = 0;
        QCOMPARE(SorReportTables(trace, {1000, 700, 25, 1.2}).drawEventTable(painter, y, next),
                 TableFit::Done);
        painter.end();
        savePicture(image, "eventtable-wrapped.png");
        QCOMPARE(next, 2);
        // The exact wrap depends on the font, so only a lower limit is checked: two lines more
        // than a header and two plain rows.
        QVERIFY2(y >= 25 + line + 2 * row + 2 * line, qPrintable(QString::number(y)));
        QVERIFY(!hasInk(image, QRect(700, 0, 100, 1000)));
        QVERIFY(!hasInk(image, QRect(0, y + 2, 800, 1000)));

        // A page with room for the one-line rows only moves the tall row to the next page.
        image = whiteImage(800, 1000);
        QPainter again(&image);
        y = 300;
        next = 0;
        // The answer is NextPage and not NeverFits because the page starts at 25: from there the
        // table has 275 pixels more than from y = 300.
        QCOMPARE(
            SorReportTables(trace, {300 + 2 * line + row + 5, 700, 25, 1.2}).drawEventTable(again, y, next),
            TableFit::NextPage);
        // Index and position both stay, so the tall event is drawn first on the next page and not
        // lost.
        QCOMPARE(next, 0);
        QCOMPARE(y, 300);
    }

    // A page has to hold at least a header, one row and the closing line. Starting at event 1
    // shows that the rule also holds in the middle of a list.
    void eventTableThatNeverFits()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        addEvents(trace, 3);
        QImage image = whiteImage(700, 400);
        const int line = lineHeightOf("Arial", 10, &image);
        const int needed = qMax(line, 20) + 2 * line;
        QPainter painter(&image);
        int y = 25;
        int next = 1;
        QCOMPARE(SorReportTables(trace, {25 + needed - 1, 700, 25, 1.2}).drawEventTable(painter, y, next),
                 TableFit::NeverFits);
        // The same bottom, but the page now starts at 0: a new page would offer 25 pixels more
        // than the place at y = 25, so moving on makes sense.
        QCOMPARE(SorReportTables(trace, {25 + needed - 1, 700, 0, 1.2}).drawEventTable(painter, y, next),
                 TableFit::NextPage);
        QCOMPARE(y, 25);
        QCOMPARE(next, 1);
        painter.end();
        QCOMPARE(image, whiteImage(700, 400));
    }

    // An empty list counts as finished at once: no header, no frame and no change of y.
    void eventTableWithoutEvents()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        QImage image = whiteImage(700, 400);
        QPainter painter(&image);
        int y = 25;
        int next = 0;
        QCOMPARE(SorReportTables(trace, {400, 700, 25, 1.2}).drawEventTable(painter, y, next),
                 TableFit::Done);
        painter.end();
        QCOMPARE(y, 25);
        QCOMPARE(image, whiteImage(700, 400));
    }
};

// Supplies main with a Qt application object, which the fonts and painting above need. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestInfoItems)
#include "tst_infoitems.moc"
