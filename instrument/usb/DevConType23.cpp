#include "instrument/usb/DevCon.h"

#include "document/TraceUnits.h"
#include "instrument/link/SerialLink.h"
#include "instrument/usb/DevConProcessing.h"
#include "instrument/usb/UsbLog.h"

#include <QtEndian>

#include <optional>

// Device type 2 (requests of a bare letter; finished levels in packets that carry their block
// number) and device type 3 (requests 0x37 and a code; a block of unfiltered levels at a time).

namespace
{
constexpr quint8 Lead3 = 0x37;
constexpr int ReplyLength = 10;
constexpr int PacketHeader = 4;
constexpr int NextBlockSize = 16;
/// Levels one block may hold: the largest trace the program keeps.
constexpr quint32 MaxLevelsPerBlock = DevConPasses::MaxSetPoints;

QByteArray request2(char letter, int size = 10)
{
    return UsbProtocol::request({quint8(letter)}, size);
}

QByteArray prefix2(char letter)
{
    return QByteArray(1, letter) + '\0';
}

QByteArray request3(quint8 code, int size = 10)
{
    return UsbProtocol::request({Lead3, code}, size);
}

QByteArray prefix3(quint8 code)
{
    return QByteArray(1, char(Lead3)) + char(code);
}
} // namespace

bool DevCon::pointsUsable(quint32 points, quint32 limit)
{
    if (points > 0 && points <= limit)
        return true;
    fail(tr("The instrument announced %1 points per block; at most %2 can be measured.")
             .arg(points)
             .arg(limit));
    return false;
}

/// A finished block of levels (types 2 and 3): progress, the noise filter where the levels
/// are unfiltered, then the range check or the report.
void DevCon::finishLevelsBlock(int points, int spacing, bool filter, int rangeLevels)
{
    int elapsed = -1;
    int percent = -1;
    progress(elapsed, percent);
    quint16 smallest = 0;
    quint16 largest = 0;
    if (rangeLevels > 0)
        DevConProcessing::levelRange(m_levels.constData(), rangeLevels, smallest, largest);
    if (filter)
        filterNoise(m_levels.data(), points, spacing);
    if (m_automatic) {
        checkNoiseRange(m_levels.mid(0, points));
        return;
    }
    if (rangeLevels <= 0)
        DevConProcessing::levelRange(m_levels.constData(), points, smallest, largest);
    report(m_levels.mid(0, points), points, smallest, largest, elapsed, percent, 0);
}

// --- device type 2 ---------------------------------------------------------------------------------

