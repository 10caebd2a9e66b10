/*
 * Checks the reading, writing, searching and editing of trace files against values that do not
 * come from this program. SorReader::parse() gives the stored integers, and Sorfile turns them
 * into points, distances and texts; the first test takes both from the same bytes and scales the
 * integers to the units of the dump. Later tests write a file and read it again, hold event
 * positions against the curve itself, and compare the program's own event search with the stored
 * events. Tolerances come from the decimals of the dump, from the pulse length in points, or are a
 * few thousandths of a dB.
 */
#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/EventEdit.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "support/TestPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

// Other makers' trace files against an independent parser's dump of them: every field it
// lists, the distances of events and markers, and the samples of its trace export.
namespace
{

/// The first number in a dump text ("-80.20 dB", "G.652 (standard SMF)").
double numberIn(const QString &text)
{
    // "-80.20 dB" gives -80.2 and "G.652 (standard SMF)" gives 652, as the dot before the digits
    // is not part of the match. Text without a digit gives NaN, which fails every tolerance check
    // in COMPARE_NEAR.
    const QRegularExpressionMatch m = QRegularExpression("-?\\d+(\\.\\d+)?").match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : std::nan("");
}

/// Half a unit of the last decimal the dump writes, so "0.374" allows 0.0005.
double halfLastDigit(const QString &text)
{
    // The decimals of the first fraction in the text count: three give 0.5 * 10^-3, and a whole
    // number allows 0.5. The added 1e-9 keeps a value exactly on the half from failing through
    // binary rounding.
    const QRegularExpressionMatch m = QRegularExpression("\\.(\\d+)").match(text);
    return 0.5 * std::pow(10.0, -(m.hasMatch() ? m.captured(1).size() : 0)) + 1e-9;
}

// The dump holds some fields as strings and others as numbers. Numbers are written with the fewest
// digits that read back the same, and those digits then set the tolerance in halfLastDigit(). A
// key the dump lacks reads as "0".
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// A macro and not a function, so that a failed QVERIFY2 leaves the test itself and reports the
// caller's place. Both arguments are evaluated once, and the underscores keep the locals from
// hiding names used in them.
#define COMPARE_NEAR(actual, dumpText)                                                                       \
    do {                                                                                                     \
        const QString t_ = (dumpText);                                                                       \
        const double a_ = (actual);                                                                          \
        QVERIFY2(std::abs(a_ - numberIn(t_)) <= halfLastDigit(t_),                                           \
                 qPrintable(QString("%1 = %2, dump says %3").arg(#actual).arg(a_, 0, 'g', 12).arg(t_)));     \
    } while (0)

/// Level in dB (up is higher) of a raw sample of the trace.
double levelOf(const Sorfile &trace, int i)
{
    // Raw points are in 0.001 dB and grow downwards, hence the minus sign. An index beyond either
    // end takes the nearest point; the trace needs at least one.
    return -trace.rawPoints().at(qBound(0, i, trace.rawPoints().size() - 1)) / 1000.0;
}

/// Why an event at this position does not stand where the trace leaves the fibre's backscatter
/// (a reflection rising, or the end falling into the noise), or an empty text when it does: the
/// level at the event is still that of the pulse before it, and within one pulse after the event
/// it lies at least 2 dB off it.
QString offItsFeature(const Sorfile &trace, double position, int pulse)
{
    // The position is rounded down, so the feature may begin a fraction of a point later. At
    // 2678.8 with a pulse of 10 points, 2668 to 2677 give the level before, 2678 is the event and
    // 2679 to 2689 are searched for the departure.
    const int at = static_cast<int>(std::floor(position));
    if (at - pulse < 0 || at + pulse + 1 >= trace.rawPoints().size())
        return QStringLiteral("no room around point %1").arg(position);
    double before = 0.0;
    // Each point adds its share of the mean, which evens out the noise over one pulse.
    for (int i = at - pulse; i < at; ++i)
        before += levelOf(trace, i) / pulse;
    // More than 0.5 dB off the mean tells that the event stands too late, already on the rise or
    // the fall.
    if (std::abs(levelOf(trace, at) - before) > 0.5)
        return QStringLiteral("point %1 is already off the backscatter (%2 dB, before %3 dB)")
            .arg(position)
            .arg(levelOf(trace, at))
            .arg(before);
    double departure = 0.0;
    // The absolute difference counts, so a rising reflection and a fall into the noise pass alike.
    // The loop takes one point more than the pulse to make up for the rounding down.
    for (int i = at + 1; i <= at + pulse + 1; ++i)
        departure = std::max(departure, std::abs(levelOf(trace, i) - before));
    if (departure < 2.0)
        return QStringLiteral("nothing happens within a pulse after point %1 (%2 dB)")
            .arg(position)
            .arg(departure);
    return QString();
}

// The second character of the code tells the end, whatever the first says about a reflection:
// "0E..." and "1E..." both count. A code shorter than two characters is no end.
bool isEnd(const KeyEvent &event)
{
    return event.code.size() > 1 &&
           (event.code.at(1) == QLatin1Char('E') || event.code.at(1) == QLatin1Char('D'));
}

} // namespace

class TestSorCorpus : public QObject
{
    Q_OBJECT

private slots:
    // A row is the common stem of three files: the trace itself, the JSON dump and the exported
    // samples. Other tests reuse these rows.
    void readsLikeTheDump_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"example1-noyes-ofl280", "example2-exfo-maxtester730c", "example3-anritsu-accessmastermt9085"})
            QTest::newRow(name) << QString(name);
    }

