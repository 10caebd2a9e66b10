/*
 * Checks the event search behind DoAutoanalysis with synthetic traces whose events are known, with
 * noise and flat input that must give nothing, with recorded files whose maker's events must be
 * found again, and with unusable or random input. analyse() makes the call for the synthetic
 * cases, and describe() turns the records into text for the failure messages. Record 0 of a found
 * fibre is the launch, so matching against synthetic events starts at record 1.
 * checkEditorReproduces() ties the records to TraceMath by recomputing their loss, attenuation and
 * reflectance from the markers the search returned.
 */
#include <QtTest>

#include "AnalysisAbi.h"
#include "platform/TraceMath.h"
#include "support/SyntheticTrace.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using SyntheticTrace::Description;
using SyntheticTrace::Event;

namespace
{

// All in 0.001 dB: 50 is 0.05 dB and 5000 is 5 dB. The loss comes first so that Thresholds{100}
// sets it alone and leaves the other two at their defaults; keep that order.
struct Thresholds {
    uint16_t loss = 50, reflectance = 65535, endOfFibre = 5000;
};

std::vector<AnalysisEvent> analyse(const std::vector<uint16_t> &s, const Description &d, const Thresholds &t,
                                   int *count = nullptr)
{
    // The call is given no buffer size, so the buffer has to hold the maximum number of records.
    // Afterwards it shrinks to what was found.
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    const int16_t c = DoAutoanalysis(int32_t(s.size()), s.data(), t.loss, t.reflectance, t.endOfFibre,
                                     d.backscatterCoefficient, d.pulseWidthNs, 0, 0, d.dataSpacing,
                                     d.groupIndex, out.data());
    // A refusal and an empty result both end as an empty vector. A caller that must tell them
    // apart passes count, which receives the raw return value: negative for a refusal, 0 for
    // nothing found.
    if (count)
        *count = c;
    out.resize(std::max<int>(0, c));
    return out;
}

// Event times are in 0.1 ns and the spacing in 0.00001 ns per point, hence the factor 10000. At a
// spacing of 250000, which is 2.5 ns, a time of 1000 is 100 ns and gives point 40. The result is
// left unrounded for comparison with synthetic positions.
double pointOf(const AnalysisEvent &e, int32_t spacing)
{
    return e.time * 10000.0 / spacing;
}

QString describe(const std::vector<AnalysisEvent> &events, int32_t spacing)
{
    QStringList lines;
    for (const AnalysisEvent &e : events)
        lines << QString("  %1 at %2: loss %3 refl %4 att %5")
                     .arg(e.code)
                     .arg(pointOf(e, spacing), 0, 'f', 1)
                     .arg(e.loss)
                     .arg(e.reflectance)
                     .arg(e.attenuation);
    return lines.join('\n');
}

/// Half the smallest event loss, in 0.001 dB: the loss threshold of the synthetic checks.
uint16_t halfSmallestLoss(const Description &d)
{
    // Just a starting value, so the description must have at least one event; without one the
    // result would not fit the return type.
    double smallest = 1e9;
    for (const Event &e : d.events)
        smallest = std::min(smallest, std::abs(e.lossDb));
    // Times 1000 for the unit and halved: a smallest loss of 0.05 dB gives a threshold of 25.
    // Gains count by their size, because the loop takes the absolute value.
    return uint16_t(std::lround(smallest * 500.0));
}

// Sets the three values that fix the time scale. Everything else keeps the defaults of Description
// until the caller changes it.
Description baseDescription(int16_t pulseNs, int32_t spacing, int32_t points)
{
    Description d;
    d.pulseWidthNs = pulseNs;
    d.dataSpacing = spacing;
    d.points = points;
    return d;
}

/// What the event editor computes from a record's markers, with the program's own calculations.
void checkEditorReproduces(const AnalysisEvent &e, const std::vector<uint16_t> &s, int32_t spacing,
                           int32_t groupIndex, int16_t pulseNs, int16_t backscatter, bool launch)
{
    // Markers 0 and 1 bound the section left of the event, 2 and 3 the section to its right, and
    // marker 4 is the event itself.
    const TraceMath::Samples raw{s.data(), int32_t(s.size())};
    // Dereferences the result unchecked, so the markers and the spacing must be ones that
    // timeToPoint() accepts.
    auto pt = [&](int32_t t) { return *TraceMath::timeToPoint(t, spacing); };
    const double position = pt(e.markers[4]);
    QCOMPARE(e.markers[4], e.time);
    const auto loss = TraceMath::twoLineLoss(
        raw, position, {pt(e.markers[0]), pt(e.markers[1]), pt(e.markers[2]), pt(e.markers[3])}, spacing,
        groupIndex);
    // Where the two lines give no loss, the record must hold 0.
    QCOMPARE(e.loss, loss ? TraceMath::lossField(loss->loss) : int16_t(0));
    // A section too short to tell the fibre's attenuation has none; any other has the editor's.
    if (!launch && e.attenuation != TraceMath::NotSetAttenuation) {
        // Fits the same left section that the loss uses, between markers 0 and 1. The launch is
        // left out of this check by its flag.
        const auto left =
            TraceMath::leastSquaresLine(raw, pt(e.markers[0]), pt(e.markers[1]), spacing, groupIndex, true);
        QCOMPARE(e.attenuation,
                 left && left->attenuation ? TraceMath::attenuationField(*left->attenuation) : uint16_t(0));
    }
    // A first code character of '1' marks a reflective event. Its reflectance must match the
    // editor's, or be the not-set value where the editor gets none; for other events the field
    // must be 0.
    if (e.code[0] == '1')
        QCOMPARE(e.reflectance, TraceMath::eventReflectance(raw, raw, position, pulseNs, backscatter)
                                    .value_or(TraceMath::NotSetReflectance));
    else
        QCOMPARE(e.reflectance, 0);
}

/// A corpus file as the event search needs it: the samples from the file's data block, the
/// parameters and the maker's own key events from the independent parser's dump.
struct CorpusTrace {
    std::vector<uint16_t> samples;
    // In the units DoAutoanalysis takes: a spacing of 250000 is 0.0025 microseconds per point, and
    // a group index of 146800 is 1.468.
    int32_t spacing = 0, groupIndex = 0;
    // The pulse is in ns. The backscatter coefficient is in 0.1 dB without its minus sign, so -80
    // dB is held as 800.
    int16_t pulseNs = 0, backscatter = 0;
    Thresholds thresholds;
    int32_t acquisitionOffset = 0, userOffset = 0;
    struct MakerEvent {
        // Counted from data point 0, not from the maker's own zero; readCorpus() adds the
        // difference.
        double metres;
        double lossDb;
        QString code;
    };
    QList<MakerEvent> makerEvents;
    double totalLossDb = 0;
};

// Reads the number before the first space, so "0.05 dB" gives 0.05. A missing or non-text value
// gives 0, which the threshold fallbacks in readCorpus() rely on.
double leadingNumber(const QJsonValue &v)
{
    return v.toString().section(' ', 0, 0).toDouble();
}

// Needs two files side by side, the trace and its dump: for x.sor the dump is x-dump.json. Returns
// false if either does not open or the data block does not fit the file. Other missing entries do
// not fail here; they read as 0 or as empty text.
bool readCorpus(const QString &sorPath, CorpusTrace &c)
{
    QFile dumpFile(QString(sorPath).replace(".sor", "-dump.json"));
    QFile sor(sorPath);
    if (!dumpFile.open(QIODevice::ReadOnly) || !sor.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject dump = QJsonDocument::fromJson(dumpFile.readAll()).object();
    const QByteArray bytes = sor.readAll();
    const QJsonObject fxd = dump["FxdParams"].toObject();
    const int count = dump["DataPts"].toObject()["num data points"].toInt();
    const int pos =
        dump["blocks"].toObject()["DataPts"].toObject()["pos"].toInt() + 20; // after the block's header
    // A missing point count reads as 0 and is refused here. The sum is made in 64 bits, so a huge
    // count cannot overflow and slip past the size check.
    if (count <= 0 || pos < 0 || qint64(pos) + 2 * qint64(count) > bytes.size())
        return false;
    c.samples.resize(size_t(count));
    // Samples are stored low byte first: the bytes 0x10 0x27 give 0x2710, which is 10000. Without
    // the quint8 casts a byte from 0x80 up would be sign-extended and spoil the other half.
    for (int i = 0; i < count; ++i)
        c.samples[size_t(i)] = quint16(quint8(bytes[pos + 2 * i]) | quint8(bytes[pos + 2 * i + 1]) << 8);
    c.spacing = int32_t(std::lround(leadingNumber(fxd["sample spacing"]) * 1e8)); // usec per point
    c.groupIndex = int32_t(std::lround(fxd["index"].toString().toDouble() * 1e5));
    c.pulseNs = int16_t(leadingNumber(fxd["pulse width"]));
    c.backscatter = int16_t(std::lround(-leadingNumber(fxd["BC"]) * 10));
    // Thresholds as stored; 0.05 dB, 65 dB and 5 dB where a stored one is 0.
    auto milli = [](double v, uint16_t fallback) {
        // The sign is dropped, so a reflectance threshold written as -65 dB becomes 65000.
        return v == 0 ? fallback : uint16_t(std::lround(std::abs(v) * 1000));
    };
    c.thresholds.loss = milli(leadingNumber(fxd["loss thr"]), 50);
    c.thresholds.reflectance = milli(leadingNumber(fxd["refl thr"]), 65000);
    c.thresholds.endOfFibre = milli(leadingNumber(fxd["EOT thr"]), 5000);
    c.acquisitionOffset = fxd["acquisition offset"].toInt();
    c.userOffset = dump["GenParams"].toObject()["user offset"].toString().toInt();

    // The maker measures its distances from the start of the fibre, the user offset beyond the
    // front panel; data point 0 lies -acquisition offset before the panel.
    const double metresPerPoint = c.spacing * 299792458.0 / (double(c.groupIndex) * 1e9);
    // Both offsets are in the 0.1 ns units of event times. With a user offset of 500 and an
    // acquisition offset of -200 the difference is 700; at a spacing of 250000 that is 28 points,
    // or about 14.3 m for an index of 1.468. A negative difference counts as 0, so the origin does
    // not move before the first sample.
    const double origin =
        std::max(0, c.userOffset - c.acquisitionOffset) * 10000.0 / c.spacing * metresPerPoint;
    const QJsonObject keys = dump["KeyEvents"].toObject();
    // The dump numbers its events from 1, so the loop includes the count itself.
    for (int k = 1; k <= keys["num events"].toInt(); ++k) {
        const QJsonObject e = keys[QString("event %1").arg(k)].toObject();
        // Distances come in km and are turned into metres. Just the first six characters of the
        // type are the event code.
        c.makerEvents.append({e["distance"].toString().toDouble() * 1000 + origin,
                              e["splice loss"].toString().toDouble(), e["type"].toString().left(6)});
    }
    c.totalLossDb = keys["Summary"].toObject()["total loss"].toDouble();
    return true;
}

/// For each expected event, the found event (launch excluded) within `tolerance` points of it, each
/// found event used once; -1 where none is.
std::vector<int> matchEvents(const std::vector<AnalysisEvent> &found,
                             const std::vector<SyntheticTrace::Expected> &expected, int32_t spacing,
                             double tolerance)
{
    // Keeps two expected events from claiming the same record. Expected events are served in their
    // order, so an earlier one has first choice.
    std::vector<bool> used(found.size(), false);
    std::vector<int> match(expected.size(), -1);
    for (size_t j = 0; j < expected.size(); ++j) {
        // Starting at the tolerance makes the comparison below do two jobs: it rejects records too
        // far away and narrows to the nearest. A record exactly at the tolerance still counts.
        double best = tolerance;
        for (size_t k = 1; k < found.size(); ++k) {
            const double distance = std::abs(pointOf(found[k], spacing) - expected[j].point);
            if (!used[k] && distance <= best) {
                best = distance;
                match[j] = int(k);
            }
        }
        // Marked only after the inner loop has settled on the nearest record; marking inside it
        // would also use up the candidates that were passed over.
        if (match[j] >= 0)
            used[size_t(match[j])] = true;
    }
    return match;
}

/// A short-pulse link in correlated noise: small splices at random distances, as a well-averaged
/// trace of a building or access network shows them. The layout follows from the seed.
Description smallSplices(int16_t pulseNs, int32_t spacing, SyntheticTrace::NoiseFilter filter,
                         int32_t filterPoints, uint32_t seed)
{
    // The number of points stays 0 until the fibre's length has been drawn; it is set at the end.
    Description d = baseDescription(pulseNs, spacing, 0);
    d.noiseFilter = filter;
    d.noiseFilterPoints = filterPoints;
    d.dbNoise = 0.025; // about 0.15 dB from peak to peak
    d.noiseFloorDb = 40;
    d.attenuationDbPerKm = {0.35};
    d.seed = seed;
    std::mt19937 random(seed);
    // Maps a 32-bit draw to the range from lo up to but not including hi. The sequence of mt19937
    // is fixed by the standard while that of the standard distributions is not, so scaling by hand
    // keeps a seed's layout the same with other libraries.
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (random() / 4294967296.0); };
    double km = 0.3;
    // The first splice lies at 0.3 km and the last below 4 km. The loop leaves km between 4.0 and
    // 4.5, so the fibre ends between 4.3 and 4.8 km, at least 0.35 km behind the last splice.
    while (km < 4.0) {
        d.events.push_back({km, uniform(0.05, 0.12)});
        km += uniform(0.05, 0.5);
    }
    d.fibreEndKm = km + 0.3;
    // Odd seeds end in a reflection and even ones without, so a run over consecutive seeds covers
    // both kinds of fibre end.
    d.endReflectanceDb = seed % 2 ? -40 : 0;
    // Leaves half a kilometre behind the fibre end, so the search also sees a stretch of bare
    // receiver noise.
    d.points = int32_t((d.fibreEndKm + 0.5) * 1000 / SyntheticTrace::metresPerPoint(d));
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Description)
Q_DECLARE_METATYPE(std::vector<uint16_t>)
Q_DECLARE_METATYPE(SyntheticTrace::NoiseFilter)

static const uint32_t SeedsPerTrace = qEnvironmentVariableIntValue("SEEDS") > 0
                                          ? qEnvironmentVariableIntValue("SEEDS")
                                          : 3;

class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void findsKnownEvents_data()
    {
        QTest::addColumn<Description>("d");
        // Every trace with a few noise seeds: the search must not depend on a lucky draw.
        auto addRow = [](const char *name, Description d) {
            // The steps add up because d is changed in place: a row that starts at seed 7 runs
            // with 7, 1007 and 3007. Setting SEEDS to a positive number changes how many are run.
            for (uint32_t k = 0; k < SeedsPerTrace; ++k) {
                d.seed += 1000 * k;
                QTest::newRow(qPrintable(QString("%1, seed %2").arg(name).arg(d.seed))) << d;
            }
        };
        {
            Description d = baseDescription(10, 156250, 32000); // 0.32 m per point, pulse 3 points
            // Six events split the fibre into seven sections, with one attenuation for each.
            d.attenuationDbPerKm = {0.35, 0.33, 0.40, 0.35, 0.30, 0.35, 0.32};
            // A reflection must stay below the receiver's saturation (level 0 dB).
            d.events = {{1.5, 0.05}, {3.0, 0.3, -65}, {4.5, -0.1}, {6.0, 3.0}, {7.5, 0.5, -30}, {8.2, 0.2}};
            d.launchLevelDb = 18;
            d.fibreEndKm = 9.0;
            d.endReflectanceDb = -40;
            d.noiseFloorDb = 35;
            addRow("10 ns, 0.32 m", d);
        }
        {
            Description d = baseDescription(30, 100000, 64000); // 0.2 m per point, pulse 15 points
            d.attenuationDbPerKm = {0.19, 0.18, 0.20, 0.22, 0.19};
            // The negative loss is a gain, as a splice between unlike fibres shows it; the search
            // must report it with its sign. The smallest loss, 0.06 dB, sets the threshold to 30.
            d.events = {{0.8, 0.1}, {2.5, 0.25, -50}, {5.0, -0.08}, {8.0, 1.2}, {10.5, 0.06}};
            d.fibreEndKm = 12.0;
            d.noiseFloorDb = 30;
            d.seed = 7;
            addRow("30 ns, 0.2 m, end without reflection", d);
        }
        {
            Description d = baseDescription(100, 250000, 60000); // 0.51 m per point, pulse 20 points
            d.attenuationDbPerKm = {0.33, 0.35, 0.34, 0.36, 0.33, 0.35};
            d.events = {{2.0, 0.4, -45}, {6.0, 0.05}, {11.0, -0.15}, {16.0, 0.7, -60}, {21.0, 2.0}};
            d.fibreEndKm = 25.0;
            d.endReflectanceDb = -20;
            d.noiseFloorDb = 35;
            d.seed = 3;
            addRow("100 ns, 0.51 m", d);
        }
        {
            Description d = baseDescription(1000, 1000000, 40000); // 2 m per point, pulse 50 points
            d.attenuationDbPerKm = {0.19, 0.20, 0.21, 0.19, 0.20};
            d.events = {{10.0, 0.1}, {25.0, 0.3, -50}, {40.0, 0.08, -14}, {55.0, -0.12}};
            d.fibreEndKm = 70.0;
            d.endReflectanceDb = -30;
            d.noiseFloorDb = 33;
            d.launchLevelDb = 12;
            d.seed = 11;
            addRow("1 us, 2 m", d);
        }
        {
            // No fibre end is set here: the trace covers about 51 km and the backscatter runs on
            // to its last point, so findsKnownEvents() does not ask for an end event.
            Description d = baseDescription(300, 500000, 50000); // 1 m per point, pulse 30 points
            d.attenuationDbPerKm = {0.22, 0.25};
            d.events = {{7.0, 0.5, -35}, {15.0, 0.05}, {22.0, 1.5, -25}, {30.0, 0.1}};
            d.noiseFloorDb = 34;
            d.seed = 5;
            addRow("300 ns, 1 m, fibre past the trace", d);
        }
    }

