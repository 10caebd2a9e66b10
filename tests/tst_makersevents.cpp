#include <QtTest>

#include "document/EventValueText.h"
#include "document/Sorfile.h"
#include "document/TraceMath.h"
#include "support/FileBytes.h"
#include "support/TestPaths.h"

#include <QDir>

#include <memory>

// Editing and deleting the events of other makers' files, as the event editor does it: opening an
// event and pressing OK with nothing changed keeps every figure; deleting one never makes the
// end-to-end loss jump; no value is ever clamped into its field.
namespace
{

std::unique_ptr<Sorfile> load(const QString &path)
{
    auto trace = std::make_unique<Sorfile>(nullptr, false);
    if (!trace->loadSor(FileBytes::readAll(path), path))
        return nullptr;
    return trace;
}

/// The .sor files of the corpus that the program reads (the issue 1 file it rejects).
QStringList readableCorpusFiles()
{
    QStringList files;
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        return files;
    for (const QString &name : QDir(dir).entryList({"*.sor"}, QDir::Files, QDir::Name)) {
        const QString path = QDir(dir).filePath(name);
        if (load(path))
            files << path;
    }
    return files;
}

/// Opens event `index` for editing, lets the markers recompute it as the window's five-point
/// mode does (optionally with the sections' outer ends moved in), and presses OK.
void editAndConfirm(Sorfile &trace, int index, double sectionShift = 0)
{
    double x, l1, l2, r1, r2;
    trace.editEvent(index, x, l1, l2, r1, r2);
    l1 = qMin(l1 + sectionShift, l2);
    r2 = qMax(r2 - sectionShift, r1);
    double ls, li, rs, ri, loss = 0;
    if (!trace.twoLineLoss(ls, li, rs, ri, loss, x, l1, l2, r1, r2))
        loss = 0;
    trace.calcEventParameters(loss, x, l1, l2, r1, r2);
    trace.confirmEventEdit();
}

QString differenceOf(const KeyEvent &a, const KeyEvent &b)
{
    QStringList d;
    if (a.time != b.time)
        d << QString("time %1 -> %2").arg(a.time).arg(b.time);
    if (a.loss != b.loss)
        d << QString("loss %1 -> %2").arg(a.loss).arg(b.loss);
    if (a.attenuation != b.attenuation)
        d << QString("attenuation %1 -> %2").arg(qint16(a.attenuation)).arg(qint16(b.attenuation));
    if (a.reflectance != b.reflectance)
        d << QString("reflectance %1 -> %2").arg(a.reflectance).arg(b.reflectance);
    if (a.code != b.code)
        d << QString("code %1 -> %2").arg(a.code, b.code);
    for (int m = 0; m < 5; ++m)
        if (a.markers[m] != b.markers[m])
            d << QString("marker %1: %2 -> %3").arg(m + 1).arg(a.markers[m]).arg(b.markers[m]);
    return d.join(", ");
}

/// A value that looks clamped into its 16-bit field, or an empty text.
QString clampedValue(const Sorfile &trace)
{
    for (int i = 0; i < trace.eventCount(); ++i) {
        const qint16 attenuation = qint16(trace.eventAttenuation(i));
        if (qAbs(int(trace.eventLoss(i))) == 32767 || qAbs(int(attenuation)) == 32767)
            return QString("event %1: loss %2, attenuation %3")
                .arg(i)
                .arg(trace.eventLoss(i))
                .arg(attenuation);
    }
    return QString();
}

/// Loss of an event in dB that the end-to-end sum adds, 0 for the end of the fibre or a value not set.
double summedLoss(const Sorfile &trace, int index)
{
    const QString code = trace.eventCode(index);
    const bool end = code.size() > 1 && (code.at(1) == 'E' || code.at(1) == 'D');
    const qint16 loss = trace.eventLoss(index);
    return end || loss == TraceMath::NotSetLoss ? 0.0 : loss / 1000.0;
}

/// Attenuation x length in dB of the fibre before an event (from the event before it).
double sectionLossBefore(const Sorfile &trace, int index)
{
    if (index < 0 || index >= trace.eventCount() ||
        trace.eventAttenuation(index) == TraceMath::NotSetAttenuation)
        return 0.0;
    const qint32 from = index > 0 ? trace.eventTime(index - 1) : 0;
    const double km = trace.timeToDistance(trace.eventTime(index) - from) / 1000.0;
    return qint16(trace.eventAttenuation(index)) / 1000.0 * km;
}

} // namespace