DevCon::Ending DevCon::measureOtdrCdc()
{
    for (;;) {
        QByteArray reply;
        if (m_checkActive) {
            write(request2('g'));
            if (const auto end =
                    endingOfWait(awaitReply(prefix2('g'), 3, m_timings.replyMs, reply, ReplyLength),
                                 tr("The instrument did not answer the active fibre check.")))
                return *end;
            if (reply.at(2) == 0)
                return Ending::FibreActive;
            qCDebug(lcUsb) << "Test passed";
            m_checkActive = false;
        }

        const QByteArray parameters = UsbProtocol::request(
            {'f', 0, quint8(m_setup.waveCode), quint8(m_averagingIndex), quint8(m_mp.rangeIndex + 1),
             quint8(m_mp.pulseIndex + 1), m_mp.resolutionIndex},
            7);
        if (!write(parameters))
            return m_setup.port->isPresent()
                       ? fail(tr("The measurement could not be sent to the instrument."))
                       : Ending::Disconnected;
        pause(m_timings.commandGapMs);
        if (const auto end = endingOfWait(awaitReply(prefix2('f'), 6, m_timings.replyMs, reply, ReplyLength),
                                          tr("The instrument did not send its measurement parameters.")))
            return *end;
        m_points = qFromLittleEndian<quint32>(reply.constData() + 2);
        if (!pointsUsable(m_points, MaxLevelsPerBlock))
            return Ending::Stopped;

        if (m_setup.identity.highResolution) {
            write(UsbProtocol::request({'j', 0, quint8(m_setup.highResolution ? 1 : 0)}, 3));
            // The reply says nothing the measurement needs.
            awaitReply(prefix2('j'), 2, m_timings.commandGapMs, reply, ReplyLength);
        }

        if (m_checkQuality && !m_automatic) {
            write(request2('i'));
            // An acknowledgement ('i' 1) comes first; the quality when the test is done.
            if (const auto end =
                    endingOfWait(awaitReply(prefix2('i'), 3, m_timings.qualityReplyMs, reply, ReplyLength),
                                 tr("The instrument did not answer the connection quality check.")))
                return *end;
            const int quality = qint8(reply[2]);
            qCDebug(lcUsb) << "Test Done:" << quality;
            emit FiberQualitySignal(quality);
            qCDebug(lcUsb) << "Check quality passed";
            m_checkQuality = false;
        }

        if (m_userStop.load())
            return Ending::Stopped; // the instrument has not started: nothing to stop
        m_input.clear();
        if (!write(request2('d')))
            return m_setup.port->isPresent()
                       ? fail(tr("The measurement could not be sent to the instrument."))
                       : Ending::Disconnected;
        // The start acknowledgement ('d' 0 and zeros) would read as a packet of block 0.
        if (awaitReply(prefix2('d'), 2, m_timings.replyMs, reply, ReplyLength) == Wait::Gone)
            return Ending::Disconnected;
        m_type2.blockNumber = 0;
        m_block.clear();
        m_levels.fill(0, int(m_points));

        Next next = Next::End;
        const Ending ending = receiveOtdrCdc(next);
        if (ending != Ending::Stopped || next == Next::End)
            return ending;
    }
}

DevCon::Ending DevCon::receiveOtdrCdc(Next &next)
{
    next = Next::End;
    dataArrived();
    const auto lost = receiveUntilStop([this](const QByteArray &chunk) {
        takeType2Packet(chunk);
        return true;
    });
    if (lost)
        return *lost;
    return endAfterStop(awaitStop(request2('e'), prefix2('e')), next, &DevCon::afterStopShared);
}

namespace
{
/// The block number of a packet header at `at`, if one begins there.
std::optional<int> type2HeaderAt(const QByteArray &bytes, int at)
{
    if (at < 0 || at + PacketHeader > bytes.size() || bytes[at] != 'd')
        return std::nullopt;
    return qFromLittleEndian<quint16>(bytes.constData() + at + 2);
}
} // namespace

void DevCon::takeType2Packet(const QByteArray &packet)
{
    // A packet is 'd', a byte, the block number, then levels; packets carry no length. The link
    // may cut a packet into several reads, and join several packets into one read when the
    // program reads late (a busy machine). A read that begins as a packet of this block or the
    // next (or of any block when none is under way) opens a packet; any other read continues
    // the packet under way. Inside a read, a header of this block or the next where a level
    // would begin is a packet joined on. A header taken for levels makes the block too long,
    // and it is dropped, so a block is reported only when its levels came whole and in order.
    int from = 0;
    const std::optional<int> first = type2HeaderAt(packet, 0);
    if (first && (m_block.isEmpty() || isThisOrNextType2Block(*first))) {
        m_type2.packetMark = packet[1];
        openType2Packet(*first);
        from = PacketHeader;
    } else if (m_block.isEmpty()) {
        return; // the rest of a packet whose beginning was not seen
    }
    int at = from + (m_block.size() & 1);
    while (at + PacketHeader <= packet.size()) {
        // Levels may look like a header: it must also carry the packets' own second byte.
        const std::optional<int> joined = type2HeaderAt(packet, at);
        if (!joined || packet[at + 1] != m_type2.packetMark || !isThisOrNextType2Block(*joined)) {
            at += 2;
            continue;
        }
        appendType2Levels(packet.constData() + from, at - from);
        openType2Packet(*joined);
        from = at + PacketHeader;
        at = from + (m_block.size() & 1);
    }
    appendType2Levels(packet.constData() + from, packet.size() - from);
}

