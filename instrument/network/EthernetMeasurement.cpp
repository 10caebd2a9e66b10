// Measurements of the network worker: set-up commands, block transfer with retransmission of
// lost packets, progress, automatic range, stop exchange. Loop thread only.

#include "instrument/network/Ethernet.h"
#include "instrument/network/EthernetLog.h"
#include "instrument/protocol/AutoRange.h"

#include "document/myutils.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cmath>

using namespace UdpProtocol;

namespace
{
constexpr int NetworkDeviceType = 5;

/// Seconds of an averaged measurement; 0 for live and for an index outside the table.
int averagingSeconds(int index)
{
    static const int seconds[] = {0, 15, 30, 60, 120, 180, 300, 600};
    return index >= 0 && index < 8 ? seconds[index] : 0;
}
} // namespace

void Ethernet::fail(const QString &reason)
{
    if (m_problem.isEmpty())
        m_problem = reason;
}

void Ethernet::reportStopped()
{
    if (m_stopReported)
        return;
    m_stopReported = true;
    // One word per measurement, however many things went wrong.
    QString told = m_problem;
    if (m_droppedBlocks.total() > 0) {
        if (!told.isEmpty())
            told += QLatin1Char('\n');
        told += m_droppedBlocks.text();
    }
    if (!told.isEmpty())
        emit MeasurementProblem(told);
    emit Stopped();
}

void Ethernet::startAveragingClock()
{
    m_averagingInUse = m_mp.averagingIndex;
    m_totalSeconds = averagingSeconds(m_averagingInUse);
    m_measurementClock.start();
}

void Ethernet::runMeasurement(const MeasurementParameters &mp)
{
    m_stopReported = false;
    m_problem.clear();
    m_droppedBlocks.clear();
    m_mp = mp;
    m_automatic = mp.autoMeasurement != 0;
    m_checkQuality = mp.checkConnectionQuality != 0;
    m_checkActiveFibre = mp.checkActiveFiber != 0;
    if (!m_connected.load()) {
        qCWarning(lcEthernet) << "measurement asked for without a connected instrument";
        reportStopped();
        return;
    }
    if (m_automatic) {
        // The search starts once from the longest range and steps down from there.
        m_averagingInUse = 0;
        m_mp.rangeIndex = quint8(myutils::lastRangeIndex(NetworkDeviceType, m_extendedRange));
        m_mp.pulseIndex =
            quint8(myutils::defaultPulseIndex(NetworkDeviceType, m_extendedRange, m_mp.rangeIndex));
        m_mp.resolutionIndex = quint8(myutils::defaultResolutionIndex(NetworkDeviceType, m_extendedRange,
                                                                      m_samplingVariant, m_mp.rangeIndex));
    } else {
        startAveragingClock();
    }
    while (StartMeasurement() == Outcome::Restart) {
    }
    reportStopped(); // nothing when a lost link or light on the fibre has already reported it
}

Ethernet::Exchange Ethernet::exchange(const QByteArray &command, char letter, int minimumSize, Resend resend,
                                      int gapMs, bool interruptOnStop, int limitMs)
{
    Exchange result;
    QDeadlineTimer limit(limitMs);
    SendCommand(command);
    if (gapMs > 0)
        QThread::msleep(quint32(gapMs));
    while (!limit.hasExpired()) {
        Received reply;
        const int code = ReceiveDatagram(
            int(qMin<qint64>(m_timings.replyTimeoutMs, qMax<qint64>(limit.remainingTime(), 1))), reply,
            interruptOnStop);
        if (code == ConnectionLost) {
            result.status = ReplyStatus::Lost;
            return result;
        }
        if (code == Interrupted) {
            result.status = ReplyStatus::Interrupted;
            return result;
        }
        if (code >= minimumSize && isReplyTo(reply.payload, letter)) {
            result.status = ReplyStatus::Reply;
            result.payload = reply.payload;
            return result;
        }
        if (resend == Resend::AfterEachReceive) {
            SendCommand(command);
            if (gapMs > 0)
                QThread::msleep(quint32(gapMs));
        }
    }
    qCDebug(lcEthernet) << "no reply to command" << letter << "within" << limitMs << "ms";
    return result;
}

