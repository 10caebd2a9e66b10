/*
 * Runs a measurement on device type 1 as a series of rounds: check the fibre, set up, start,
 * receive, stop. Received bytes pass through takeType1Bytes, which cuts them into blocks;
 * processDrawData adds each complete block to the sums as one pass, and finishSet turns the sums
 * of a full set into levels for the range check, the quality test or the report. The next block is
 * requested only after the current one is dealt with. The state shared by these steps lives in
 * m_type1, and setUpType1 must fill it before data arrives.
 */
#include "instrument/usb/DevCon.h"

#include "document/TraceUnits.h"
#include "instrument/link/SerialLink.h"
#include "instrument/usb/DevConProcessing.h"
#include "instrument/usb/UsbLog.h"

#include <QtEndian>

// Device type 1: requests 0x13 and a letter; raw 32-bit values in passes that the sums put
// together into sets of points.

using namespace DevConPasses;

namespace
{
constexpr quint8 Lead = 0x13;
constexpr int ReplyLength = 10;
constexpr int FirstRegisterSize = 50;
constexpr int RegisterResendSize = 16;
constexpr int NextBlockSize = 16;
constexpr int LongPulseCode = 6;

QByteArray request1(char letter, quint8 byte3 = 0, int size = 10)
{
    return UsbProtocol::request({Lead, quint8(letter), 0, byte3}, size);
}

QByteArray prefix1(char letter)
{
    return QByteArray(1, char(Lead)) + letter + '\0';
}
} // namespace

// Each turn of the loop is one run of the instrument. A quality test, an averaged measurement and
// its second wavelength are separate turns, and each sends a freshly built register.
DevCon::Ending DevCon::measureUsbCdc()
{
    for (;;) {
        if (const auto ended = checkActiveFibre1())
            return *ended;
        if (const auto ended = setUpType1())
            return *ended;
        if (m_userStop.load())
            return Ending::Stopped; // the instrument has not started: nothing to stop
        // What is still unread belongs to the exchanges before the start, never to its data.
        m_setup.port->purge();
        m_input.clear();
        m_skip = 0;
        if (!write(request1('C', m_type1.passRegister.pulseCode >= LongPulseCode ? 'S' : 0)))
            return m_setup.port->isPresent()
                       ? fail(tr("The measurement could not be sent to the instrument."))
                       : Ending::Disconnected;
        Next next = Next::End;
        const Ending ending = receiveUsbCdc(next);
        // Stopped alone does not end the measurement: with Next::Again the flags changed by
        // afterStopType1 make the next turn a different one.
        if (ending != Ending::Stopped || next == Next::End)
            return ending;
    }
}

// Runs until it has passed once, since m_checkActive is then cleared and later turns skip it. A
// failed write is not tested here; it shows as the outcome of the wait.
std::optional<DevCon::Ending> DevCon::checkActiveFibre1()
{
    if (!m_checkActive)
        return std::nullopt;
    QByteArray reply;
    write(request1('Y'));
    if (const auto end = endingOfWait(awaitReply(prefix1('Y'), 4, m_timings.replyMs, reply, ReplyLength),
                                      tr("The instrument did not answer the active fibre check.")))
        return *end;
    if (quint8(reply[3]) == 0x10)
        return Ending::FibreActive;
    qCDebug(lcUsb) << "Test passed";
    m_checkActive = false;
    return std::nullopt;
}

// Builds the register from the current flags, so it must be called again after m_checkQuality or
// m_secondPassDone changes. The quality test has a fixed pulse code of 4 and no short flag,
// whatever pulse is selected.
DevConPasses::Register DevCon::makeRegister() const
{
    const bool qualityTest = m_checkQuality && !m_automatic;
    Register r;
    r.rangeCode = m_type1.rangeCode;
    r.pulseCode = qualityTest ? 4 : m_mp.pulseIndex + 1;
    // With wave code 1 the range decides, otherwise the pulse: pulse index 4 gives code 5 and sets
    // the flag, index 5 gives code 6 and clears it.
    r.shortFlag = !qualityTest && (m_setup.waveCode == 1 ? r.rangeCode < 6 : r.pulseCode < 6);
    r.highResolution = m_setup.identity.highResolution && m_setup.highResolution;
    if (!m_setup.secondTrace)
        r.channel = m_mp.wavelengthIndex;
    else if (!m_automatic && !qualityTest && m_mp.averagingIndex == 0)
        r.channel = 15; // a live two-wavelength measurement: both at once
    else
        r.channel = m_secondPassDone ? 1 : 0;
    return r;
}

