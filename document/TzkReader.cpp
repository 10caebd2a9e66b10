/*
 * Decodes the bytes of an older trace file into a TzkReadResult. parse picks the layout from the
 * header text, and the chosen parser fills the result's trace field by field, checking ranges as
 * it goes. The first failed check records an error and ends the parsing, so callers must test ok()
 * before they use the data. Segments and coefficients are checked before the samples are read,
 * because distances later divide by them.
 */
#include "document/TzkReader.h"

#include "document/TzkMath.h"
#include "document/myutils.h"

#include <QCoreApplication>

namespace
{

constexpr int headerLength = 19;
constexpr int versionCharacter = 18;
// The four-byte count at 31 comes first, so the records start at 31 + 4 = 35. V1.1 files have
// their parameter bytes at 31 instead.
constexpr qint64 segmentListStart = 35;
constexpr qint64 segmentCountOffset = 31;
constexpr qint64 version11ParameterOffset = 31;
constexpr qint64 smallestSegmentRecord = 13; ///< start, end, coefficient and the name's NUL

void reject(TzkReadResult &result, TzkReadError error, const QString &detail)
{
    result.error = error;
    result.detail = detail;
}

bool parametersInRange(const TzkTraceData &d)
{
    return d.pulseIndex <= TzkTraceData::lastPulseIndex && d.rangeIndex <= TzkTraceData::lastRangeIndex &&
           d.inputMode <= TzkTraceData::lastInputMode;
}

bool rvxInRange(quint16 rvx)
{
    return rvx >= TzkTraceData::minimumRvx && rvx <= TzkTraceData::maximumRvx;
}

/// n samples from pos, each the negative of the file's value (the V1.x sign rule).
TzkSamples negatedSamples(const QByteArray &bytes, qint64 pos, int n)
{
    TzkSamples samples(n);
    for (int i = 0; i < n; ++i)
        samples[i] = qint16(-int(myutils::readInt16(bytes, pos + 2 * qint64(i))));
    return samples;
}

/// 320 samples from two arrays of 320 values at pos: (A + B) / 2, truncated toward zero.
TzkSamples averagedSamples(const QByteArray &bytes, qint64 pos)
{
    const int n = TzkTraceData::oldestVariantSamples;
    TzkSamples samples(n);
    for (int i = 0; i < n; ++i) {
        const int a = myutils::readInt16(bytes, pos + 2 * qint64(i));
        const int b = myutils::readInt16(bytes, pos + 2 * qint64(n + i));
        // The sum is formed in int, so two large values cannot overflow. 3 and 4 give 3, -3 and -4
        // give -3. Unlike the V1.x samples, these keep the file's sign.
        samples[i] = qint16((a + b) / 2);
    }
    return samples;
}

/// The decimal number after "Number" and one separator, up to the line feed; 0 when none.
quint32 oldestSerialNumber(const QString &text)
{
    const QString word = QStringLiteral("Number");
    const int at = text.indexOf(word);
    if (at < 0)
        return 0;
    // The 1 skips the separator: for "Number 1234" and a line feed, begin is 7 and the line feed
    // is at 11, so four characters are converted.
    const int begin = at + word.size() + 1;
    const int lineFeed = text.indexOf(QLatin1Char('\n'), begin);
    return text.mid(begin, lineFeed < 0 ? -1 : lineFeed - begin).toUInt();
}

} // namespace

TzkReadResult TzkReader::parse(const QByteArray &bytes)
{
    TzkReadResult result;
    if (bytes.isEmpty()) {
        reject(result, TzkReadError::Empty, QString());
        return result;
    }
    const QString header = myutils::fromCp1251(bytes, 0, headerLength);
    // The test is case-sensitive and wants a space, so the "TZ-keeper" header that TzkWriter
    // writes does not match and goes to parseVersion1.
    if (header.contains(QLatin1String("TZ KEEPER"))) {
        result.oldestVariant = true;
        parseOldestVariant(bytes, result);
    } else {
        parseVersion1(bytes, header, result);
    }
    return result;
}

