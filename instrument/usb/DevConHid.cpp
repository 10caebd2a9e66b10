#include "instrument/usb/DevCon.h"

#include "document/TraceUnits.h"
#include "instrument/link/HidLink.h"
#include "instrument/usb/DevConProcessing.h"

#include <QDeadlineTimer>
#include <QtEndian>

// Device type 4: output reports start and stop the measurement; a block of 4096 levels comes
// in four input reports, of which the first says how many of the levels are points.

namespace
{
constexpr quint8 StartCommand = 1;
constexpr quint8 StopCommand = 0;
constexpr int BlockLevels = 4096;
constexpr int FirstPacketBytes = 2108; ///< report bytes 5 to 2112
constexpr int PacketBytes = 2111;      ///< report bytes 2 to 2112 of packets 1 to 3
constexpr int ReportBytes = 2113;      ///< input report, report id included
constexpr int LastPacket = 3;
} // namespace

DevCon::Ending DevCon::measureHid()
{
    HidDevice &hid = *m_setup.hid;
    const int outputLength = hid.outputReportLength();
    if (hid.inputReportLength() < ReportBytes || outputLength < 6)
        return fail(tr("The instrument's reports are too short for a measurement."));
    m_type4.block.fill('\0', FirstPacketBytes + LastPacket * PacketBytes);
    m_levels.fill(0, BlockLevels);
    for (;;) {
        if (m_userStop.load())
            return Ending::Stopped; // the instrument has not started: nothing to stop
        const QByteArray start =
            UsbProtocol::hidReport(outputLength, StartCommand,
                                   {m_mp.wavelengthIndex, 0, m_mp.rangeIndex, quint8(m_mp.pulseIndex + 1)});
        if (!hid.writeReport(start))
            return fail(tr("The measurement could not be sent to the instrument."));
        pause(m_timings.commandGapMs);
        m_type4.nextPacket = 0;
        dataArrived();
        bool stopSeen = false;
        QDeadlineTimer restOfBlock;
        for (;;) {
            if (stopRequested()) {
                if (m_type4.nextPacket == 0)
                    break;
                // A block half received may finish, but only within a bound.
                if (!stopSeen) {
                    stopSeen = true;
                    restOfBlock.setRemainingTime(m_timings.hidHalfBlockMs);
                } else if (restOfBlock.hasExpired()) {
                    m_type4.nextPacket = 0; // cut by the end of the measurement: nothing to tell
                    break;
                }
            }
            int waitMs = m_timings.hidReportMs;
            if (stopSeen)
                waitMs = int(qBound<qint64>(0, restOfBlock.remainingTime(), waitMs));
            QByteArray report;
            const HidDevice::ReadResult got = hid.readReport(report, waitMs);
            if (got == HidDevice::ReadResult::Gone)
                return Ending::Disconnected;
            if (got == HidDevice::ReadResult::Report) {
                dataArrived();
                takeHidReport(report);
            } else if (dataSilent() && !stopRequested()) {
                fail(tr("The instrument stopped sending data."));
                m_endRun = true;
            }
        }
        hid.writeReport(UsbProtocol::hidReport(outputLength, StopCommand));
        if (!m_problem.isEmpty() || afterStopShared() == Next::End)
            return Ending::Stopped;
    }
}

void DevCon::takeHidReport(const QByteArray &input)
{
    if (input.size() < ReportBytes)
        return;
    const int packet = quint8(input[1]);
    if (packet == 0) {
        m_type4.header = quint8(input[4]);
        m_type4.block.replace(0, FirstPacketBytes, input.constData() + 5, FirstPacketBytes);
        m_type4.nextPacket = 1;
        return;
    }
    if (packet != m_type4.nextPacket || packet > LastPacket) {
        // Out of order, or a packet of no block: the half block cannot be completed.
        if (m_type4.nextPacket != 0)
            m_dropped.add(DroppedBlocks::OutOfOrder);
        m_type4.nextPacket = 0;
        return;
    }
    m_type4.block.replace(FirstPacketBytes + (packet - 1) * PacketBytes, PacketBytes, input.constData() + 2,
                          PacketBytes);
    if (packet < LastPacket) {
        ++m_type4.nextPacket;
        return;
    }
    m_type4.nextPacket = 0;
    const int points = BlockLevels - m_type4.header;
    if (points <= 0 || points > BlockLevels) {
        m_dropped.add(DroppedBlocks::WrongSize);
        return;
    }
    for (int i = 0; i < BlockLevels; ++i)
        m_levels[i] = qFromLittleEndian<quint16>(m_type4.block.constData() + 2 * i);
    // The smallest and largest levels are the instrument's whole block, before the filter.
    finishLevelsBlock(points, TraceUnits::dataSpacingByRange(m_mp.rangeIndex), true, BlockLevels);
}
