/*
 * Plays a HID instrument in memory: reports written to it are recorded and interpreted, and its
 * answers wait in a queue until they are read. write() queues an identity or the first measurement
 * block, and read() itself produces whatever has become due by time, so no thread of its own is
 * needed. One mutex guards the state and a condition variable wakes waiting readers. The backend
 * lists the plugged instruments and hands out handles that forward to them.
 */
#include "sim/SimHidInstrument.h"

#include "document/TraceUnits.h"

#include <QtEndian>

#include <chrono>
#include <cmath>

namespace
{
constexpr int BlockLevels = 4096;
// Packet 0 holds three bytes fewer because its data starts at byte 5 instead of 2. Together the
// four packets hold 2108 + 3 x 2111 = 8441 bytes, more than the 8192 of a block.
constexpr int FirstPacketBytes = 2108; ///< block bytes in packet 0 (report bytes 5 to 2112)
constexpr int PacketBytes = 2111;      ///< block bytes in packets 1 to 3 (report bytes 2 to 2112)

/// One open handle on a simulated instrument, as the backend hands it out.
class SimHidHandle : public HidDevice
{
public:
    // The shared pointer keeps the instrument alive while a handle is open, even if the backend
    // drops it. After unplug() the handle still works but reports failure.
    explicit SimHidHandle(std::shared_ptr<SimHidInstrument> instrument) : m_instrument(std::move(instrument))
    {
    }
    QString path() const override { return m_instrument->config().path; }
    int inputReportLength() const override { return m_instrument->config().inputLength; }
    int outputReportLength() const override { return m_instrument->config().outputLength; }
    bool writeReport(const QByteArray &report) override { return m_instrument->write(report); }
    ReadResult readReport(QByteArray &report, int timeoutMs) override
    {
        return m_instrument->read(report, timeoutMs);
    }

private:
    std::shared_ptr<SimHidInstrument> m_instrument;
};
} // namespace

SimHidInstrument::SimHidInstrument() : SimHidInstrument(Config()) {}

SimHidInstrument::SimHidInstrument(const Config &config) : m_config(config)
{
    // An elapsed timer has no valid reading until started.
    m_sinceBlock.start();
}

SimHidInstrument::Config SimHidInstrument::config() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_config;
}

// Takes effect from the next write or read; reports already queued keep their old contents.
void SimHidInstrument::setConfig(const Config &config)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_config = config;
}

void SimHidInstrument::setSilent(bool silent)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_silent = silent;
}

void SimHidInstrument::setAnswersIdentity(bool answers)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_answersIdentity = answers;
}

void SimHidInstrument::unplug()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_plugged = false;
        m_streaming = false;
    }
    // Notified after the lock is released, so a woken reader can take it at once and return Gone
    // instead of waiting out its timeout.
    m_arrived.notify_all();
}

bool SimHidInstrument::isPlugged() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_plugged;
}

QList<QByteArray> SimHidInstrument::written() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_written;
}

int SimHidInstrument::count(quint8 command) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    int n = 0;
    // The command is in byte 1, behind the report id; reports too short to have one are not
    // counted.
    for (const QByteArray &r : m_written)
        n += r.size() > 1 && quint8(r[1]) == command ? 1 : 0;
    return n;
}

bool SimHidInstrument::isStreaming() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_streaming;
}

QVector<quint16> SimHidInstrument::lastBlock() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_lastBlock;
}

QList<QVector<quint16>> SimHidInstrument::sentBlocks() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_sentBlocks;
}

bool SimHidInstrument::write(const QByteArray &report)
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        // A report must have exactly the configured length; any other is refused and not recorded.
        if (!m_plugged || report.size() != m_config.outputLength)
            return false;
        m_written << report;
        // A silent instrument accepts and records the report but does not act on it. A stop
        // written now leaves the streaming state as it was.
        if (m_silent)
            return true;
        switch (quint8(report[1])) {
        case 4:
            if (m_answersIdentity)
                queueIdentity();
            break;
        case 1:
            m_rangeIndex = quint8(report[4]);
            // The pulse is sent counting from 1: byte 3 selects index 2.
            m_pulseIndex = quint8(report[5]) - 1;
            m_streaming = true;
            m_sinceBlock.restart();
            // The first block is ready at once; the interval counts only for those that follow.
            queueBlock();
            break;
        case 0:
            // Packets already queued stay readable after a stop, so a reader may still receive the
            // rest of a block.
            m_streaming = false;
            break;
        default:
            break; // 2, the service command, is not answered
        }
    }
    m_arrived.notify_all();
    return true;
}

HidDevice::ReadResult SimHidInstrument::read(QByteArray &report, int timeoutMs)
{
    std::unique_lock<std::mutex> locker(m_lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
    for (;;) {
        // Checked before the queue, so reports still waiting at an unplug are never delivered.
        if (!m_plugged)
            return HidDevice::ReadResult::Gone;
        if (!m_identityDue.isEmpty() && m_sinceIdentity.elapsed() >= m_config.identityDelayMs) {
            m_reports.push_back(m_identityDue);
            m_identityDue.clear();
        }
        // A new block is made only when the queue is empty, so a slow reader builds up no backlog.
        if (m_streaming && !m_silent && m_reports.empty() &&
            m_sinceBlock.elapsed() >= m_config.blockIntervalMs) {
            m_sinceBlock.restart();
            queueBlock();
        }
        if (!m_reports.empty()) {
            report = m_reports.front();
            m_reports.pop_front();
            return HidDevice::ReadResult::Report;
        }
        // Tested after the queue, so a timeout of 0 still fetches a report that is ready; negative
        // timeouts count as 0.
        if (std::chrono::steady_clock::now() >= deadline)
            return HidDevice::ReadResult::Timeout;
        // Delayed identities and later blocks become due by time alone, without a notification, so
        // the wait is cut into steps of at most 2 ms.
        m_arrived.wait_until(
            locker, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)));
    }
}