Ethernet::Outcome Ethernet::noReply(const Exchange &reply, const QString &reason)
{
    if (reply.status == ReplyStatus::Lost)
        return Outcome::Ended;
    if (reply.status == ReplyStatus::NoReply)
        fail(reason);
    return Outcome::Finished;
}

bool Ethernet::BuildParameterCommand(QByteArray &command) const
{
    if (m_mp.wavelengthIndex >= m_waveCodes.size()) {
        qCWarning(lcEthernet) << "wavelength index" << m_mp.wavelengthIndex
                              << "is not one of the instrument's" << m_waveCodes.size();
        return false;
    }
    ParameterCommand parameters;
    parameters.waveCode = m_waveCodes[m_mp.wavelengthIndex];
    parameters.averagingIndex = m_averagingInUse;
    parameters.rangeIndex = m_mp.rangeIndex;
    parameters.pulseIndex = m_mp.pulseIndex;
    parameters.resolutionIndex = m_mp.resolutionIndex;
    command = parameters.encode();
    return true;
}

Ethernet::Outcome Ethernet::StartMeasurement()
{
    m_blockClosed = true;
    m_haveBlock = false;
    m_blockComplete = false;
    m_blockLoopEnd = false;

    if (m_checkActiveFibre) {
        const Exchange reply = exchange(activeFibreCommand().encode(), 'g', 3, Resend::Never, 0, true,
                                        m_timings.replyWaitLimitMs);
        if (reply.status != ReplyStatus::Reply)
            return noReply(reply, tr("The instrument did not answer the active fibre check."));
        if (*decodeActiveFibreReply(reply.payload)) {
            reportStopped();
            emit FiberIsActive();
            return Outcome::Ended;
        }
        qCDebug(lcEthernet) << "Test passed";
        m_checkActiveFibre = false;
    }

    QByteArray parameters;
    if (!BuildParameterCommand(parameters))
        return Outcome::Finished;
    const Exchange reply = exchange(parameters, 'f', 6, Resend::AfterEachReceive, m_timings.commandGapMs,
                                    true, m_timings.replyWaitLimitMs);
    if (reply.status != ReplyStatus::Reply)
        return noReply(reply, tr("The instrument did not send its measurement parameters."));
    const quint32 points = *decodeParameterReply(reply.payload);
    const auto layout = BlockLayout::make(points, m_largestPayload);
    if (!layout) {
        fail(tr("The instrument announced blocks of %1 points, which this program cannot receive.")
                 .arg(points));
        return Outcome::Finished;
    }
    m_layout = *layout;
    m_block.fill(0, int(points));
    m_map.reset(m_layout.packets);
    // An averaging instrument may take its time over the first block: there is no pace to go by yet.
    m_receiveTimeoutMs = qMax(m_timings.blockTimeoutMs, m_timings.firstBlockTimeoutMs);

    if (m_checkQuality && !m_automatic) {
        qCDebug(lcEthernet) << "Enter";
        const Exchange quality = exchange(qualityCommand().encode(), 'i', 3, Resend::Never,
                                          m_timings.commandGapMs, true, m_timings.replyWaitLimitMs);
        if (quality.status != ReplyStatus::Reply)
            return noReply(quality, tr("The instrument did not answer the connection quality check."));
        const int value = *decodeQualityReply(quality.payload);
        qCDebug(lcEthernet) << "Test Done:" << value;
        emit FiberQualitySignal(value);
        qCDebug(lcEthernet) << "Check quality passed";
        m_checkQuality = false;
    }

    if (m_userStop.load())
        return Outcome::Finished; // the instrument has not started: nothing to stop
    SendCommand(startCommand().encode());
    QThread::msleep(quint32(qMax(0, m_timings.commandGapMs)));
    Received started;
    if (ReceiveReply(m_timings.replyTimeoutMs, started, true) == ConnectionLost)
        return Outcome::Ended;
    restartPacketDeadline();
    m_lastPacket.start();
    m_sinceBlock.start();
    m_blockPaceMs = -1;
    return MeasurementLoop();
}