// Checks the settings, clears the sums and sends the first register before it asks for the block
// size. An empty result means the start may follow; otherwise the ending is returned to the
// caller.
std::optional<DevCon::Ending> DevCon::setUpType1()
{
    m_type1.rangeCode = rangeCode(m_extended, m_mp.rangeIndex);
    m_type1.mode = passMode(m_extended, m_mp.resolutionIndex, m_type1.rangeCode);
    if (m_type1.rangeCode < FirstRangeCode || m_type1.rangeCode > LastRangeCode || m_type1.mode < FirstMode ||
        m_type1.mode > LastMode)
        return fail(tr("The instrument cannot measure with these settings (range %1, resolution %2).")
                        .arg(m_mp.rangeIndex)
                        .arg(m_mp.resolutionIndex));
    m_type1.sums.fill(0, MaxSetPoints);
    m_type1.levelsA.fill(0, MaxSetPoints);
    m_type1.levelsB.fill(0, MaxSetPoints);
    m_type1.passRegister = makeRegister();
    m_type1.passRegister.phase = firstPhase(m_type1.rangeCode);
    m_type1.passRegister.finePhase = 0;
    m_type1.pass = 0;
    m_type1.longStage = false;
    if (!write(registerRequest(m_type1.passRegister, m_extended, FirstRegisterSize)))
        return m_setup.port->isPresent() ? fail(tr("The measurement could not be sent to the instrument."))
                                         : Ending::Disconnected;
    pause(m_timings.registerPauseMs);

    // A usable count from an earlier turn is kept, so the instrument is asked only when there is
    // none.
    if (m_points == 0 || m_points > quint32(MaxBlockPoints)) {
        QByteArray reply;
        write(request1('>'));
        if (const auto end = endingOfWait(awaitReply(prefix1('>'), 7, m_timings.replyMs, reply, ReplyLength),
                                          tr("The instrument did not send its measurement parameters.")))
            return *end;
        // The count fills bytes 3 to 6 of the reply, which is why at least 7 bytes are awaited
        // above.
        const quint32 points = qFromLittleEndian<quint32>(reply.constData() + 3);
        qCDebug(lcUsb) << "measureDimansion: " << points;
        if (points == 0 || points > quint32(MaxBlockPoints))
            return fail(tr("The instrument announced %1 points per block; at most %2 can be measured.")
                            .arg(points)
                            .arg(MaxBlockPoints));
        m_points = points;
        qCDebug(lcUsb) << "passed";
    }
    const qint64 set = setPoints(m_type1.mode, m_type1.rangeCode, m_points);
    // The sums and both level arrays hold MaxSetPoints entries, and finishSet works on the whole
    // set, so a larger one would run past their ends.
    if (set <= 0 || set > MaxSetPoints)
        return fail(tr("These settings give %1 points per trace; at most %2 can be measured.")
                        .arg(set)
                        .arg(MaxSetPoints));
    m_type1.raw.resize(int(m_points));
    m_type1.awaitStart = true;
    m_type1.beforeStart.clear();
    return std::nullopt;
}

// The block state is reset before the first read, and the silence clock starts here so that time
// spent on setup does not count as silence.
DevCon::Ending DevCon::receiveUsbCdc(Next &next)
{
    next = Next::End;
    m_block.clear();
    m_type1.blockWave = -1;
    m_type1.waveBytes.clear();
    dataArrived();
    if (const auto lost = receiveUntilStop([this](const QByteArray &chunk) { return takeType1Bytes(chunk); }))
        return *lost;
    const Wait stopped = awaitStop(request1('A'), prefix1('A') + char(0x02));
    m_type1.awaitStart = true;
    m_type1.beforeStart.clear();
    return endAfterStop(stopped, next, &DevCon::afterStopType1);
}