bool DevCon::isThisOrNextType2Block(int number) const
{
    return number == m_type2.blockNumber || number == ((m_type2.blockNumber + 1) & 0xFFFF);
}

void DevCon::openType2Packet(int number)
{
    if (number != m_type2.blockNumber) {
        m_type2.blockNumber = number; // a new block: whatever came of the other one is dropped
        m_block.clear();
    }
}

void DevCon::appendType2Levels(const char *bytes, int size)
{
    if (size <= 0)
        return;
    m_block.append(bytes, size);
    const int expected = 2 * int(m_points);
    if (m_block.size() > expected) {
        m_dropped.add(DroppedBlocks::WrongSize);
        m_block.clear();
        return;
    }
    if (m_block.size() < expected)
        return;
    for (int i = 0; i < int(m_points); ++i)
        m_levels[i] = qFromLittleEndian<quint16>(m_block.constData() + 2 * i);
    m_block.clear();
    finishLevelsBlock(int(m_points), 0, false);
    m_type2.blockNumber = (m_type2.blockNumber + 1) & 0xFFFF;
}

// --- device type 3 -----------------------------------------------------------------------------------

DevCon::Ending DevCon::measureUsbCdcH()
{
    for (;;) {
        const QByteArray parameters =
            UsbProtocol::request({Lead3, 0x01, m_mp.wavelengthIndex, quint8(m_averagingIndex),
                                  m_mp.rangeIndex, quint8(m_mp.pulseIndex + 1), 0},
                                 7);
        if (m_userStop.load())
            return Ending::Stopped;
        m_input.clear();
        if (!write(parameters))
            return m_setup.port->isPresent()
                       ? fail(tr("The measurement could not be sent to the instrument."))
                       : Ending::Disconnected;
        pause(m_timings.commandGapMs);
        QByteArray reply;
        // The instrument starts measuring on this request: from here on it has to be stopped.
        const Wait answered = awaitReply(prefix3(0x01), 6, m_timings.replyMs, reply, ReplyLength);
        if (answered == Wait::Gone)
            return Ending::Disconnected;
        Next next = Next::End;
        if (answered != Wait::Reply) {
            if (answered == Wait::Timeout)
                fail(tr("The instrument did not send its measurement parameters."));
            m_endRun = true;
        } else {
            m_points = qFromLittleEndian<quint32>(reply.constData() + 2);
            const bool usable = pointsUsable(m_points, MaxLevelsPerBlock);
            m_endRun = !usable;
            m_levels.fill(0, usable ? int(m_points) : 0);
        }
        m_block.clear();
        const Ending ending = receiveUsbCdcH(next);
        if (ending != Ending::Stopped || next == Next::End)
            return ending;
    }
}

DevCon::Ending DevCon::receiveUsbCdcH(Next &next)
{
    next = Next::End;
    const int spacing = TraceUnits::dataSpacingByRange(m_mp.rangeIndex);
    const int expected = int(m_points) * 2;
    dataArrived();
    const auto lost = receiveUntilStop([&](const QByteArray &chunk) {
        // Levels only; a level split between two reads waits here for its second byte.
        m_block += chunk;
        if (m_block.size() < expected)
            return true;
        if (m_block.size() > expected) {
            m_dropped.add(DroppedBlocks::WrongSize);
            drain();
        } else {
            for (int i = 0; i < int(m_points); ++i)
                m_levels[i] = qFromLittleEndian<quint16>(m_block.constData() + 2 * i);
            finishLevelsBlock(int(m_points), spacing, true);
        }
        m_block.clear();
        if (!stopRequested())
            write(request3(0x05, NextBlockSize));
        dataArrived();
        return true;
    });
    if (lost)
        return *lost;
    return endAfterStop(awaitStop(request3(0x00), prefix3(0x00)), next, &DevCon::afterStopShared);
}