    void readsLikeTheDump()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(sorPath, name + ".sor");
        REQUIRE_CORPUS_FILE(dumpPath, name + "-dump.json");
        REQUIRE_CORPUS_FILE(tracePath, name + "-trace.dat");
        const QByteArray bytes = FileBytes::readAll(sorPath);
        const QJsonObject dump = QJsonDocument::fromJson(FileBytes::readAll(dumpPath)).object();

        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(bytes, sorPath));
        // Parsed a second time on its own, because the raw fields are compared here while Sorfile
        // supplies the distances and levels derived from them.
        const SorReadResult r = SorReader::parse(bytes);
        QVERIFY(r.ok());
        const SorTraceData &d = r.data;

        const QJsonObject gen = dump.value("GenParams").toObject();
        QCOMPARE(d.gen.cableId, text(gen, "cable ID"));
        QCOMPARE(d.gen.fiberId, text(gen, "fiber ID"));
        QCOMPARE(d.gen.originatingLocation, text(gen, "location A"));
        QCOMPARE(d.gen.terminatingLocation, text(gen, "location B"));
        QCOMPARE(d.gen.cableCode, text(gen, "cable code/fiber type"));
        QCOMPARE(d.gen.operatorName, text(gen, "operator"));
        QCOMPARE(d.gen.comment, text(gen, "comments"));
        // The dump puts the two-character code first and its explanation after it, so the first
        // two characters are compared. Trace type and distance unit below are cut the same way.
        QCOMPARE(d.gen.currentDataFlag, text(gen, "build condition").left(2));
        // Skipping the two characters of "G." leaves "652 (standard SMF)", from which 652 is read.
        QCOMPARE(double(d.gen.fiberType), numberIn(text(gen, "fiber type").mid(2)));
        QCOMPARE(double(d.gen.nominalWavelength), numberIn(text(gen, "wavelength")));
        QCOMPARE(double(d.gen.userOffset), numberIn(text(gen, "user offset")));
        QCOMPARE(double(d.gen.userOffsetDistance), numberIn(text(gen, "user offset distance")));

        const QJsonObject sup = dump.value("SupParams").toObject();
        QCOMPARE(d.sup.supplierName, text(sup, "supplier"));
        QCOMPARE(d.sup.mainframeId, text(sup, "OTDR"));
        QCOMPARE(d.sup.mainframeSerial, text(sup, "OTDR S/N"));
        QCOMPARE(d.sup.moduleId, text(sup, "module"));
        QCOMPARE(d.sup.moduleSerial, text(sup, "module S/N"));
        QCOMPARE(d.sup.softwareRevision, text(sup, "software"));
        QCOMPARE(d.sup.other, text(sup, "other"));

        const QJsonObject fxd = dump.value("FxdParams").toObject();
        // A double holds any 32-bit integer exactly, so nothing is lost on the way. The dump must
        // give these fields as numbers, since a string would read as 0.
        const auto integer = [&](const char *key) { return qint64(fxd.value(key).toDouble()); };
        QCOMPARE(qint64(d.fxd.window[0]), integer("X1"));
        QCOMPARE(qint64(d.fxd.window[1]), integer("Y1"));
        QCOMPARE(qint64(d.fxd.window[2]), integer("X2"));
        QCOMPARE(qint64(d.fxd.window[3]), integer("Y2"));
        QCOMPARE(qint64(d.fxd.acquisitionOffset), integer("acquisition offset"));
        QCOMPARE(qint64(d.fxd.acquisitionOffsetDistance), integer("acquisition offset distance"));
        QCOMPARE(qint64(d.fxd.acquisitionRangeDistance), integer("acquisition range distance"));
        QCOMPARE(qint64(d.fxd.frontPanelOffset), integer("front panel offset"));
        QCOMPARE(qint64(d.fxd.noiseFloorLevel), integer("noise floor level"));
        QCOMPARE(qint64(d.fxd.noiseFloorScale), integer("noise floor scaling factor"));
        QCOMPARE(qint64(d.fxd.averages), integer("num averages"));
        QCOMPARE(qint64(d.fxd.pulsePoints), integer("num data points"));
        QCOMPARE(qint64(d.fxd.pulseWidthCount), integer("number of pulse width entries"));
        QCOMPARE(qint64(d.fxd.powerOffsetFirstPoint), integer("power offset first point"));
        // The text has a readable date before the bracket. Cutting at the first '(' makes the
        // number found the count of seconds and not the day of the month.
        QCOMPARE(double(d.fxd.dateTime), numberIn(text(fxd, "date/time").section('(', 1)));
        // The backscatter is stored in tenths of a dB without its sign: 802 stands for -80.2 dB.
        // The reflectance threshold below drops its sign too, but counts in 0.001 dB.
        COMPARE_NEAR(-d.fxd.backscatter / 10.0, text(fxd, "BC"));
        COMPARE_NEAR(d.fxd.endOfFiberThreshold / 1000.0, text(fxd, "EOT thr"));
        COMPARE_NEAR(d.fxd.lossThreshold / 1000.0, text(fxd, "loss thr"));
        COMPARE_NEAR(-d.fxd.reflectanceThreshold / 1000.0, text(fxd, "refl thr"));
        COMPARE_NEAR(d.fxd.averagingTime / 10.0, text(fxd, "averaging time"));
        // The group index is stored times 100000, so 146820 stands for 1.4682.
        COMPARE_NEAR(d.fxd.groupIndex / 100000.0, text(fxd, "index"));
        COMPARE_NEAR(d.fxd.pulseWidth, text(fxd, "pulse width"));
        COMPARE_NEAR(d.fxd.actualWavelength / 10.0, text(fxd, "wavelength"));
        COMPARE_NEAR(d.fxd.dataSpacing * 1e-8, text(fxd, "sample spacing")); // microseconds a point
        QCOMPARE(d.fxd.traceType, text(fxd, "trace type").left(2));
        QCOMPARE(d.fxd.distanceUnits, text(fxd, "unit").left(2));
        // The dump gives resolution and range with the full precision of a double, so these are
        // compared by their ratio. One point is the resolution in metres; all points together are
        // the range in km.
        QVERIFY(std::abs(trace.pointToDistance(1.0) / fxd.value("resolution").toDouble() - 1) < 1e-12);
        QVERIFY(std::abs(trace.pointToDistance(d.fxd.pulsePoints) / 1000 / fxd.value("range").toDouble() -
                         1) < 1e-12);

        const QJsonObject keys = dump.value("KeyEvents").toObject();
        QCOMPARE(d.events.size(), keys.value("num events").toInt());
        // Event times and markers are in the file's time units; timeToDistance() gives metres and
        // the dump writes km.
        const auto km = [&](qint32 time) { return trace.timeToDistance(time) / 1000.0; };
        for (int i = 0; i < d.events.size(); ++i) {
            const KeyEvent &e = d.events.at(i);
            // The dump numbers events from 1 and the list from 0, so events.at(0) belongs to
            // "event 1".
            const QJsonObject de = keys.value(QString("event %1").arg(i + 1)).toObject();
            // Code and technique stand together at the start of the dump's text and fill its first
            // eight characters.
            QCOMPARE(e.code + e.technique, text(de, "type").left(8));
            QCOMPARE(e.comment, text(de, "comments"));
            COMPARE_NEAR(km(e.time), text(de, "distance"));
            // The five markers are in the order of the file: the end of the section before, the
            // event's start and end, the start of the next section, and the peak.
            COMPARE_NEAR(km(e.markers[0]), text(de, "end of prev"));
            COMPARE_NEAR(km(e.markers[1]), text(de, "start of curr"));
            COMPARE_NEAR(km(e.markers[2]), text(de, "end of curr"));
            COMPARE_NEAR(km(e.markers[3]), text(de, "start of next"));
            COMPARE_NEAR(km(e.markers[4]), text(de, "peak"));
            COMPARE_NEAR(e.reflectance / 1000.0, text(de, "refl loss"));
            COMPARE_NEAR(e.loss / 1000.0, text(de, "splice loss"));
            COMPARE_NEAR(e.attenuation / 1000.0, text(de, "slope"));
        }
        const QJsonObject summary = keys.value("Summary").toObject();
        COMPARE_NEAR(d.trailer.endToEndLoss / 1000.0, text(summary, "total loss"));
        COMPARE_NEAR(d.trailer.opticalReturnLoss / 1000.0, text(summary, "ORL"));
        COMPARE_NEAR(km(d.trailer.endToEndMarkers[0]), text(summary, "loss start"));
        COMPARE_NEAR(km(d.trailer.endToEndMarkers[1]), text(summary, "loss end"));
        COMPARE_NEAR(km(d.trailer.returnLossMarkers[0]), text(summary, "ORL start"));
        COMPARE_NEAR(km(d.trailer.returnLossMarkers[1]), text(summary, "ORL finish"));

        const QJsonObject points = dump.value("DataPts").toObject();
        QCOMPARE(d.dataPts.pointCount, points.value("num data points").toInt());
        QCOMPARE(d.dataPts.scaleFactorPoints, points.value("num data points 2").toInt());
        QCOMPARE(int(d.dataPts.scaleFactorCount), points.value("num traces").toInt());
        // The scale factor is stored in thousandths: 1000 stands for a factor of 1.
        QCOMPARE(d.dataPts.scaleFactor / 1000.0, points.value("scaling factor").toDouble());
        QCOMPARE(trace.maxLevel(), points.value("max before offset").toDouble());
        QCOMPARE(trace.minLevel(), points.value("min before offset").toDouble());

        const QJsonObject sum = dump.value("Cksum").toObject();
        // Each checksum is compared with its own counterpart in the dump and not with the other,
        // so a file whose stored sum does not match its contents can still pass.
        QCOMPARE(int(r.storedChecksum), sum.value("checksum").toInt());
        QCOMPARE(int(r.computedChecksum), sum.value("checksum_ours").toInt());

        // Every block the reader does not model is kept as the file has it.
        const QJsonObject blocks = dump.value("blocks").toObject();
        const QStringList modelled{"GenParams", "SupParams", "FxdParams", "KeyEvents", "DataPts", "Cksum"};
        QStringList foreignNames;
        for (auto it = blocks.begin(); it != blocks.end(); ++it)
            if (!modelled.contains(it.key()))
                foreignNames.append(it.key());
        // The counts are compared first. The loop below walks the reader's blocks, so a block that
        // it had dropped would go unnoticed there.
        QCOMPARE(d.foreignBlocks.size(), foreignNames.size());
        for (const SorForeignBlock &block : d.foreignBlocks) {
            const QJsonObject b = blocks.value(QString::fromLatin1(block.name)).toObject();
            QVERIFY2(!b.isEmpty(), block.name.constData());
            // The dump's position and size cut the block out of the original bytes, which shows
            // that the reader kept it unchanged.
            QCOMPARE(block.bytes, bytes.mid(b.value("pos").toInt(), b.value("size").toInt()));
            // A version text of "2.00" becomes revision 200. Rounding is needed because the
            // product may land just below the whole number.
            QCOMPARE(block.revision, qint16(qRound(numberIn(b.value("version").toString()) * 100)));
        }

        // The samples: the export gives (highest - sample) / 1000 and the distance of each point.
        const QList<QByteArray> lines = FileBytes::readAll(tracePath).trimmed().split('\n');
        QCOMPARE(lines.size(), d.samples.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> columns = lines.at(i).trimmed().split('\t');
            // This turns the export's formula round: with a highest sample of 60000, an exported
            // 12.345 gives 60000 - 12345 = 47655. Rounding first removes the binary error of the
            // decimal text.
            const int sample = trace.maxSample() - qRound(1000 * columns.at(1).toDouble());
            // The sample must match exactly. The distance may be off by half a unit of the sixth
            // decimal of a km, with a little room for binary rounding.
            if (sample != d.samples.at(i) ||
                std::abs(columns.at(0).toDouble() - trace.pointToDistance(i) / 1000) > 5.01e-7)
                QFAIL(qPrintable(QString("point %1: %2, dump line %3")
                                     .arg(i)
                                     .arg(d.samples.at(i))
                                     .arg(QString(lines.at(i)))));
        }
    }

    void readWriteReadKeepsTheDocument_data() { readsLikeTheDump_data(); }

    void readWriteReadKeepsTheDocument()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(sorPath, name + ".sor");
        const SorReadResult first = SorReader::parse(FileBytes::readAll(sorPath));
        QVERIFY(first.ok());
        const QByteArray written = SorWriter::write(first.data);
        const SorReadResult second = SorReader::parse(written);
        QVERIFY(second.ok());
        // An empty text means that no field differs. The documents are compared, not the bytes of
        // the original file, because the writer may lay out the blocks in its own way.
        QCOMPARE(SorFixture::difference(first.data, second.data), QString());
        // Unlike a foreign file, one written here has to carry a checksum that matches its
        // contents.
        QCOMPARE(second.storedChecksum, second.computedChecksum);
        // Writing what was just read gives the same bytes, so repeated saving does not let the
        // file drift.
        QCOMPARE(SorWriter::write(second.data), written);
    }

    // The makers count event times from the start of the fibre, (user offset + front panel
    // offset) after data point 0: example1's start is its launch connector at point 2679,
    // example3's lies 20 points after point 0.
    void offsetFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("startPoint");
        // The two offsets add up to 24641 + 2147 = 26788 time units, at 10 units a point.
        QTest::newRow("example1") << QString("example1-noyes-ofl280") << 2678.8;
        // 500 time units at 25.0173 units a point are 19.99 points.
        QTest::newRow("example3") << QString("example3-anritsu-accessmastermt9085") << 500 / 25.0173;
    }

    void storedEventsLieOnTheirFeatures_data() { offsetFiles_data(); }

    void storedEventsLieOnTheirFeatures()
    {
        QFETCH(QString, name);
        QFETCH(double, startPoint);
        REQUIRE_CORPUS_FILE(sorPath, name + ".sor");
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(FileBytes::readAll(sorPath), sorPath));
        // The event times count from this start. Were it wrong, all the positions below would be
        // shifted together, so it is checked first.
        QVERIFY(std::abs(trace.fibreStart().point() - startPoint) < 1e-3);
        // The pulse length in points is the yardstick for offItsFeature(), both for the level
        // before the event and for the reach after it.
        const int pulse = *TraceMath::pulseLengthInPoints(trace.pulseWidth(), trace.dataSpacing());
        int checked = 0;
        for (const KeyEvent &event : trace.keyEvents()) {
            // The reflective events and the end; a splice in a dead zone has no feature to test.
            if (event.code.startsWith(QLatin1Char('0')) && !isEnd(event))
                continue;
            const QString fault = offItsFeature(trace, trace.eventTimeToPoint(event.time), pulse);
            QVERIFY2(fault.isEmpty(), qPrintable(event.code + ": " + fault));
            ++checked;
        }
        // The number of events really examined is fixed for each file, so the loop cannot pass by
        // skipping them all.
        QCOMPARE(checked, name.startsWith("example1") ? 2 : 3);
        QVERIFY(isEnd(trace.keyEvents().last()));
    }

    void storedTimesSurviveReadWriteRead_data() { offsetFiles_data(); }

    void storedTimesSurviveReadWriteRead()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(sorPath, name + ".sor");
        ScriptedDialogs dialogs;
        Sorfile first(nullptr, false);
        QVERIFY(first.loadSor(FileBytes::readAll(sorPath), sorPath));
        Sorfile second(nullptr, false);
        QVERIFY(second.loadSor(first.saveSor(), "again.sor"));
        QCOMPARE(second.eventCount(), first.eventCount());
        for (int i = 0; i < first.eventCount(); ++i) {
            // Times are stored integers, so they are compared exactly; an error of one unit per
            // save would add up over repeated saves.
            QCOMPARE(second.eventTime(i), first.eventTime(i));
            for (int m = 0; m < 5; ++m)
                QCOMPARE(second.eventMarker(m, i), first.eventMarker(m, i));
            // Through a position and back, as the editor stores an event it did not move.
            QCOMPARE(first.pointToEventTime(first.eventTimeToPoint(first.eventTime(i))), first.eventTime(i));
        }
        // The times count from a start that these offsets define. If an offset changed, equal
        // times would still name other places on the trace.
        QCOMPARE(second.userOffset(), first.userOffset());
        QCOMPARE(second.fxdParams().frontPanelOffset, first.fxdParams().frontPanelOffset);
        QCOMPARE(second.acquisitionOffset(), first.acquisitionOffset());
    }

    void csvStartsBeforeTheFibre()
    {
        REQUIRE_CORPUS_FILE(sorPath, "example1-noyes-ofl280.sor");
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(FileBytes::readAll(sorPath), sorPath));
        // Without the header, line i is point i, so a line can be picked by its point number.
        const QList<QByteArray> lines = trace.toCsv(false).split('\n');
        // Minus the distance of (user offset + front panel offset) = 26788 time units, 547.25 m.
        const double startKm = trace.timeToDistance(24641 + 2147) / 1000.0;
        // The first distance is negative, so adding the start must leave nearly nothing: at most
        // half a unit of the fifth decimal of a km.
        QVERIFY(std::abs(lines.first().split(';').first().toDouble() + startKm) <= 0.5e-5);
        // The start of the fibre reads 0 (point 2679 is 0.2 of a point, 0.04 m, after it).
        QCOMPARE(lines.at(2679).split(';').first(), QByteArray("4e-05"));
    }

    // Our own search on another maker's file: the launch on the start of the fibre, nothing on the
    // launch cable before it, and the end where the maker's software has it.
    void searchStoresWhereTheMakerLooks_data() { offsetFiles_data(); }

    void searchStoresWhereTheMakerLooks()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(sorPath, name + ".sor");
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(FileBytes::readAll(sorPath), sorPath));
        // The path is a static setting, shared by all objects of the class, and is set before the
        // bridge is made.
        Autoanalysis::setLibraryPath(TestPaths::besideTest("libAnalysis.so"));
        Autoanalysis bridge(&trace);
        KeyEventList found;
        // The results checked below start at values that their checks would reject, -1 for the
        // first event's time for instance, so a run that left them untouched would not pass.
        qint32 e2e = 0, first = -1, last = 0, zero = -1, last2 = 0;
        quint16 orl = 0;
        const int count = bridge.run(found, e2e, first, last, zero, last2, orl);
        // The path is reset before the first check, because a failed check leaves the function and
        // the setting would then carry over into later tests.
        Autoanalysis::setLibraryPath(QString());
        // A launch and an end are the least a search of a fibre must bring; first() and last()
        // below rely on the list not being empty.
        QVERIFY2(count >= 2, qPrintable(bridge.errorText()));
        // Time 0 is the start of the fibre and not data point 0, so the launch must lie there with
        // its peak marker as well.
        QCOMPARE(found.first().time, 0);
        QCOMPARE(found.first().markers[4], 0);
        QCOMPARE(first, 0);
        // A negative time would be an event on the launch cable, before the fibre begins.
        for (const KeyEvent &event : found)
            QVERIFY(event.time >= 0);
        const int pulse = *TraceMath::pulseLengthInPoints(trace.pulseWidth(), trace.dataSpacing());
        const double makersEnd = trace.eventTimeToPoint(trace.keyEvents().last().time);
        QVERIFY(isEnd(found.last()));
        // Both ends are converted to points and may lie up to one pulse apart.
        QVERIFY2(std::abs(trace.eventTimeToPoint(found.last().time) - makersEnd) <= pulse,
                 qPrintable(QString("our end at %1, the maker's at %2")
                                .arg(trace.eventTimeToPoint(found.last().time))
                                .arg(makersEnd)));
        QCOMPARE(last, found.last().time);
    }

    void valuesOfAFileWithEchoesAfterTheEnd()
    {
        // The maker stored its end of fibre at 3.739 km, then echoes in the noise up to 7.5 km,
        // its ORL in 0.001 dB, an averaging time of 1 s and "mt" as the distance unit.
        REQUIRE_CORPUS_FILE(path, "example2-exfo-maxtester730c.sor");
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(FileBytes::readAll(path), path));
        QCOMPARE(trace.eventCount(), 6);
        // The end is the third of six events, so the length cannot simply be taken from the last
        // one: events 3 to 5 are the echoes.
        QCOMPARE(trace.fiberEndEvent(), 2);
        QCOMPARE(trace.fiberLengthText(), QString("3.739 km"));
        QCOMPARE(trace.infoValue(33), QString(": 3.739 km"));
        QCOMPARE(trace.orlText(), QString("19.852 dB"));
        QCOMPARE(trace.attenuationText(), QString("0.322 dB/km")); // of the section before the end
        QCOMPARE(trace.averagingTimeText(), QString("1 s"));
        // Our sum of its events agrees with the maker's 1.912 dB (its markers are rounded).
        QVERIFY2(qAbs(trace.computeEndToEndLoss() - 1912) <= 15,
                 qPrintable(QString::number(trace.computeEndToEndLoss())));
        // The first seven lines are taken: the column titles stand in the sixth, and the data
        // begin in the seventh at distance 0.
        const QList<QByteArray> header = trace.toCsv(true).split('\n').mid(0, 7);
        QCOMPARE(header.at(5), QByteArray("km;dB"));
        QVERIFY(header.at(6).startsWith("0;-"));
    }

    void addingAndDeletingAnEventKeepsTheLossOfTheFibre()
    {
        // The fibre from the splice at 0.150 km (event 1) to the end at 3.739 km (event 2); the
        // maker's markers lay the sections out as ours do.
        REQUIRE_CORPUS_FILE(path, "example2-exfo-maxtester730c.sor");
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(FileBytes::readAll(path), path));
        // The loss is computed afresh before it is noted, so that before and after come from the
        // same calculation and not one of them from the maker.
        trace.updateEndToEndLoss();
        const qint32 loss = trace.endToEndLoss();
        const qint16 attenuation = qint16(trace.eventAttenuation(2));

        // An event half-way, placed as the window places one at a cursor, then deleted.
        const double x = std::round((trace.eventPosition(1) + trace.eventPosition(2)) / 2);
        double leftStart = 0, rightEnd = 0;
        // The return value 2 is the place of the new event in the list: after the splice at 1 and
        // before the end, which moves on to 3.
        QCOMPARE(trace.eventMarkerDefaults(x, x, x, leftStart, rightEnd), 2);
        // The event has no width, as its own positions are all x. The outer two, where the section
        // before starts and the section after ends, come from the defaults.
        EventEdit::add(trace, 2, {x, leftStart, x, x, rightEnd}).confirm();
        // Deleting event 2 brings the end back to index 2, so the attenuation read below belongs
        // to the same section as before.
        trace.deleteEvent(2);

        QCOMPARE(trace.eventCount(), 6);
        // Splitting the section and joining it again fits the lines anew, so 5 units, 0.005 dB,
        // are allowed instead of equality.
        QVERIFY2(qAbs(trace.endToEndLoss() - loss) <= 5,
                 qPrintable(QString("%1 -> %2").arg(loss).arg(trace.endToEndLoss())));
        QVERIFY2(qAbs(qint16(trace.eventAttenuation(2)) - attenuation) <= 5,
                 qPrintable(QString("%1 -> %2").arg(attenuation).arg(trace.eventAttenuation(2))));
    }

    void issueOneFileIsRejectedWithTheMessage()
    {
        REQUIRE_CORPUS_FILE(path, "rev1-demo_ab.sor");
        Sorfile trace(nullptr, false);
        const TraceLoadResult result = trace.loadSor(FileBytes::readAll(path), path);
        QVERIFY(!result);
        // The text is compared whole, including the path, so that the user learns which file was
        // refused and why.
        QCOMPARE(result.failure, QString("File is broken or its format is wrong\n%1: SR-4731 "
                                         "revision 1 files are not supported")
                                     .arg(path));
    }
};

QTEST_MAIN(TestSorCorpus)
#include "tst_sorcorpus.moc"