// Takes a read of any length and keeps an unfinished block in m_block for the next call. Returns
// false only when the request for the next block fails and the link is gone.
bool DevCon::takeType1Bytes(QByteArray chunk)
{
    if (m_type1.awaitStart) {
        // Some instruments acknowledge the start (0x13 '<' 0x00, ten bytes) before the data,
        // others send the data at once. Bytes that may still begin the acknowledgement wait for
        // the next read; anything else is data.
        const QByteArray started = prefix1('<');
        chunk.prepend(m_type1.beforeStart);
        m_type1.beforeStart.clear();
        if (chunk.size() < started.size() && started.startsWith(chunk)) {
            m_type1.beforeStart = chunk;
            return true;
        }
        m_type1.awaitStart = false;
        if (chunk.startsWith(started)) {
            // If only 4 of the 10 acknowledgement bytes are here, m_skip becomes 6 and readData
            // removes those from the reads that follow.
            m_skip = qMax(0, ReplyLength - chunk.size());
            chunk.remove(0, qMin(ReplyLength, chunk.size()));
        }
    }
    if (m_setup.identity.optionsReply && m_type1.blockWave < 0 && !chunk.isEmpty()) {
        // The block begins with its wavelength; the two bytes may come in two reads.
        const int need = 2 - m_type1.waveBytes.size();
        // A first read of one byte leaves need at 1 for the next. The low byte comes first: 0x1E
        // then 0x05 give 0x051E, which is 1310.
        m_type1.waveBytes += chunk.left(need);
        chunk.remove(0, qMin(need, chunk.size()));
        if (m_type1.waveBytes.size() == 2) {
            m_type1.blockWave = qFromLittleEndian<quint16>(m_type1.waveBytes.constData());
            qCDebug(lcUsb) << "Wavelength: " << m_type1.blockWave;
        }
    }
    m_block += chunk;
    const int expected = int(m_points) * 4;
    if (m_block.size() < expected)
        return true;
    if (m_block.size() == expected) {
        processDrawData();
    } else {
        qCDebug(lcUsb) << "Wrong byte read: " << m_block.size() << expected;
        // The pass counter and the register stay as they were, so the next block stands in for the
        // same pass.
        m_dropped.add(DroppedBlocks::WrongSize);
        drain(); // the rest of the wrong block must not start the next one
    }
    m_block.clear();
    m_type1.blockWave = -1;
    m_type1.waveBytes.clear();
    // No block is requested once the run is to end. If the write fails while the link is present,
    // the silence clock keeps running from the last data.
    if (!m_endRun && !m_userStop.load() && !write(request1('D', 0, NextBlockSize)))
        return m_setup.port->isPresent();
    dataArrived();
    return true;
}

// Needs exactly 4 * m_points bytes in m_block, which the caller has checked.
void DevCon::processDrawData()
{
    const int k = int(m_points);
    for (int i = 0; i < k; ++i)
        m_type1.raw[i] = qFromLittleEndian<quint32>(m_block.constData() + 4 * i);
    accumulatePass(m_type1.sums.data(), m_type1.raw.constData(), k, m_type1.mode, m_type1.rangeCode,
                   m_type1.pass);
    // Uses the number of the pass just added, so it must come before the increment. The new phase
    // is sent before takeType1Bytes requests the next block.
    if (const auto next = phaseAfterPass(m_type1.rangeCode, m_type1.mode, m_type1.pass)) {
        m_type1.passRegister.phase = next->phase;
        m_type1.passRegister.finePhase = next->finePhase;
        write(registerRequest(m_type1.passRegister, m_extended, RegisterResendSize));
    }
    // In a set of 4 passes the counter runs 0 to 3; after the last it reaches 4, returns to 0 and
    // the set is finished.
    if (++m_type1.pass < passesInSet(m_type1.mode, m_type1.rangeCode))
        return;
    m_type1.pass = 0;
    finishSet();
}