void TzkReader::parseVersion1(const QByteArray &bytes, const QString &header, TzkReadResult &result)
{
    TzkTraceData &d = result.data;
    d.serialNumber = myutils::readUInt32(bytes, 19);
    d.extraByte1 = myutils::readUInt8(bytes, 23);
    d.extraByte2 = myutils::readUInt8(bytes, 24);
    d.rvx = myutils::readUInt16(bytes, 25);
    if (!rvxInRange(d.rvx))
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("rvx %1").arg(d.rvx));
    d.shortening = myutils::readFloat(bytes, 27);

    // A header shorter than 19 characters has no digit to read; the null QChar matches no version,
    // so the V1.1 layout is used.
    const QChar version = header.size() == headerLength ? header.at(versionCharacter) : QChar();
    const bool hasSegmentList = version == QLatin1Char('2') || version == QLatin1Char('3');
    qint64 pos = version11ParameterOffset;
    if (hasSegmentList) {
        const qint32 count = myutils::readInt32(bytes, segmentCountOffset);
        pos = segmentListStart;
        // Every record takes at least 13 bytes: a count the file cannot hold is damage, not a
        // reason to allocate.
        if (count > 0 && count > (bytes.size() - segmentListStart) / smallestSegmentRecord)
            return reject(result, TzkReadError::Damaged, QStringLiteral("segment count %1").arg(count));
        for (qint32 i = 0; i < count; ++i) {
            ShorteningSegment segment;
            segment.start = myutils::readInt32(bytes, pos);
            segment.end = myutils::readInt32(bytes, pos + 4);
            segment.coefficient = myutils::readFloat(bytes, pos + 8);
            // The name has no stored length: it runs from byte 12 of the record to its NUL, and
            // the next record starts right after that NUL.
            const qint64 zero = myutils::findZero(bytes, pos + 12);
            if (zero < 0)
                return reject(result, TzkReadError::Damaged, QStringLiteral("segment %1 has no end").arg(i));
            segment.name = myutils::fromCp1251(bytes, pos + 12, zero - pos - 12);
            d.segments.append(segment);
            pos = zero + 1;
        }
    } else {
        // V1.1 has one coefficient for the whole trace, kept as a single segment whose end stays 0
        // until the sample count is known. The braces follow the declaration order of
        // ShorteningSegment: end first, then start.
        d.segments.append(ShorteningSegment{0, 0, d.shortening, QStringLiteral(" ")});
    }

    d.param0 = myutils::readUInt8(bytes, pos);
    d.pulseIndex = myutils::readUInt8(bytes, pos + 1);
    d.rangeIndex = myutils::readUInt8(bytes, pos + 2);
    d.averages = myutils::readUInt8(bytes, pos + 3);
    d.param4 = myutils::readUInt8(bytes, pos + 4);
    d.filter = myutils::readUInt8(bytes, pos + 5);
    d.inputMode = myutils::readUInt8(bytes, pos + 6);
    d.param7 = myutils::readUInt8(bytes, pos + 7);
    if (!parametersInRange(d))
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("parameter bytes"));

    qint64 countOffset = pos + 8;
    // V1.3 has a flag byte before the sample count, which moves the count and the samples by one.
    // The flag, not the header digit, sets isVersion13.
    if (version == QLatin1Char('3')) {
        d.isVersion13 = myutils::readUInt8(bytes, pos + 8) != 0;
        countOffset = pos + 9;
    }
    const int n = myutils::readUInt16(bytes, countOffset);
    // The upper bound also limits the allocations below to 16500 samples per trace.
    if (n < TzkTraceData::minimumSamples || n > TzkTraceData::maximumSamples)
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("sample count %1").arg(n));
    // Must come before the soundness check, which accepts only n or n - 1 as the last end.
    if (!hasSegmentList)
        d.segments.first().end = n;

    // Distances divide by the coefficients and walk the segments: they must be usable.
    if (!TzkMath::segmentsAreSound(d.segments, n))
        return reject(result, TzkReadError::Damaged, QStringLiteral("segment list"));
    // An empty list passes the check above, so the file's own coefficient has to be usable.
    if (d.segments.isEmpty() && !TzkMath::usableCoefficient(d.shortening))
        return reject(result, TzkReadError::Damaged, QStringLiteral("shortening"));

    // In a V1.1 file the count is at 39 and the samples at 41; with 100 samples a second trace
    // starts at 41 + 200 = 241.
    const qint64 samplesAt = countOffset + 2;
    d.samples = negatedSamples(bytes, samplesAt, n);
    if (d.hasSecondTrace())
        d.samplesB = negatedSamples(bytes, samplesAt + 2 * qint64(n), n);
}