Ethernet::Outcome Ethernet::MeasurementLoop()
{
    while (!m_userStop.load() && !m_blockLoopEnd) {
        if (m_lastPacket.elapsed() > m_timings.dataSilenceMs) {
            fail(tr("The instrument stopped sending data."));
            break;
        }
        // The last block normally ends an averaged measurement; when the instrument has gone
        // quiet after its time, it ends without one all the same.
        const qint64 graceMs = m_timings.blockTimeoutMs + m_timings.packetTimeoutMs;
        if (averagingTimeIsUp(graceMs) && m_lastPacket.elapsed() > graceMs) {
            if (m_blockPaceMs < 0)
                fail(tr("The instrument stopped sending data.")); // its time is up, and nothing came
            break;
        }
        Received packet;
        const int result = ReceiveDataPacket(packet);
        if (result == ConnectionLost)
            return Outcome::Ended;
        if (result < 0)
            continue;
        storePacket(packet);
        if (m_blockComplete) {
            m_blockComplete = false;
            finishBlock();
        }
    }

    // After a failure the instrument is unlikely to answer: one reply wait is enough.
    const int stopLimitMs = m_problem.isEmpty() ? m_timings.replyWaitLimitMs : m_timings.replyTimeoutMs;
    const Exchange stop =
        exchange(stopCommand().encode(), 'e', 2, Resend::AfterEachReceive, 0, false, stopLimitMs);
    if (stop.status == ReplyStatus::Lost)
        return Outcome::Ended;
    if (stop.status == ReplyStatus::NoReply)
        fail(tr("The instrument did not confirm the end of the measurement."));
    if (!m_automatic || m_userStop.load() || !m_problem.isEmpty())
        return Outcome::Finished;
    if (m_autoAccepted) {
        startAveragingClock();
        m_automatic = false;
    }
    return Outcome::Restart;
}

void Ethernet::openBlock(quint32 id)
{
    m_repeats = 0;
    m_blockId = id;
    m_haveBlock = true;
    m_map.reset(m_layout.packets);
    m_minLevel = 0xFFFF;
    m_maxLevel = 0;
    m_receiveTimeoutMs = m_timings.packetTimeoutMs;
    m_blockClosed = false;
    m_blockComplete = false;
}

bool Ethernet::averagingTimeIsUp(qint64 graceMs) const
{
    if (m_automatic || m_averagingInUse == 0 || m_totalSeconds <= 0)
        return false;
    return m_measurementClock.elapsed() >= qint64(m_totalSeconds) * m_timings.averagingSecondMs + graceMs;
}

int Ethernet::overdueAfterMs() const
{
    if (m_blockPaceMs < 0)
        return m_timings.blockTimeoutMs;
    return int(qBound<qint64>(m_timings.blockTimeoutMs, 2 * m_blockPaceMs, m_timings.dataSilenceMs));
}

void Ethernet::askAgain()
{
    if (m_haveBlock && m_blockClosed) {
        // The next block is overdue against the instrument's pace. It waits either for the
        // acknowledgement of the last block, which may have been lost, or for a request for the
        // packets of the next one, which may all have been lost. Each message names its block,
        // so it ignores the one it does not need.
        SendPacketBitmap();
        PacketMap next;
        next.reset(m_layout.packets);
        SendDatagram(next.bitmap(), CommandMessage, qint64(quint32(m_blockId + 2)), m_targetAddress,
                     m_targetPort);
    } else {
        SendPacketBitmap();
    }
    restartPacketDeadline();
}

