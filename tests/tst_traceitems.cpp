#include <QtTest>

#include "document/Sorfile.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "plotting/TzkTracePainter.h"
#include "support/PlotPainting.h"
#include "support/TraceWindowFixture.h"
#include "windows/SorTraceItem.h"
#include "windows/TzkTraceItem.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace
{

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

/// A .tzk document of 600 samples of a slow wave in two segments.
std::unique_ptr<Tzkfile> makeTzk()
{
    TzkTraceData data;
    data.rvx = 100;
    data.shortening = 1.f;
    data.samples.resize(600);
    for (int i = 0; i < 600; ++i)
        data.samples[i] = qint16(std::lround(900 * std::sin(i / 50.0)));
    data.segments = {{300, 0, 1.f, " "}, {600, 300, 2.f, " "}};
    auto trace = std::make_unique<Tzkfile>(nullptr);
    return trace->read(TzkWriter::write(data), QStringLiteral("t.tzk")) ? std::move(trace) : nullptr;
}

} // namespace

// A trace item keeps what a painting worked out (its window's cursors and levels use it until
// the next painting) and hands its own view state to the painter.
class TraceItemsTest : public QObject
{
    Q_OBJECT

private slots:
    void sorItemKeepsTheScaleOfItsLastUsablePainting()
    {
        std::unique_ptr<Sorfile> trace(TraceWindowFixture::makeTrace());
        SorTraceItem item(*trace);
        QCOMPARE(item.pixelsPerPoint(), 1.0); // before the first painting
        QVERIFY(item.isVisible());
        QVERIFY(item.markers().calculation && item.markers().keysStepCursor);
        QCOMPARE(item.maxZoomX(), trace->pointCount() / 10.0);

        QImage image = whiteImage(800, 400);
        QPainter painter(&image);
        item.paint(painter, PlotPainting::params(800, 400, {4.0, 0}));
        const double painted = 4.0 * 770 / trace->displayedPoints().size();
        QCOMPARE(item.pixelsPerPoint(), painted);
        // A plot too small for a curve works out no scale: the last one stays.
        item.paint(painter, PlotPainting::params(20, 20));
        QCOMPARE(item.pixelsPerPoint(), painted);
        // Levels are read at the painted scale.
        QCOMPARE(item.levelAt(1234.5), trace->levelAt(1234.5, painted));
    }

    void tzkItemPaintsItsViewAndKeepsItsScales()
    {
        const std::unique_ptr<Tzkfile> trace = makeTzk();
        QVERIFY(trace);
        TzkTraceItem item(*trace);
        QCOMPARE(item.markers().calculation, false);
        QCOMPARE(item.markers().keysStepCursor, false);
        QCOMPARE(item.keepInside(-5.0), 0.0);
        QCOMPARE(item.keepInside(1e6), 600.0);

        item.setColour(Qt::darkCyan);
        item.setLogarithmic(true);
        item.setSelectedSegment(1);
        QImage byItem = whiteImage(600, 400);
        {
            QPainter painter(&byItem);
            item.paint(painter, PlotPainting::params(600, 400));
        }
        TracePlotParams expected = PlotPainting::params(600, 400);
        expected.colour = Qt::darkCyan;
        expected.logarithmic = true;
        expected.selected = 1;
        QImage direct = whiteImage(600, 400);
        QPainter painter(&direct);
        const TzkTracePainter::Result scales = TzkTracePainter::paint(painter, *trace, expected);
        QCOMPARE(byItem, direct);
        QCOMPARE(item.pixelsPerPoint(), scales.pixelsPerSample);
        QCOMPARE(item.segmentScale(), scales.segmentScales);
        QCOMPARE(item.zeroLineOffset(), scales.zeroLineOffset);

        // A plot too small for a curve changes none of the scales.
        item.paint(painter, PlotPainting::params(20, 20));
        QCOMPARE(item.pixelsPerPoint(), scales.pixelsPerSample);
        QCOMPARE(item.segmentScale(), scales.segmentScales);
        QCOMPARE(item.zeroLineOffset(), scales.zeroLineOffset);
    }
};

QTEST_MAIN(TraceItemsTest)
#include "tst_traceitems.moc"
