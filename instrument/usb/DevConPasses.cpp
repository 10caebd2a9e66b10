/*
 * Turns a range and resolution choice into a pass mode, and the mode into the number of passes in
 * a set, the slots their raw values fill and the phase of the next pass. The range code comes
 * first, because the mode and later lookups depend on it. Nothing is kept between calls: the
 * caller carries mode, range code and pass number, and must give accumulatePass and phaseAfterPass
 * the same pass number, or values land in another phase's slots.
 */
#include "instrument/usb/DevConPasses.h"

#include "document/TraceUnits.h"

namespace DevConPasses
{

namespace
{
constexpr quint8 Lead = 0x13;
constexpr int FineOrder[4] = {0, 2, 1, 3};

// F by range code 1..8 (rows) and pulse index 0..8 (columns).
constexpr int Factors[8][9] = {
    {40, 40, 40, 40, 50, 0, 0, 0, 0},          {40, 40, 40, 40, 50, 0, 0, 0, 0},
    {0, 50, 50, 55, 55, 100, 0, 0, 0},         {0, 50, 50, 55, 55, 100, 0, 0, 0},
    {0, 50, 50, 55, 55, 100, 180, 0, 0},       {0, 150, 150, 170, 170, 200, 250, 0, 0},
    {0, 150, 150, 150, 150, 150, 180, 320, 0}, {0, 70, 70, 70, 70, 70, 90, 160, 280},
};

// Pass-quality weights by resolution index.
constexpr int QualityWidths[8] = {40, 40, 50, 60, 70, 80, 100, 160};
constexpr int QualityStep = 750; ///< 0.001 dB: a change of the level this large marks a poor connection
} // namespace

int rangeCode(bool extended, int rangeIndex)
{
    if (extended)
        return rangeIndex <= 2 ? 1 : rangeIndex - 1;
    return rangeIndex + 1;
}

QByteArray registerRequest(const Register &reg, bool extended, int size)
{
    // At least 12 bytes are allocated so that the fixed writes up to index 11 stay in bounds
    // whatever the size; the final resize cuts a shorter request.
    QByteArray b(qMax(size, 12), '\0');
    b[0] = char(Lead);
    b[1] = 'I';
    if (extended) {
        b[3] = char(reg.r0());
        b[4] = char(reg.r1());
        b[5] = char(reg.r2());
        b[6] = char(reg.r3());
    } else {
        // This form has no byte for finePhase or highResolution, so those two fields are not sent.
        b[3] = 0; // R0 bits 0-3
        b[4] = char(reg.rangeCode);
        b[5] = char(reg.pulseCode);
        b[6] = 0; // R1 bits 4-5
        b[7] = char(reg.phase);
        b[8] = 0; // R2 bits 4-5
        b[9] = char(reg.shortFlag ? 1 : 0);
        b[10] = char(reg.channel);
        b[11] = 2; // R3 bits 4-7
    }
    b.resize(size);
    return b;
}

int passMode(bool extended, int resolutionIndex, int rangeCode)
{
    const int base = extended ? 5 : 3;
    const int extra = rangeCode == 7 ? 1 : rangeCode == 8 ? 2 : 0;
    // Example: not extended, resolution index 3, range code 8 gives 3 - 3 - 2 = -2, a set of four
    // passes.
    return resolutionIndex - base - extra;
}

int firstPhase(int rangeCode)
{
    // Must equal the first phase of the matching list in phaseAfterPass, so that the first set and
    // later ones start alike.
    return rangeCode == 7 ? 6 : rangeCode == 8 ? 8 : 0;
}

int passesInSet(int mode, int rangeCode)
{
    switch (mode) {
    case -1:
        return 2;
    case -2:
        return rangeCode >= 7 ? 4 : 3;
    case -3:
        return 6;
    case -4:
        return 12;
    case -5:
        return 24;
    default:
        return 1;
    }
}

qint64 setPoints(int mode, int rangeCode, qint64 k)
{
    if (mode < FirstMode || mode > LastMode)
        return 0;
    switch (mode) {
    case 0:
        return k;
    case 1:
        return k / 2;
    case 2:
        return k / 4;
    default:
        // Six passes of 16384 values give 98304, exactly MaxSetPoints; modes -4 and -5 need
        // smaller blocks to fit.
        return k * passesInSet(mode, rangeCode);
    }
}

void accumulatePass(quint64 *sums, const quint32 *raw, int k, int mode, int rangeCode, int p)
{
    switch (mode) {
    case 0:
        for (int j = 0; j < k; ++j)
            sums[j] += raw[j];
        break;
    case 1:
        // The first value is widened before adding so the pair cannot wrap at 32 bits. An odd last
        // value is dropped.
        for (int j = 0; j < k / 2; ++j)
            sums[j] += quint64(raw[2 * j]) + raw[2 * j + 1];
        break;
    case 2:
        for (int j = 0; j < k / 4; ++j)
            sums[j] += quint64(raw[4 * j]) + raw[4 * j + 1] + raw[4 * j + 2] + raw[4 * j + 3];
        break;
    default: {
        const int step = passesInSet(mode, rangeCode);
        // Interleaves the passes: with three per set, value 2 of pass 1 goes to sums[1 + 3 * 2] =
        // sums[7]. p must stay below step, or the last writes run past the set.
        for (int j = 0; j < k; ++j)
            sums[p + step * j] += raw[j];
        break;
    }
    }
}

std::optional<Phase> phaseAfterPass(int rangeCode, int mode, int p)
{
    const int next = p + 1; // the pass about to be measured; the set's length starts the next set
    // Each list holds one entry more than the set has passes, the last being the restart phase:
    // {0, 3, 0} gives 3 after pass 0 and 0 after pass 1.
    auto fromList = [&](std::initializer_list<int> phases) -> std::optional<Phase> {
        const int index = next < int(phases.size()) ? next : 0;
        return Phase{*(phases.begin() + index), 0};
    };
    if (rangeCode >= 1 && rangeCode <= 6) {
        switch (mode) {
        case -1:
            return fromList({0, 3, 0});
        case -2:
            return fromList({0, 2, 4, 0});
        case -3:
            return fromList({0, 1, 2, 3, 4, 5, 0});
        case -4:
            if (next >= 12)
                return Phase{0, 0};
            return Phase{next / 2, next % 2};
        case -5:
            if (next >= 24)
                return Phase{0, 0};
            // After pass 4, next is 5: phase 1 with fine phase FineOrder[1] = 2.
            return Phase{next / 4, FineOrder[next % 4]};
        default:
            return std::nullopt;
        }
    }
    if (rangeCode == 7 && mode == -1)
        return fromList({6, 0, 6});
    if (rangeCode == 8 && mode == -1)
        return fromList({8, 6, 8});
    if (rangeCode == 8 && mode == -2)
        return fromList({8, 7, 6, 0, 8});
    return std::nullopt;
}

int longPulseFactor(int rangeCode, int pulseCode)
{
    if (rangeCode < FirstRangeCode || rangeCode > LastRangeCode || pulseCode < 1 || pulseCode > 9)
        return 0;
    return Factors[rangeCode - 1][pulseCode - 1];
}

int joinMultiplier(int mode)
{
    if (mode < 0)
        return -mode;
    return mode == 2 ? 0 : 1;
}

int connectionQuality(const QVector<quint16> &levels, int resolutionIndex, int rangeIndex)
{
    if (resolutionIndex < 0 || resolutionIndex >= 8)
        return -1;
    const qint64 s = TraceUnits::dataSpacingByRange(rangeIndex);
    if (s <= 0)
        return -1;
    const qint64 x = qint64(QualityWidths[resolutionIndex]) * 1000000 / (2 * s);
    const qint64 i0 = 34000000 / s;
    const qint64 end = i0 + x + x / 5; // the last index read is end - 1, and its neighbour end
    // With s = 10000 and a width of 50, i0 is 3400, x is 2500 and end is 6400, so 6401 levels are
    // needed. The second test matters when x is 0 and end equals i0.
    if (end >= levels.size() || i0 + 1 >= levels.size())
        return -1;
    auto pairMean = [&](qint64 i) { return (int(levels[int(i)]) + int(levels[int(i + 1)])) / 2; };
    const int reference = pairMean(i0);
    int count = 0;
    // One pair mean differing by more than QualityStep is enough for a poor result; a difference
    // of exactly 750 still passes.
    for (qint64 i = i0 + x; i < end; ++i)
        count += qAbs(reference - pairMean(i)) > QualityStep ? 1 : 0;
    return count != 0 ? 1 : 0;
}

} // namespace DevConPasses