int Ethernet::ReceiveDataPacket(Received &packet)
{
    // Checked before the receive too: a stream of other datagrams must not put the request off.
    if (m_packetDeadline.hasExpired()) {
        askAgain();
        return Timeout;
    }
    const int result = ReceiveDatagram(int(m_packetDeadline.remainingTime()), packet, true);
    if (result == ConnectionLost)
        return ConnectionLost;
    if (result == Timeout) {
        askAgain();
        return Timeout;
    }
    if (result < 0)
        return result;
    const int index = packet.header.packetIndex;
    if (index >= m_layout.packets)
        return Malformed;
    // A packet shorter than its place in the block stays missing and is asked for again.
    if (packet.payload.size() < m_layout.packetBytes(index))
        return Malformed;
    const quint32 id = packet.header.id;
    if (m_haveBlock && qint32(id - m_blockId) < 0)
        return Malformed; // a late copy of an earlier block: that block is done with
    if (m_blockClosed) {
        if (m_haveBlock && id == m_blockId) {
            // The instrument sends the block again: it lacks our acknowledgement, which goes
            // again from the third repeat on. It is alive, so nothing more is asked meanwhile.
            m_map.markAllReceived();
            if (++m_repeats >= 3)
                SendPacketBitmap();
            restartPacketDeadline();
            return Malformed;
        }
        openBlock(id);
    } else if (id != m_blockId) {
        m_droppedBlocks.add(DroppedBlocks::Incomplete); // the instrument has given it up
        openBlock(id);
    }
    m_map.markReceived(index);
    m_lastPacket.start();
    restartPacketDeadline();
    qCDebug(lcEthernet) << index << m_map.receivedCount() << m_layout.packets;
    if (m_map.complete()) {
        m_blockComplete = true;
        m_blockClosed = true;
        SendPacketBitmap(); // all clear: the acknowledgement of the block
        m_blockPaceMs = m_sinceBlock.restart();
        // Blocks that come at the instrument's pace are not asked for.
        m_receiveTimeoutMs = overdueAfterMs();
        restartPacketDeadline();
    }
    return packet.payload.size();
}

void Ethernet::SendPacketBitmap()
{
    SendDatagram(m_map.bitmap(), CommandMessage, qint64(quint32(m_blockId + 1)), m_targetAddress,
                 m_targetPort);
}

void Ethernet::storePacket(const Received &packet)
{
    const int index = packet.header.packetIndex;
    qCDebug(lcEthernet) << "num" << index;
    const int first = m_layout.firstLevel(index);
    const int count = m_layout.packetBytes(index) / 2;
    const char *bytes = packet.payload.constData();
    for (int i = 0; i < count && first + i < m_block.size(); ++i) {
        const quint16 level = quint16(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
        m_block[first + i] = level;
        m_minLevel = qMin(m_minLevel, level);
        m_maxLevel = qMax(m_maxLevel, level);
    }
}

void Ethernet::finishBlock()
{
    int elapsed = -1;
    int percent = -1;
    if (m_averagingInUse != 0 && m_totalSeconds > 0) {
        elapsed = int(m_measurementClock.elapsed() / qMax(1, m_timings.averagingSecondMs));
        if (elapsed < m_totalSeconds) {
            percent = int(std::lround(elapsed * 100.0 / m_totalSeconds));
        } else {
            percent = 100;
            m_blockLoopEnd = true;
        }
    }
    if (m_automatic) {
        m_autoAccepted =
            AutoRange::checkNoiseRange(m_block, m_mp, NetworkDeviceType, m_extendedRange, m_samplingVariant);
        m_blockLoopEnd = true;
        return;
    }
    emit ChangeProgress(
        MeasuredBlock{m_block, int(m_layout.points), m_minLevel, m_maxLevel, m_mp, elapsed, percent, 0});
}