// Called with the lock held. The mutex is not recursive, so m_config must be read directly here:
// config() would lock again.
void SimHidInstrument::queueIdentity()
{
    QByteArray r = inputReport();
    // The fields after the name move with this length: for a name of 4 the wavelength count is at
    // 14, the wavelength at 15 and the model at 28. A configured nameLength may differ from the
    // real one.
    const int length = m_config.nameLength >= 0 ? m_config.nameLength : m_config.name.size();
    auto put = [&](int at, QByteArray bytes) {
        // Bytes that would fall behind the report's end are dropped, so a large length cannot
        // write outside it.
        for (int i = 0; i < bytes.size() && at + i < r.size(); ++i)
            r[at + i] = bytes[i];
    };
    QByteArray serial(4, '\0');
    qToLittleEndian(m_config.serialNumber, serial.data());
    put(2, serial);
    put(8, QByteArray(1, char(length)));
    put(9, m_config.name.left(length));
    put(10 + length, QByteArray(1, char(m_config.wavelengthCount)));
    QByteArray wave(2, '\0');
    qToLittleEndian(m_config.wavelength, wave.data());
    put(11 + length, wave);
    put(24 + length, QByteArray(1, char(m_config.modelCode)));
    if (m_config.identityDelayMs > 0) {
        // Held back here until read() finds the delay over.
        m_identityDue = r;
        m_sinceIdentity.start();
        return;
    }
    m_reports.push_back(r);
}

quint8 SimHidInstrument::headerByte() const
{
    if (m_config.headerByte >= 0)
        return quint8(m_config.headerByte);
    const double spacing = SimFibre::metresPerPoint(TraceUnits::dataSpacingByRange(m_rangeIndex));
    const int points = SimFibre::pointsFor(SimFibre::rangeMetres(m_rangeIndex, false), spacing);
    // Tells how many of the 4096 levels lie beyond the range: 4000 points give 96. The bounds keep
    // the result within a byte, so 3000 points give 255 and 5000 give 0.
    return quint8(BlockLevels - qBound(BlockLevels - 255, points, BlockLevels));
}

void SimHidInstrument::queueBlock()
{
    const double spacing = SimFibre::metresPerPoint(TraceUnits::dataSpacingByRange(m_rangeIndex));
    m_fibre.setPulse(m_pulseIndex, spacing);
    m_fibre.setWavelength(m_config.wavelength);
    m_lastBlock = m_fibre.levels(BlockLevels, spacing);
    m_sentBlocks << m_lastBlock;
    // Keeps the latest 256 blocks, so a long stream does not grow without limit.
    if (m_sentBlocks.size() > 256)
        m_sentBlocks.removeFirst();
    QByteArray bytes(2 * BlockLevels, '\0');
    for (int i = 0; i < BlockLevels; ++i)
        qToLittleEndian(m_lastBlock[i], bytes.data() + 2 * i);
    // Pads the block with zeros to fill the fourth packet.
    bytes.append(QByteArray(FirstPacketBytes + 3 * PacketBytes - bytes.size(), '\0'));
    // A packetsPerBlock below 4 leaves out the last packets, which gives an incomplete block.
    for (int packet = 0; packet < qMin(4, m_config.packetsPerBlock); ++packet) {
        QByteArray r = inputReport();
        r[1] = char(packet);
        if (packet == 0) {
            r[4] = char(headerByte());
            r.replace(5, FirstPacketBytes, bytes.mid(0, FirstPacketBytes));
        } else {
            // Packet 1 starts at block byte 2108 and packet 2 at 4219. That is odd, so one level
            // is split between the two and a reader must join the bytes before decoding.
            r.replace(2, PacketBytes, bytes.mid(FirstPacketBytes + (packet - 1) * PacketBytes, PacketBytes));
        }
        m_reports.push_back(r.left(m_config.inputLength));
    }
}

QList<HidDeviceInfo> SimHidBackend::enumerate()
{
    // These entries are listed only; open() searches the instruments alone and fails for their
    // paths.
    QList<HidDeviceInfo> list = others;
    for (const auto &instrument : instruments) {
        if (instrument->isPlugged()) {
            const SimHidInstrument::Config c = instrument->config();
            list.append({c.path, c.vendor, c.product});
        }
    }
    return list;
}

std::unique_ptr<HidDevice> SimHidBackend::open(const QString &path, QString *error)
{
    // Counts attempts, including those that fail.
    ++opens;
    for (const auto &instrument : instruments) {
        if (instrument->isPlugged() && instrument->config().path == path)
            return std::make_unique<SimHidHandle>(instrument);
    }
    if (error)
        *error = QStringLiteral("no such device");
    return nullptr;
}