// The sums are cleared here only in a live measurement; an averaged one carries them from set to
// set.
void DevCon::finishSet()
{
    const int points = int(setPoints(m_type1.mode, m_type1.rangeCode, m_points));
    const int pulseCode = m_type1.passRegister.pulseCode;
    const bool qualityTest = m_checkQuality && !m_automatic;
    const bool averaged = m_averagingIndex != 0 && !m_automatic;
    const TraceLibraryEntries &lib = m_setup.library;
    quint16 largest = 0;
    if (pulseCode >= LongPulseCode && averaged) {
        if (!m_type1.longStage) {
            // The first stage holds the near part; the instrument goes on with the long stage.
            DevConProcessing::levelsOfSums(lib, m_type1.sums.constData(), m_type1.levelsB.data(), points);
            write(request1('U'));
            m_type1.longStage = true;
            return;
        }
        // From the second set on, levelsB still holds the near part saved in the first stage, and
        // logsSH joins it with the current sums.
        const int factor = joinMultiplier(m_type1.mode) * longPulseFactor(m_type1.rangeCode, pulseCode);
        largest =
            lib.logsSH(reinterpret_cast<const uint64_t *>(m_type1.sums.constData()), m_type1.levelsA.data(),
                       m_type1.levelsB.constData(), points, DevConProcessing::DarkTail, 0, quint16(factor));
    } else {
        largest =
            DevConProcessing::levelsOfSums(lib, m_type1.sums.constData(), m_type1.levelsA.data(), points);
    }
    if (pulseCode != 0)
        filterNoise(m_type1.levelsA.data(), points,
                    TraceUnits::dataSpacingFor(m_mp.rangeIndex, m_mp.resolutionIndex, m_extended, m_variant));

    // A live measurement has no progress, and -1 is reported for both values.
    int elapsed = -1;
    int percent = -1;
    if (averaged)
        progress(elapsed, percent);
    else if (!m_automatic && !qualityTest)
        m_type1.sums.fill(0); // live: every set stands alone

    if (m_automatic) {
        checkNoiseRange(QVector<quint16>(m_type1.levelsA.cbegin(), m_type1.levelsA.cbegin() + points));
        return;
    }
    if (qualityTest) {
        const int quality =
            connectionQuality(QVector<quint16>(m_type1.levelsA.cbegin(), m_type1.levelsA.cbegin() + points),
                              m_mp.resolutionIndex, m_mp.rangeIndex);
        qCDebug(lcUsb) << "Test Done:" << quality;
        // Ends this run only: no further block is requested, and afterStopType1 then starts the
        // measurement proper.
        m_endRun = true;
        emit FiberQualitySignal(quality);
        return;
    }
    // In the extended ranges 0 and 1 only the start of the set is shown: of 8000 points, 2000 or
    // 4000.
    int shown = points;
    if (m_extended && m_mp.rangeIndex == 0)
        shown = points / 4;
    else if (m_extended && m_mp.rangeIndex == 1)
        shown = points / 2;
    QVector<quint16> block(m_type1.levelsA.cbegin(), m_type1.levelsA.cbegin() + shown);
    // The smallest level comes from the filtered points shown, while largest was taken before
    // filtering and over the whole set.
    quint16 smallest = 0;
    quint16 unused = 0;
    DevConProcessing::levelRange(block.constData(), shown, smallest, unused);
    // The wavelength is still that of the last block, since takeType1Bytes resets it after this
    // returns; -1, when none was sent, becomes 0.
    report(block, shown, smallest, largest, elapsed, percent, short(qMax(0, m_type1.blockWave)));
}

// The order matters: a user's stop comes before both repeats, and the quality test before the
// second wavelength. An averaged two-wavelength measurement with a test thus runs three times:
// test, channel 0, channel 1.
DevCon::Next DevCon::afterStopType1()
{
    if (m_automatic)
        return afterStopShared();
    if (m_userStop.load())
        return Next::End;
    if (m_checkQuality) {
        // The quality test is done: the measurement proper follows.
        m_checkQuality = false;
        m_endRun = false;
        return Next::Again;
    }
    if (m_setup.secondTrace && m_mp.averagingIndex != 0 && !m_secondPassDone) {
        m_secondPassDone = true;
        startAveraging();
        // The first run may have left this set, and takeType1Bytes would then request no further
        // blocks.
        m_endRun = false;
        return Next::Again;
    }
    return Next::End;
}