class TestMakersEvents : public QObject
{
    Q_OBJECT

private:
    void eachCorpusEvent()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        const QStringList files = readableCorpusFiles();
        if (files.isEmpty())
            QSKIP("the corpus of other makers' files is not available");
        for (const QString &path : files) {
            const std::unique_ptr<Sorfile> trace = load(path);
            for (int i = 0; i < trace->eventCount(); ++i)
                QTest::addRow("%s event %d", qPrintable(QFileInfo(path).baseName()), i) << path << i;
        }
    }

private slots:
    void okWithNothingChangedKeepsEveryFigure_data() { eachCorpusEvent(); }
    void okWithNothingChangedKeepsEveryFigure()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        const KeyEventList before = trace->keyEvents();
        const qint32 endToEnd = trace->endToEndLoss();
        const QString length = trace->fiberLengthText();

        editAndConfirm(*trace, index);

        QCOMPARE(trace->eventCount(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const QString d = differenceOf(before.at(i), trace->keyEvents().at(i));
            QVERIFY2(d.isEmpty(), qPrintable(QString("event %1: %2").arg(i).arg(d)));
        }
        QCOMPARE(trace->endToEndLoss(), endToEnd);
        QCOMPARE(trace->fiberLengthText(), length);
        QVERIFY(!trace->isModified());
    }

    void movedSectionsKeepTheKindAndTheEnd_data() { eachCorpusEvent(); }
    void movedSectionsKeepTheKindAndTheEnd()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        const QStringList codes = [&] {
            QStringList c;
            for (int i = 0; i < trace->eventCount(); ++i)
                c << trace->eventCode(i);
            return c;
        }();
        const QString length = trace->fiberLengthText();

        editAndConfirm(*trace, index, 3);

        // The event stays where it was: its kind, every end of fibre and the fibre's length too.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(trace->eventCode(i), codes.at(i));
        QCOMPARE(trace->fiberLengthText(), length);
        if (codes.at(index).startsWith('1'))
            QVERIFY2(trace->eventReflectance(index) != 0, "a reflective event lost its reflectance");
        QVERIFY2(clampedValue(*trace).isEmpty(), qPrintable(clampedValue(*trace)));
    }

    void deletingAnEventNeverRaisesTheEndToEndLoss_data() { eachCorpusEvent(); }
    void deletingAnEventNeverRaisesTheEndToEndLoss()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        trace->updateEndToEndLoss();
        const double before = trace->endToEndLoss() / 1000.0;
        const bool outer = index == 0 || index >= trace->fiberEndEvent();
        // An outer event may take the fibre before (or after) it along.
        double mayGo = summedLoss(*trace, index) + 0.3;
        if (outer)
            mayGo +=
                qMax(0.0, sectionLossBefore(*trace, index)) + qMax(0.0, sectionLossBefore(*trace, index + 1));

        trace->deleteEvent(index);

        const double after = trace->endToEndLoss() / 1000.0;
        QVERIFY2(after <= before + 0.3 && after >= before - mayGo,
                 qPrintable(QString("%1 dB -> %2 dB").arg(before).arg(after)));
        QVERIFY2(clampedValue(*trace).isEmpty(), qPrintable(clampedValue(*trace)));
    }

    // The sum of attenuation x the fibre between events, plus the event losses, is what the
    // makers store. (The first file's own figures do not add up to its stored 0.576 dB: its end
    // section alone is 0.185 dB/km over 3.7 km.)
    void endToEndLossAsTheMakersSumIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("stored");
        QTest::newRow("example2") << "example2-exfo-maxtester730c.sor" << 1.912;
        QTest::newRow("example3") << "example3-anritsu-accessmastermt9085.sor" << 3.034;
    }

    void endToEndLossAsTheMakersSumIt()
    {
        QFETCH(QString, name);
        QFETCH(double, stored);
        REQUIRE_CORPUS_FILE(path, name);
        const std::unique_ptr<Sorfile> trace = load(path);
        QCOMPARE(trace->endToEndLoss() / 1000.0, stored);
        QVERIFY2(qAbs(trace->computeEndToEndLoss() / 1000.0 - stored) <= 0.05,
                 qPrintable(QString::number(trace->computeEndToEndLoss())));
    }
};

QTEST_MAIN(TestMakersEvents)
#include "tst_makersevents.moc"