    // Works in both directions: each expected event must claim a record of its own with the right
    // kind, loss and reflectance, and then no record may be left unclaimed.
    void findsKnownEvents()
    {
        QFETCH(Description, d);
        const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
        Thresholds t;
        t.loss = halfSmallestLoss(d);
        const std::vector<AnalysisEvent> found = analyse(trace.samples, d, t);
        const QString report = describe(found, d.dataSpacing);
        // A quarter of the pulse, but at least 2 points: a pulse of 50 points allows 12.5 and one
        // of 3 points allows 2.
        const double tolerance = std::max(2.0, trace.pulsePoints / 4.0);

        std::vector<bool> used(found.size(), false);
        QVERIFY2(!found.empty() && found[0].time == 0, qPrintable("no launch\n" + report));
        // The launch is not in the list of expected events, so it is claimed here; otherwise the
        // last loop would report it as a false event.
        used[0] = true;
        for (const SyntheticTrace::Expected &x : trace.events) {
            int match = -1;
            for (size_t k = 1; k < found.size(); ++k)
                if (!used[k] && std::abs(pointOf(found[k], d.dataSpacing) - x.point) <= tolerance)
                    match = int(k);
            QVERIFY2(match >= 0, qPrintable(QString("event at %1 not found\n").arg(x.point) + report));
            used[match] = true;
            const AnalysisEvent &e = found[match];
            // The second code character is 'E' for the fibre end and 'F' for an event within the
            // fibre.
            QCOMPARE(e.code[1], x.end ? 'E' : 'F');
            if (!x.end)
                QVERIFY2(
                    std::abs(e.loss / 1000.0 - x.lossDb) <= 0.05,
                    qPrintable(QString("loss at %1: %2 dB\n").arg(x.point).arg(e.loss / 1000.0) + report));
            QCOMPARE(e.code[0], x.reflectanceDb != 0 ? '1' : '0');
            if (x.reflectanceDb != 0)
                QVERIFY2(std::abs(e.reflectance / 1000.0 - x.reflectanceDb) <= 1.0,
                         qPrintable(
                             QString("reflectance at %1: %2 dB\n").arg(x.point).arg(e.reflectance / 1000.0) +
                             report));
        }
        // A record still unclaimed stands where the trace was made without an event.
        for (size_t k = 0; k < found.size(); ++k)
            QVERIFY2(
                used[k],
                qPrintable(QString("event on a clean section at %1\n").arg(pointOf(found[k], d.dataSpacing)) +
                           report));
        if (d.fibreEndKm >= 0)
            QCOMPARE(found.back().code[1], 'E');
    }
    void findsSmallSplicesInCorrelatedNoise_data()
    {
        using SyntheticTrace::NoiseFilter;
        // The column types must be exactly those that QFETCH names and the rows supply, which is
        // why the pulse values are cast to int16_t.
        QTest::addColumn<int16_t>("pulseNs");
        QTest::addColumn<int32_t>("spacing");
        QTest::addColumn<NoiseFilter>("filter");
        QTest::addColumn<int32_t>("filterPoints");
        QTest::newRow("10 ns, 0.32 m, box of 8") << int16_t(10) << 156250 << NoiseFilter::Box << 8;
        QTest::newRow("10 ns, 0.2 m, first order 5") << int16_t(10) << 100000 << NoiseFilter::FirstOrder << 5;
        QTest::newRow("30 ns, 0.2 m, box of 5") << int16_t(30) << 100000 << NoiseFilter::Box << 5;
        QTest::newRow("30 ns, 0.32 m, first order 4")
            << int16_t(30) << 156250 << NoiseFilter::FirstOrder << 4;
        QTest::newRow("30 ns, 0.2 m, box of 10") << int16_t(30) << 100000 << NoiseFilter::Box << 10;
    }

