#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <optional>

// The arithmetic of device type 1's measurement: the parameter register, how many passes make
// one set of points at the chosen range and resolution, where each pass's raw values go in the
// sums, which phase the next pass samples at, and the factor of the long-pulse join. Pure
// functions and values, any thread.
namespace DevConPasses
{

constexpr int MaxBlockPoints = 16384; ///< raw values of one block
constexpr int MaxSetPoints = 98304;   ///< points the sums hold
constexpr int FirstRangeCode = 1;
constexpr int LastRangeCode = 8;
constexpr int FirstMode = -5;
constexpr int LastMode = 2;

/// The four register bytes R0..R3 as the fields they are made of.
struct Register {
    int rangeCode = 0;           ///< R0 bits 4-7
    int pulseCode = 0;           ///< R1 bits 0-3
    int finePhase = 0;           ///< R1 bits 6-7
    int phase = 0;               ///< R2 bits 0-3
    bool shortFlag = false;      ///< R2 bit 6
    bool highResolution = false; ///< R2 bit 7
    int channel = 0;             ///< R3 bits 0-3 (bits 4-7 hold 2)

    quint8 r0() const { return quint8((rangeCode & 0x0F) << 4); }
    quint8 r1() const { return quint8((pulseCode & 0x0F) | ((finePhase & 0x03) << 6)); }
    quint8 r2() const
    {
        return quint8((phase & 0x0F) | (shortFlag ? 0x40 : 0) | (highResolution ? 0x80 : 0));
    }
    quint8 r3() const { return quint8(0x20 | (channel & 0x0F)); }
};

/// Range code of a range index: extended instruments 1 for indexes 0 to 2, else index - 1;
/// others index + 1.
int rangeCode(bool extended, int rangeIndex);

/// The parameter request 0x13 'I' 0 with the register: extended instruments the four bytes,
/// others one byte per field; zeros to size (50 for the first request, 16 between passes).
QByteArray registerRequest(const Register &reg, bool extended, int size);

/// The pass mode of a resolution index at a range code; may lie outside FirstMode..LastMode
/// (such a choice cannot be measured).
int passMode(bool extended, int resolutionIndex, int rangeCode);
/// The phase the first pass of a set samples at.
int firstPhase(int rangeCode);
/// Passes that make one set.
int passesInSet(int mode, int rangeCode);
/// Points of a set made of blocks of k raw values; 0 for a mode outside the table.
qint64 setPoints(int mode, int rangeCode, qint64 k);

/// Adds pass p (0-based) of k raw values into the sums as the mode spreads them. The caller
/// has checked setPoints against the sums' size.
void accumulatePass(quint64 *sums, const quint32 *raw, int k, int mode, int rangeCode, int p);

/// The phase (and fine phase) of the next pass, after pass p (0-based) of a set has been
/// added; nullopt when this range and mode send no register between passes. After the set's
/// last pass it is the phase that starts the next set.
struct Phase {
    int phase = 0;
    int finePhase = 0;
};
std::optional<Phase> phaseAfterPass(int rangeCode, int mode, int p);

/// The long-pulse factor F by range code (rows 1 to 8) and pulse code (the pulse index + 1:
/// columns hold pulse indexes 0 to 8, so codes 1 to 9 reach them). 0 outside the table.
int longPulseFactor(int rangeCode, int pulseCode);
/// The multiplier t of the long-pulse join: -mode for a negative mode, 1 for modes 0 and 1,
/// 0 for mode 2.
int joinMultiplier(int mode);

/// Quality of the connection from one set of levels (0 good, 1 poor), or -1 when the set is too
/// short for the stretch the check reads.
int connectionQuality(const QVector<quint16> &levels, int resolutionIndex, int rangeIndex);

} // namespace DevConPasses