void TzkReader::parseOldestVariant(const QByteArray &bytes, TzkReadResult &result)
{
    // The offsets below count from the first '>', so the text before it may have any length.
    const int g = bytes.indexOf('>');
    if (g < 0)
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("no '>'"));
    TzkTraceData &d = result.data;
    d.serialNumber = oldestSerialNumber(myutils::fromCp1251(bytes, 0, g));
    d.rvx = myutils::readUInt16(bytes, g + 1);
    if (!rvxInRange(d.rvx))
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("rvx %1").arg(d.rvx));
    d.shortening = myutils::readFloat(bytes, g + 17);
    const int n = TzkTraceData::oldestVariantSamples;
    // The only segment runs from 0 to n - 1 = 319. It is built here, not read, so only its
    // coefficient needs the check below.
    d.segments.append(ShorteningSegment{n - 1, 0, d.shortening, QStringLiteral(" ")});

    d.param0 = myutils::readUInt8(bytes, g + 29);
    d.pulseIndex = myutils::readUInt8(bytes, g + 30);
    d.rangeIndex = myutils::readUInt8(bytes, g + 31);
    d.averages = myutils::readUInt8(bytes, g + 32);
    d.param4 = myutils::readUInt8(bytes, g + 33);
    d.filter = myutils::readUInt8(bytes, g + 35);
    d.inputMode = myutils::readUInt8(bytes, g + 36);
    d.param7 = myutils::readUInt8(bytes, g + 37);
    if (!parametersInRange(d))
        return reject(result, TzkReadError::OutOfRange, QStringLiteral("parameter bytes"));
    if (!TzkMath::usableCoefficient(d.shortening))
        return reject(result, TzkReadError::Damaged, QStringLiteral("shortening"));

    const qint64 samplesAt = qint64(g) + 38;
    // Each trace takes two arrays of 320 two-byte values, 1280 bytes or 4 x n, and the second
    // trace follows directly.
    d.samples = averagedSamples(bytes, samplesAt);
    if (d.hasSecondTrace())
        d.samplesB = averagedSamples(bytes, samplesAt + 4 * qint64(n));
    // Selects the V1.3 range texts and makes TzkWriter write the trace with the version digit 3.
    d.isVersion13 = true;
}

QString TzkReader::errorText(TzkReadError error)
{
    switch (error) {
    case TzkReadError::None:
        return QStringLiteral("no error");
    case TzkReadError::Empty:
        return QStringLiteral("the file is empty");
    case TzkReadError::OutOfRange:
        return QStringLiteral("a value outside the format's ranges");
    case TzkReadError::Damaged:
        return QStringLiteral("an unusable segment list");
    }
    return QString();
}

QString TzkReader::reasonText(const TzkReadResult &result)
{
    // TzkReader is not a QObject and has no tr of its own, so the lambda names the translation
    // context itself.
    const auto tr = [](const char *text) { return QCoreApplication::translate("TzkReader", text); };
    switch (result.error) {
    case TzkReadError::None:
        return QString();
    case TzkReadError::Empty:
        return tr("the file is empty");
    case TzkReadError::OutOfRange:
        return tr("a field holds a value outside the format's ranges (%1)").arg(result.detail);
    case TzkReadError::Damaged:
        return tr("the shortening segments cannot be used (%1)").arg(result.detail);
    }
    return QString();
}