    // Judges the search over twelve traces together, since a single small splice may drown in the
    // noise. At least 90 percent of all splices must be found, while losses and false events are
    // judged trace by trace.
    void findsSmallSplicesInCorrelatedNoise()
    {
        QFETCH(int16_t, pulseNs);
        QFETCH(int32_t, spacing);
        QFETCH(SyntheticTrace::NoiseFilter, filter);
        QFETCH(int32_t, filterPoints);
        constexpr int Traces = 12;
        Thresholds t;
        // 0.05 dB, the lower bound of the losses smallSplices() draws, so no splice is made below
        // the threshold.
        t.loss = 50;
        int splices = 0, found = 0;
        QStringList failures;
        for (int k = 0; k < Traces; ++k) {
            const Description d = smallSplices(pulseNs, spacing, filter, filterPoints, uint32_t(100 + k));
            const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
            const std::vector<AnalysisEvent> events = analyse(trace.samples, d, t);
            const QString report = QString("seed %1\n").arg(d.seed) + describe(events, d.dataSpacing);
            // A small step in noise correlated over several points is placed to a few metres only;
            // the splices lie 50 m apart at least.
            const double tolerance = 10.0 / SyntheticTrace::metresPerPoint(d);
            // Ten metres on either side is less than half the smallest distance between splices,
            // so a record can be in reach of one splice at most.
            const std::vector<int> match = matchEvents(events, trace.events, d.dataSpacing, tolerance);
            for (size_t j = 0; j < trace.events.size(); ++j) {
                const SyntheticTrace::Expected &x = trace.events[j];
                // The fibre end is required in each trace and does not count towards the 90
                // percent.
                if (x.end) {
                    QVERIFY2(match[j] >= 0 && events[size_t(match[j])].code[1] == 'E',
                             qPrintable("fibre end not found, " + report));
                    continue;
                }
                ++splices;
                if (match[j] < 0)
                    continue;
                ++found;
                // A splice missed beside this one lies in its sections and adds to its loss.
                const bool neighboursFound = (j == 0 || match[j - 1] >= 0) && match[j + 1] >= 0;
                const double loss = events[size_t(match[j])].loss / 1000.0;
                // Losses are compared from 0.1 dB up; smaller splices need only be found. Misses
                // are collected rather than ending the test, so the message covers all the seeds.
                if (x.lossDb >= 0.1 && neighboursFound && std::abs(loss - x.lossDb) > 0.03)
                    failures
                        << QString("loss at %1: %2 dB, made %3 dB, ").arg(x.point).arg(loss).arg(x.lossDb) +
                               report;
            }
            const auto matched = std::count_if(match.begin(), match.end(), [](int m) { return m >= 0; });
            // With 12 records, one of them the launch, and 9 matched, 2 are false. One such event
            // per trace is tolerated, a second is a failure.
            const int falseEvents = int(events.size()) - 1 - int(matched); // the launch is no false event
            if (falseEvents > 1)
                failures << QString("%1 events on clean fibre, ").arg(falseEvents) + report;
        }
        QVERIFY2(found >= 0.9 * splices,
                 qPrintable(QString("found %1 of %2 splices").arg(found).arg(splices)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // Qt Test finds a data function by the name of its test, so this one hands on the same rows.
    void correlatedNoiseAloneShowsNoEvent_data() { findsSmallSplicesInCorrelatedNoise_data(); }

    void correlatedNoiseAloneShowsNoEvent()
    {
        QFETCH(int16_t, pulseNs);
        QFETCH(int32_t, spacing);
        QFETCH(SyntheticTrace::NoiseFilter, filter);
        QFETCH(int32_t, filterPoints);
        Thresholds t;
        t.loss = 50;
        for (uint32_t seed = 200; seed < 204; ++seed) {
            Description d = smallSplices(pulseNs, spacing, filter, filterPoints, seed);
            // The fibre keeps its length and end and loses just its splices, so the launch and the
            // end are the two records that remain.
            d.events.clear();
            const std::vector<AnalysisEvent> fibre = analyse(SyntheticTrace::generate(d).samples, d, t);
            QVERIFY2(fibre.size() == 2 && fibre.back().code[1] == 'E',
                     qPrintable(QString("fibre without splices, seed %1\n").arg(seed) +
                                describe(fibre, d.dataSpacing)));
            // The same kind of noise around a constant level, without any fibre: here not even a
            // launch may be reported.
            const std::vector<uint16_t> noise =
                SyntheticTrace::pureNoise(d.points, 30000, d.dbNoise, seed, filter, filterPoints);
            int count = -1;
            const std::vector<AnalysisEvent> none = analyse(noise, d, t, &count);
            QVERIFY2(count == 0,
                     qPrintable(QString("noise alone, seed %1\n").arg(seed) + describe(none, d.dataSpacing)));
        }
    }

    void eventsReproduceInTheEditor()
    {
        Description d = baseDescription(30, 100000, 40000);
        d.events = {{1.0, 0.2}, {2.5, 0.4, -45}, {4.0, -0.1}, {5.5, 0.8, -30}};
        d.fibreEndKm = 7.0;
        d.endReflectanceDb = -35;
        const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
        const std::vector<AnalysisEvent> found = analyse(trace.samples, d, Thresholds{});
        // The launch, the four events and the fibre end.
        QCOMPARE(int(found.size()), 6);
        for (size_t k = 0; k < found.size(); ++k) {
            checkEditorReproduces(found[k], trace.samples, d.dataSpacing, d.groupIndex, d.pulseWidthNs,
                                  d.backscatterCoefficient, k == 0);
            // A failed QCOMPARE returns only from the helper, not from this function. Without this
            // check the loop would go on, and the message would not say which event was wrong.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("event %1\n").arg(k) + describe(found, d.dataSpacing)));
            if (k > 0) { // neighbours share the stretch between them
                // The section right of one event is the section left of the next: it starts at the
                // same marker and ends at the later event's time.
                QCOMPARE(found[k].markers[0], found[k - 1].markers[2]);
                QCOMPARE(found[k].markers[1], found[k].time);
                QCOMPARE(found[k - 1].markers[3], found[k].time);
            }
        }
        QCOMPARE(QString(found[0].technique), QString("LS"));
        QCOMPARE(QString(found[0].comment), QString());
    }

    void noFibreGivesNoEvents_data()
    {
        QTest::addColumn<std::vector<uint16_t>>("samples");
        QTest::newRow("pure noise, 0.05 dB") << SyntheticTrace::pureNoise(30000, 30000, 0.05, 3);
        QTest::newRow("pure noise, 3 dB") << SyntheticTrace::pureNoise(30000, 40000, 3.0, 4);
        QTest::newRow("flat") << std::vector<uint16_t>(30000, 25000);
        QTest::newRow("flat at the top of the scale") << std::vector<uint16_t>(30000, 65535);
        // With neither fibre nor launch reflection, the generated trace holds what the receiver
        // alone delivers.
        Description noFibre = baseDescription(100, 250000, 30000);
        noFibre.fibreEndKm = 0;
        noFibre.launchReflectanceDb = 0;
        QTest::newRow("receiver noise only") << SyntheticTrace::generate(noFibre).samples;
        // Fifteen points against a pulse of 20: the input is valid but too short to hold an event,
        // so the answer must be 0 and not a refusal.
        Description shortTrace = baseDescription(100, 250000, 15); // pulse of 20 points
        QTest::newRow("shorter than the pulse") << SyntheticTrace::generate(shortTrace).samples;
    }

    void noFibreGivesNoEvents()
    {
        QFETCH(std::vector<uint16_t>, samples);
        // The same pulse and spacing as in the generated rows, so their samples are searched on
        // the scale they were made with.
        const Description d = baseDescription(100, 250000, int32_t(samples.size()));
        int count = -1;
        const auto found = analyse(samples, d, Thresholds{}, &count);
        // Asks for exactly 0. A refusal would be negative and would also leave the vector empty,
        // so testing the vector alone would not do.
        QVERIFY2(count == 0, qPrintable(describe(found, d.dataSpacing)));
    }

    void unusableInputIsRefused_data()
    {
        // Each row spoils one argument and keeps the others usable, so a refusal can be traced to
        // that argument.
        QTest::addColumn<int32_t>("n");
        QTest::addColumn<int16_t>("pulse");
        QTest::addColumn<int32_t>("spacing");
        QTest::addColumn<int32_t>("groupIndex");
        QTest::newRow("no points") << 0 << int16_t(100) << 250000 << 146800;
        QTest::newRow("negative count") << -5 << int16_t(100) << 250000 << 146800;
        QTest::newRow("pulse 0") << 1000 << int16_t(0) << 250000 << 146800;
        QTest::newRow("spacing 0") << 1000 << int16_t(100) << 0 << 146800;
        QTest::newRow("group index below 0") << 1000 << int16_t(100) << 250000 << -1;
    }

    void unusableInputIsRefused()
    {
        QFETCH(int32_t, n);
        QFETCH(int16_t, pulse);
        QFETCH(int32_t, spacing);
        QFETCH(int32_t, groupIndex);
        std::vector<uint16_t> s(1000, 20000);
        std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
        // A mark to show that a refused call leaves the caller's buffer as it was.
        out[0].time = 12345;
        QVERIFY(DoAutoanalysis(n, s.data(), 50, 65000, 5000, 800, pulse, 0, 0, spacing, groupIndex,
                               out.data()) < 0);
        QCOMPARE(out[0].time, 12345);
        // The remaining arguments are usable in these two calls, so the null pointer alone must
        // cause the refusal.
        QVERIFY(DoAutoanalysis(1000, nullptr, 50, 65000, 5000, 800, 100, 0, 0, 250000, 146800, out.data()) <
                0);
        QVERIFY(DoAutoanalysis(1000, s.data(), 50, 65000, 5000, 800, 100, 0, 0, 250000, 146800, nullptr) < 0);
    }

    void libraryExportsOnlyTheSearch()
    {
        // Expects the library in the directory of the test program, not on the system's search
        // path.
        QLibrary lib(QCoreApplication::applicationDirPath() + "/libAnalysis.so");
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        QVERIFY(lib.resolve("DoAutoanalysis"));
        // Mangled names contain the parameter types, so these two must follow when a signature
        // changes. A stale name resolves to nothing, and the check would then hold whatever the
        // library exports.
        QVERIFY(!lib.resolve("_ZN9TraceMath16leastSquaresLineENS_7SamplesEddiib"));
        QVERIFY(!lib.resolve("_ZN8analysis10findEventsEPKtiRKNS_12SearchParamsE"));
    }

    void findsTheMakersEventsInTheCorpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("noyes") << "example1-noyes-ofl280.sor";
        QTest::newRow("exfo") << "example2-exfo-maxtester730c.sor";
        QTest::newRow("anritsu") << "example3-anritsu-accessmastermt9085.sor";
    }

    void findsTheMakersEventsInTheCorpus()
    {
        QFETCH(QString, file);
        REQUIRE_CORPUS_FILE(path, file);
        CorpusTrace c;
        QVERIFY(readCorpus(path, c));
        // Calls the search directly because analyse() passes both offsets as 0, while a recorded
        // file brings its own.
        std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
        const int16_t count =
            DoAutoanalysis(int32_t(c.samples.size()), c.samples.data(), c.thresholds.loss,
                           c.thresholds.reflectance, c.thresholds.endOfFibre, c.backscatter, c.pulseNs,
                           c.acquisitionOffset, c.userOffset, c.spacing, c.groupIndex, out.data());
        QVERIFY(count > 0);
        out.resize(size_t(count));
        const QString report = describe(out, c.spacing);
        const double metresPerPoint = c.spacing * 299792458.0 / (double(c.groupIndex) * 1e9);
        // Half the pulse's length in the fibre: 100 ns at an index of 1.468 is 20.4 m, so the
        // tolerance is 10.2 m.
        const double halfPulseMetres = c.pulseNs * 1e-9 * 299792458.0 / (c.groupIndex / 1e5) / 2;

        std::vector<bool> matched(out.size(), false);
        for (const CorpusTrace::MakerEvent &m : c.makerEvents) {
            int best = -1;
            for (size_t k = 0; k < out.size(); ++k) {
                const double metres = pointOf(out[k], c.spacing) * metresPerPoint;
                if (std::abs(metres - m.metres) <= halfPulseMetres)
                    best = int(k);
            }
            QVERIFY2(best >= 0,
                     qPrintable(QString("maker's event at %1 m not found\n").arg(m.metres) + report));
            matched[size_t(best)] = true;
            // Small losses are not compared, nor is the loss at the fibre end.
            if (m.lossDb >= 0.1 && m.code[1] != 'E')
                QVERIFY2(
                    std::abs(out[size_t(best)].loss / 1000.0 - m.lossDb) <= 0.1,
                    qPrintable(QString("loss at %1 m, maker %2 dB\n").arg(m.metres).arg(m.lossDb) + report));
            if (m.code[1] == 'E') {
                // The maker's events beyond its own fibre end are ghosts in the noise: the search
                // reports nothing past the end.
                QCOMPARE(out[size_t(best)].code[1], 'E');
                break;
            }
        }
        // One record may remain without a counterpart, such as a launch that the maker does not
        // list.
        QVERIFY2(std::count(matched.begin(), matched.end(), false) <= 1, qPrintable(report));

        // Adds the sections and events up to a loss for the whole link. This also shows errors
        // that are small in each record but lean the same way.
        std::vector<TraceMath::EventLossTerms> terms;
        for (const AnalysisEvent &e : out)
            terms.push_back({e.markers[0], e.markers[4], int16_t(e.attenuation), e.loss, e.code[1] == 'E'});
        const auto total = TraceMath::sumEndToEndLoss(terms.data(), int(terms.size()), c.groupIndex);
        QVERIFY(total);
        // The total may differ from the file's own by 0.3 dB.
        QVERIFY2(
            std::abs(*total / 1000.0 - c.totalLossDb) <= 0.3,
            qPrintable(QString("end-to-end %1 dB, file %2 dB\n").arg(*total / 1000.0).arg(c.totalLossDb) +
                       report));

        for (size_t k = 0; k < out.size(); ++k)
            checkEditorReproduces(out[k], c.samples, c.spacing, c.groupIndex, c.pulseNs, c.backscatter,
                                  k == 0);
        // No fibre gains light along itself: a section that seems to (a few metres of the launch's
        // tail) is too short to tell and has no attenuation.
        for (const AnalysisEvent &e : out)
            QVERIFY2(e.attenuation == TraceMath::NotSetAttenuation || int16_t(e.attenuation) >= 0,
                     qPrintable(report));
    }

    void sectionsBetweenConnectorsHaveTheirAttenuation()
    {
        // 30 ns: a pulse of 3 m; 300 m of clean fibre between two connectors tells its attenuation
        // (the launch's few metres in the corpus above do not).
        Description d = baseDescription(30, 25000, 30000); // 0.05 m per point, pulse 60 points
        d.attenuationDbPerKm = {0.35};
        d.events = {{0.5, 0.6, -40}, {0.8, 0.5, -40}};
        d.noiseFloorDb = 40;
        const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
        // Sets the loss threshold to 0.1 dB, well below both connectors.
        const std::vector<AnalysisEvent> found = analyse(trace.samples, d, Thresholds{100});
        const QString report = describe(found, d.dataSpacing);
        // The launch and the two connectors; the description sets no fibre end, so none is
        // expected.
        QVERIFY2(found.size() == 3, qPrintable(report));
        // A record's attenuation belongs to the section on its left: record 1 covers the 500 m
        // from the launch, record 2 the 300 m between the connectors. Both must lie between 0.310
        // and 0.390 dB/km.
        for (size_t k = 1; k < found.size(); ++k)
            QVERIFY2(std::abs(int16_t(found[k].attenuation) - 350) <= 40, qPrintable(report));
    }

    // A range shorter than the fibre: the trace ends while the backscatter still goes on. No event
    // is its end, whatever it loses: not a connector loss above the end-of-fibre threshold, not the
    // last event before the range's end.
    void fibrePastTheRangeHasNoEnd_data()
    {
        QTest::addColumn<Description>("d");
        QTest::addColumn<uint16_t>("endThreshold");
        {
            Description d = baseDescription(100, 250000, 40000); // 10 km at 0.51 m, pulse 20 points
            d.attenuationDbPerKm = {0.35};
            // The connector's 3.5 dB exceeds the threshold of 3 dB, so the loss alone would
            // qualify it as a fibre end.
            d.events = {{5.0, 0.3}, {9.0, 3.5, -45}};
            d.noiseFloorDb = 38;
            QTest::newRow("lossy connector a kilometre before the range's end") << d << uint16_t(3000);
        }
        {
            Description d = baseDescription(10, 100000, 12500); // 2.5 km at 0.2 m, pulse 5 points
            d.attenuationDbPerKm = {0.35};
            // The loss stays far below the threshold. What is tested here is that being the last
            // event does not make it the end.
            d.events = {{1.2, 0.5, -40}};
            d.noiseFloorDb = 30;
            QTest::newRow("2.5 km at 10 ns") << d << uint16_t(3000);
        }
        {
            Description d = baseDescription(300, 500000, 20000); // 20 km at 1 m, pulse 30 points
            d.attenuationDbPerKm = {0.2};
            // About 0.9 km of trace follows the connector, whose 6 dB lie above the threshold of 5
            // dB.
            d.events = {{12.0, 0.2}, {19.5, 6.0, -35}};
            d.noiseFloorDb = 38;
            QTest::newRow("connector above the threshold 500 m before the range's end")
                << d << uint16_t(5000);
        }
    }

    void fibrePastTheRangeHasNoEnd()
    {
        QFETCH(Description, d);
        QFETCH(uint16_t, endThreshold);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            d.seed = seed;
            const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
            Thresholds t;
            t.loss = 100;
            t.endOfFibre = endThreshold;
            const std::vector<AnalysisEvent> found = analyse(trace.samples, d, t);
            const QString report = QString("seed %1\n").arg(seed) + describe(found, d.dataSpacing);
            // The events made plus the launch: the range's end must not add a record of its own.
            QVERIFY2(found.size() == d.events.size() + 1, qPrintable(report));
            for (const AnalysisEvent &e : found)
                QVERIFY2(e.code[1] == 'F', qPrintable(report));
        }
    }

    void searchesInTurnFindWhatEachFindsAlone()
    {
        // One thread keeps the search's buffers from trace to trace: a shorter trace after a
        // longer one, or another pulse, must not see anything of the one before.
        std::vector<Description> traces;
        // The longest trace goes first, so the shorter ones after it meet buffers that are larger
        // than they need.
        Description longOne = baseDescription(100, 25000, 120000);
        longOne.events = {{1.0, 0.08}, {2.0, 0.4, -45}, {4.0, 0.1}};
        longOne.fibreEndKm = 5.5;
        longOne.endReflectanceDb = -30;
        traces.push_back(longOne);
        traces.push_back(smallSplices(10, 156250, SyntheticTrace::NoiseFilter::Box, 6, 3));
        Description shortOne = baseDescription(30, 100000, 6000);
        shortOne.events = {{0.4, 0.3}};
        traces.push_back(shortOne);
        // The first trace again, now after the shorter ones, which tests the way back from small
        // to large.
        traces.push_back(longOne);
        auto records = [](const Description &d) {
            const SyntheticTrace::Trace t = SyntheticTrace::generate(d);
            return analyse(t.samples, d, Thresholds{uint16_t(halfSmallestLoss(d))});
        };
        for (size_t k = 0; k < traces.size(); ++k) {
            const std::vector<AnalysisEvent> inTurn = records(traces[k]);
            std::vector<AnalysisEvent> alone;
            // A new thread starts without anything kept from earlier searches. It is joined at
            // once, so the two results are never computed side by side.
            std::thread([&] { alone = records(traces[k]); }).join();
            QVERIFY(!alone.empty());
            // Must come before the loop, which indexes both vectors with the same e.
            QCOMPARE(inTurn.size(), alone.size());
            for (size_t e = 0; e < alone.size(); ++e) {
                const AnalysisEvent &a = inTurn[e], &b = alone[e];
                QVERIFY2(a.time == b.time && a.loss == b.loss && a.attenuation == b.attenuation &&
                             a.reflectance == b.reflectance && QString(a.code) == QString(b.code) &&
                             std::equal(a.markers, a.markers + 5, b.markers),
                         qPrintable(QString("trace %1, event %2\nin turn:\n%3\nalone:\n%4")
                                        .arg(k)
                                        .arg(e)
                                        .arg(describe(inTurn, traces[k].dataSpacing))
                                        .arg(describe(alone, traces[k].dataSpacing))));
            }
        }
    }

    void survivesArbitraryInput()
    {
        // Random samples and parameters, offsets at their extremes included: the search must stay
        // inside the trace and answer with ordered records or a refusal.
        std::mt19937 random(42);
        // The draws below take the index modulo 9, the number of entries here; change both
        // together.
        const int32_t extremes[] = {0, 1, -1, 1000, -1000, 1 << 30, -(1 << 30), INT32_MIN, INT32_MAX};
        for (int round = 0; round < 60; ++round) {
            // Every third round may draw very short traces, even an empty one; the other rounds
            // have at least 64 points.
            const int32_t n = int32_t(random() % 3000) + (round % 3 == 0 ? 0 : 64);
            std::vector<uint16_t> s(static_cast<size_t>(n));
            // Four shapes in turn: random values, a slow slope with a little noise, full scale
            // with a 0 at every 97th point, and a single step halfway.
            const int kind = round % 4;
            for (int32_t i = 0; i < n; ++i)
                s[size_t(i)] = kind == 0   ? uint16_t(random())
                               : kind == 1 ? uint16_t(20000 + 3 * i + random() % 50)
                               : kind == 2 ? uint16_t(i % 97 == 0 ? 0 : 65535)
                                           : uint16_t(i < n / 2 ? 15000 : 60000);
            const int16_t pulse = int16_t(1 + random() % 20000);
            const int32_t spacing = int32_t(1 + random() % 2000000);
            const int32_t acquisition = extremes[random() % 9], user = extremes[random() % 9];
            std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
            const int16_t count = DoAutoanalysis(n, s.data(), uint16_t(random()), uint16_t(random()),
                                                 uint16_t(random()), int16_t(random()), pulse, acquisition,
                                                 user, spacing, int32_t(1 + random() % 200000), out.data());
            // -1 is the only refusal accepted here, and more records than the buffer holds would
            // mean it had been overrun.
            QVERIFY(count >= -1 && count <= ANALYSIS_MAX_EVENTS);
            for (int k = 0; k < count; ++k) {
                // The codes must be complete and terminated even for senseless input, because
                // callers read them as C strings.
                QCOMPARE(int(strlen(out[size_t(k)].code)), 6);
                // Equal times are allowed; only a step backwards is an error.
                if (k > 0)
                    QVERIFY(out[size_t(k)].time >= out[size_t(k - 1)].time);
            }
        }
    }
};

// Provides the QCoreApplication that applicationDirPath() needs in libraryExportsOnlyTheSearch(),
// without requiring a display.
QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
