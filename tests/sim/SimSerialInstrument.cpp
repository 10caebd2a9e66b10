/*
 * Plays the instrument's side of three serial protocols over a pseudo-terminal. Bytes from the
 * program gather in m_pending, are cut into requests, recorded and handed to the handler of the
 * device type. Handlers change the measurement state and put replies and data in m_outbox with a
 * due time; sendQueued writes what is due after each read and each tick. Types 1 and 3 send a
 * block when a request asks for it, while type 2 sends blocks by the clock once started. Handlers
 * run with m_lock held, so sendQueued, which takes it itself, comes after them.
 */
#include "sim/SimSerialInstrument.h"

#include "document/TraceUnits.h"

#include <QtEndian>

#include <climits>
#include <cmath>

namespace
{
constexpr quint8 Lead1 = 0x13;
constexpr quint8 Lead3 = 0x37;
constexpr double LongStageGain = 16.0; ///< type 1 after 'U': stronger, saturating near the start

QByteArray padded(QByteArray bytes, int size = 10)
{
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QByteArray bytesOf(std::initializer_list<quint8> list)
{
    QByteArray b;
    for (quint8 v : list)
        b.append(char(v));
    return b;
}

// Low byte first: 1310 (0x051E) goes out as 1E 05. The buffer must already reach at + 2, since the
// write goes through a raw pointer and does not grow it.
void putU16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putText(QByteArray &b, int at, const QByteArray &text, int size)
{
    for (int i = 0; i < size && i < text.size(); ++i)
        b[at + i] = text[i];
}
} // namespace

SimSerialInstrument::SimSerialInstrument(const Config &config) : m_config(config)
{
    // Both clocks must run before the pty starts, because its thread may call onBytes or onTick at
    // once and these read them.
    m_clock.start();
    m_sinceBlock.start();
    m_pty.start([this](const QByteArray &bytes) { onBytes(bytes); }, [this] { onTick(); });
}

SimSerialInstrument::~SimSerialInstrument() = default;

SimSerialInstrument::Config SimSerialInstrument::type1()
{
    return Config();
}

SimSerialInstrument::Config SimSerialInstrument::type2()
{
    Config c;
    c.deviceType = 2;
    c.description.variantFlag = 0;
    c.description.serialNumber = 5150;
    c.description.hardwareNumber = 161;
    c.description.name = QStringLiteral("Sim-CDC");
    c.description.wavelengths = {1310, 1550};
    c.description.waveCodes = {3, 7};
    c.description.modelCode = 2;
    return c;
}

SimSerialInstrument::Config SimSerialInstrument::type3()
{
    Config c;
    c.deviceType = 3;
    c.serialNumber = 7007;
    c.name = "Sim-H";
    c.wavelength = 1550;
    c.modelCode = 0;
    return c;
}

SimSerialInstrument::Config SimSerialInstrument::ofType(int deviceType)
{
    return deviceType == 1 ? type1() : deviceType == 2 ? type2() : type3();
}

// --- settings and observations (test thread) ------------------------------------------------------

void SimSerialInstrument::setSilent(bool silent)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_silent = silent;
}

// Each byte of keys is one key, and a new call replaces the former set. Only the reply is
// withheld: the request is still recorded and still changes the state, so a type 3 parameter
// request starts the data all the same.
void SimSerialInstrument::setNeverAnswer(const QByteArray &keys)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_neverAnswer = keys;
}

void SimSerialInstrument::setGarbage(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_garbage = bytes;
}

void SimSerialInstrument::setBlockSizeError(int values)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_blockSizeError = values;
}

// The change runs with m_lock held, so it must not call the other setters or the accessors: the
// mutex is not recursive and the thread would lock it twice.
void SimSerialInstrument::setConfig(const std::function<void(Config &)> &change)
{
    std::lock_guard<std::mutex> locker(m_lock);
    change(m_config);
}

QList<QByteArray> SimSerialInstrument::requests() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_requests;
}

int SimSerialInstrument::count(const QByteArray &prefix) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    int n = 0;
    for (const QByteArray &r : m_requests)
        n += r.startsWith(prefix) ? 1 : 0;
    return n;
}

int SimSerialInstrument::blocksSent() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_blocksSent;
}

QList<int> SimSerialInstrument::lastRegister() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return {m_rangeCode, m_pulseCode, m_phase, m_finePhase, m_channel};
}

QList<QList<int>> SimSerialInstrument::registers() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_registers;
}

int SimSerialInstrument::longStageRequests() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    int n = 0;
    for (const QByteArray &r : m_requests)
        n += r.size() >= 2 && r[1] == 'U' ? 1 : 0;
    return n;
}

bool SimSerialInstrument::isStreaming() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_streaming;
}

// --- the pty's thread --------------------------------------------------------------------------------

void SimSerialInstrument::onBytes(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_pending += bytes;
        for (;;) {
            // Zeros pad the requests; no request begins with one.
            int skip = 0;
            while (skip < m_pending.size() && m_pending[skip] == '\0')
                ++skip;
            m_pending.remove(0, skip);
            const int length = requestLength(m_pending);
            if (length == 0 || m_pending.size() < length)
                break;
            const QByteArray request = m_pending.left(length);
            m_pending.remove(0, length);
            m_requests << request;
            handle(request);
        }
    }
    // Outside the block above because sendQueued locks m_lock again. Sending here lets a reply
    // without delay go out now instead of at the next tick.
    sendQueued();
}

void SimSerialInstrument::onTick()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        if (m_config.deviceType == 2 && m_streaming && m_sinceBlock.elapsed() >= m_config.blockIntervalMs)
            sendBlock2();
    }
    sendQueued();
}

// Gives how many bytes the request at the front takes, 0 when that cannot be told yet. Trailing
// padding is left out, as onBytes skips it. The length must cover the bytes the handler indexes:
// readRegister reads up to byte 10 of 'I'.
int SimSerialInstrument::requestLength(const QByteArray &p) const
{
    if (p.isEmpty())
        return 0;
    const quint8 first = quint8(p[0]);
    switch (m_config.deviceType) {
    case 1:
        if (first != Lead1)
            return 1; // not a request: passed over
        if (p.size() < 2)
            return 0;
        switch (p[1]) {
        case 'I':
            return 16; // the register resend; the first request pads on with zeros to 50
        case 'W':
            return 3;
        case 'M':
        case 'C':
            return 4;
        default:
            return 2;
        }
    case 2:
        if (first == 'f')
            return 7;
        if (first == 'j')
            return 3;
        return 2;
    case 3:
        if (first != Lead3)
            return 1;
        if (p.size() < 2)
            return 0;
        return quint8(p[1]) == 0x01 ? 7 : 2;
    default:
        return 1;
    }
}

void SimSerialInstrument::handle(const QByteArray &request)
{
    switch (m_config.deviceType) {
    case 1:
        if (request.size() >= 2 && quint8(request[0]) == Lead1)
            handleType1(request);
        break;
    case 2:
        handleType2(request);
        break;
    case 3:
        if (request.size() >= 2 && quint8(request[0]) == Lead3)
            handleType3(request);
        break;
    default:
        break;
    }
}

// Garbage goes in front within the same write, so the reader must find the reply inside one run of
// bytes. Silence and withheld keys are checked when the reply is queued, so replies already in the
// outbox still go.
void SimSerialInstrument::reply(const QByteArray &bytes, char key, int delayMs)
{
    if (m_silent || m_neverAnswer.contains(key))
        return;
    m_outbox.append({m_clock.elapsed() + delayMs, m_garbage + bytes});
}

void SimSerialInstrument::queue(const QByteArray &bytes, int delayMs)
{
    if (!m_silent)
        m_outbox.append({m_clock.elapsed() + delayMs, bytes});
}

void SimSerialInstrument::sendQueued()
{
    // Due items are taken out under the lock but written after it is released, so the test's
    // thread does not wait in a setter or accessor while the pty is written.
    QList<QByteArray> due;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        const qint64 now = m_clock.elapsed();
        // In order: a later reply never overtakes an earlier one.
        while (!m_outbox.isEmpty() && m_outbox.first().first <= now)
            due << m_outbox.takeFirst().second;
    }
    for (const QByteArray &bytes : due)
        m_pty.send(bytes);
}

// --- type 1: 0x13 and a letter -------------------------------------------------------------------------

QByteArray SimSerialInstrument::identity1() const
{
    QByteArray b(64, '\0');
    b[0] = char(Lead1);
    b[1] = 'E';
    putU32(b, 4, m_config.serialNumber);
    putText(b, 11, m_config.name, 13);
    b[24] = char(m_config.wavelengthCount);
    putU16(b, 25, m_config.wavelength);
    b[38] = char(m_config.modelCode);
    b[40] = char(m_config.calibrationByte);
    return b;
}

void SimSerialInstrument::handleType1(const QByteArray &r)
{
    const char letter = r[1];
    switch (letter) {
    case 'E':
        reply(identity1(), letter);
        break;
    case 'q':
        // Without this answer the blocks also lose their leading wavelength: sendBlock1 tests the
        // same flag.
        if (m_config.answersOptions)
            reply(padded(bytesOf({Lead1, 'q', 0, 0, m_config.optionsByte4})), letter);
        break;
    case 'W':
        if (m_config.confirmsCalibration)
            reply(padded(bytesOf({Lead1, 'W', 0, 0xAA})), letter, m_config.calibrationDelayMs);
        break;
    case 'Y':
        reply(padded(bytesOf({Lead1, 'Y', 0, quint8(m_config.lightOnFibre ? 0x10 : 0)})), letter);
        break;
    case 'I':
        // No reply is sent; the new register applies from the next block built, so a resend
        // between two blocks shifts the phase.
        readRegister(r);
        break;
    case '>': {
        QByteArray b = padded(bytesOf({Lead1, '>', 0}));
        putU32(b, 3, quint32(announcedPoints()));
        reply(b, letter);
        break;
    }
    case 'C': {
        const QByteArray started = padded(bytesOf({Lead1, '<', 0}));
        const int split = m_config.startReplySplitAt;
        // The acknowledgement is told from the data by its place, first after the request: no
        // garbage goes before it.
        if (!m_config.acknowledgesStart || m_neverAnswer.contains(letter)) {
            // The data follow the request at once.
        } else if (split > 0 && split < started.size()) {
            // The first bytes end one read, the rest begins the next.
            queue(started.left(split));
            // With a split at 3, three bytes go now and seven 30 ms later. The block queued below
            // is due at once but stands behind them in the outbox, so it cannot slip in between.
            queue(started.mid(split), 30);
        } else {
            queue(started);
        }
        m_streaming = true;
        m_longStage = false;
        sendBlock1();
        break;
    }
    case 'D':
        if (m_streaming)
            sendBlock1();
        break;
    case 'U':
        m_longStage = true;
        break;
    case 'A':
        m_streaming = false;
        reply(padded(bytesOf({Lead1, 'A', 0, 0x02})), letter);
        break;
    default:
        break; // 'M', the service command, is not answered
    }
}

// The extended layout packs several values into a byte: 0x83 in byte 4 means pulse code 3 and fine
// phase 2. The plain layout gives each value its own byte and has no fine phase, so that is
// cleared to keep an old one from shifting the pass.
void SimSerialInstrument::readRegister(const QByteArray &r)
{
    if (m_config.extended) {
        const quint8 r0 = quint8(r[3]), r1 = quint8(r[4]), r2 = quint8(r[5]), r3 = quint8(r[6]);
        m_rangeCode = r0 >> 4;
        m_pulseCode = r1 & 0x0F;
        m_finePhase = r1 >> 6;
        m_phase = r2 & 0x0F;
        m_channel = r3 & 0x0F;
    } else {
        m_rangeCode = quint8(r[4]);
        m_pulseCode = quint8(r[5]);
        m_phase = quint8(r[7]);
        m_finePhase = 0;
        m_channel = quint8(r[10]);
    }
    m_registers << QList<int>{m_rangeCode, m_pulseCode, m_phase, m_finePhase, m_channel};
}

// Range code 7 knows two positions and code 8 four; other codes divide the interval into sixths,
// with the fine phase bits adding half and a quarter of a sixth. Phase 3 with fine phase 1 gives
// 3.5 / 6, about 0.583.
double SimSerialInstrument::phaseOffset() const
{
    // Where the pass samples within one raw interval.
    if (m_rangeCode == 7)
        return m_phase == 0 ? 0.5 : 0.0;
    if (m_rangeCode == 8) {
        switch (m_phase) {
        case 7:
            return 0.25;
        case 6:
            return 0.5;
        case 0:
            return 0.75;
        default:
            return 0.0;
        }
    }
    const double fine = ((m_finePhase & 1) ? 0.5 : 0.0) + ((m_finePhase & 2) ? 0.25 : 0.0);
    return (m_phase + fine) / 6.0;
}

double SimSerialInstrument::metresPerPoint() const
{
    switch (m_config.deviceType) {
    case 1: {
        // Raw values come at 40 MHz up to range code 6, at half that for each code further;
        // finer resolutions interleave passes of other phases.
        const double rate = 40e6 / std::pow(2.0, qMax(0, m_rangeCode - 6));
        return SimFibre::metresPerPoint(int(std::lround(1e14 / (2.0 * rate))));
    }
    case 2: {
        const UdpProtocol::DeviceDescription &d = m_config.description;
        return SimFibre::metresPerPoint(TraceUnits::dataSpacingFor(m_rangeCode - 1, m_resolutionIndex,
                                                                   d.extendedRanges(), d.samplingVariant()));
    }
    default:
        return SimFibre::metresPerPoint(TraceUnits::dataSpacingByRange(m_rangeCode - 1));
    }
}

int SimSerialInstrument::wavelength() const
{
    if (m_config.deviceType == 1)
        return m_channel == 1 ? m_config.secondWavelength : m_config.wavelength;
    if (m_config.deviceType == 2) {
        const UdpProtocol::DeviceDescription &d = m_config.description;
        // The wave code is looked up by its place: with the codes 3 and 7 of type2(), code 7 gives
        // the second wavelength, 1550. A code not in the list, or one without a wavelength at its
        // place, falls back to the description's own wavelength().
        const int at = d.waveCodes.indexOf(m_waveCode);
        return at >= 0 && at < d.wavelengths.size() ? d.wavelengths[at] : d.wavelength();
    }
    return m_config.wavelength;
}

// Must run before each block is computed, because the register, the wave code or the configuration
// may have changed since the last one. The pulse goes in as an index, one below the code.
void SimSerialInstrument::aimFibre()
{
    m_fibre.setPulse(m_pulseCode - 1, metresPerPoint());
    m_fibre.setWavelength(wavelength());
}

int SimSerialInstrument::announcedPoints() const
{
    if (m_config.pointsPerBlock != AsTheRangeNeeds)
        return int(qMin(m_config.pointsPerBlock, quint32(INT_MAX)));
    // Type 1: the range code's range; its first code covers the two short ranges too.
    const int rangeIndex = m_rangeCode - 1;
    const bool extended = m_config.deviceType == 2 && m_config.description.extendedRanges();
    return SimFibre::pointsFor(SimFibre::rangeMetres(rangeIndex, extended), metresPerPoint());
}

int SimSerialInstrument::blockValues() const
{
    // The size error applies here only, so the announced count stays as it was: 100 announced
    // points and an error of -3 give 97 values. The result does not go below 0.
    return qMax(0, announcedPoints() + m_blockSizeError);
}

// Raw values take four bytes each, after a two-byte wavelength when the options are answered: 100
// values make 402 bytes, or 400 without it.
void SimSerialInstrument::sendBlock1()
{
    aimFibre();
    const QVector<quint32> raw =
        m_fibre.rawPass(blockValues(), metresPerPoint(), phaseOffset(), m_longStage ? LongStageGain : 1.0);
    QByteArray block;
    if (m_config.answersOptions) {
        block.resize(2);
        putU16(block, 0, m_channel == 1 ? m_config.secondWavelength : m_config.wavelength);
    }
    const int at = block.size();
    block.resize(at + 4 * raw.size());
    for (int i = 0; i < raw.size(); ++i)
        putU32(block, at + 4 * i, raw[i]);
    queue(block);
    ++m_blocksSent;
}

// --- type 2: bare letters --------------------------------------------------------------------------------

void SimSerialInstrument::handleType2(const QByteArray &r)
{
    const char letter = r[0];
    const QByteArray head = QByteArray(1, letter) + QByteArray(1, '\0');
    switch (letter) {
    case 'h':
        reply(QByteArray("h\x01", 2) + (m_config.descriptionBytes.isEmpty()
                                            ? UdpProtocol::encodeDeviceDescription(m_config.description)
                                            : m_config.descriptionBytes),
              letter);
        break;
    case 'g':
        // Byte 2 is inverted: 0 reports light on the fibre, 1 none.
        reply(padded(head + char(m_config.lightOnFibre ? 0 : 1)), letter);
        break;
    case 'f': {
        m_waveCode = quint8(r[2]);
        m_rangeCode = quint8(r[4]); // range index + 1
        m_pulseCode = quint8(r[5]); // pulse index + 1
        m_resolutionIndex = quint8(r[6]);
        QByteArray b = padded(head);
        putU32(b, 2, quint32(announcedPoints()));
        reply(b, letter);
        break;
    }
    case 'j':
        reply(padded(head), letter);
        break;
    case 'i':
        // An acknowledgement first, the quality when the test is done.
        reply(padded(QByteArray("i\x01", 2)), letter);
        reply(padded(head + char(m_config.quality)), letter, 100);
        break;
    case 'd':
        reply(padded(head), letter);
        m_streaming = true;
        m_blockNumber = 0;
        m_sinceBlock.restart();
        break;
    case 'e':
        // Packets already in the outbox still go, ahead of this acknowledgement.
        m_streaming = false;
        reply(padded(head), letter);
        break;
    default:
        break;
    }
}

void SimSerialInstrument::sendBlock2()
{
    m_sinceBlock.restart();
    aimFibre();
    const QVector<quint16> levels = m_fibre.levels(blockValues(), metresPerPoint());
    // Each packet is a write of its own, as the instrument sends them; the gap keeps them apart.
    // Joined, the block's packets go in one write.
    QByteArray joined;
    int packets = 0;
    // With 2500 levels and 1024 to a packet, the packets hold 1024, 1024 and 452 and are due after
    // 0, 2 and 4 ms at the default gap. levelsPerPacket must be above 0, or the loop would not
    // advance.
    for (int first = 0; first < levels.size(); first += m_config.levelsPerPacket) {
        const int n = qMin(m_config.levelsPerPacket, levels.size() - first);
        QByteArray packet(4 + 2 * n, '\0');
        packet[0] = 'd';
        // The number is the block's, the same in all its packets, and wraps to 0 after 65535.
        putU16(packet, 2, quint16(m_blockNumber));
        for (int i = 0; i < n; ++i)
            putU16(packet, 4 + 2 * i, levels[first + i]);
        if (m_config.joinPackets)
            joined += packet;
        else
            queue(packet, packets * m_config.packetGapMs);
        ++packets;
        // A new start does not reset m_blocksSent, so only the very first block of the
        // instrument's life is cut. The packet count is at least 1 here, so a setting of 0 cuts
        // nothing.
        if (m_blocksSent == 0 && packets == m_config.cutFirstBlockAfter)
            break;
    }
    if (!joined.isEmpty())
        queue(joined, 0);
    // Restarted once the block is built, so that time spent computing it does not make the next
    // one due at once.
    m_sinceBlock.restart();
    ++m_blockNumber;
    ++m_blocksSent;
}

// --- type 3: 0x37 and a code ---------------------------------------------------------------------------

QByteArray SimSerialInstrument::identity3() const
{
    // Same fields as identity1 without the calibration byte, each one byte earlier: serial number
    // at 3 instead of 4, name at 10 instead of 11.
    QByteArray b(64, '\0');
    b[0] = char(Lead3);
    b[1] = 0x04;
    putU32(b, 3, m_config.serialNumber);
    putText(b, 10, m_config.name, 13);
    b[23] = char(m_config.wavelengthCount);
    putU16(b, 24, m_config.wavelength);
    b[37] = char(m_config.modelCode);
    return b;
}

void SimSerialInstrument::handleType3(const QByteArray &r)
{
    const char code = r[1];
    switch (quint8(code)) {
    case 0x04:
        reply(identity3(), code);
        break;
    case 0x01: {
        // Raised by 1 so that type 3 shares the code-based calculations: index 4 becomes code 5,
        // and metresPerPoint and announcedPoints take the 1 off again.
        m_rangeCode = quint8(r[4]) + 1; // sent as the range index
        m_pulseCode = quint8(r[5]);
        QByteArray b = padded(bytesOf({Lead3, 0x01}));
        putU32(b, 2, quint32(announcedPoints()));
        reply(b, code);
        m_streaming = true;
        sendBlock3();
        break;
    }
    case 0x05:
        if (m_streaming)
            sendBlock3();
        break;
    case 0x00:
        m_streaming = false;
        reply(padded(bytesOf({Lead3, 0x00})), code);
        break;
    default:
        break; // 0x02, the service command, is not answered
    }
}

void SimSerialInstrument::sendBlock3()
{
    aimFibre();
    const QVector<quint16> levels = m_fibre.levels(blockValues(), metresPerPoint());
    QByteArray block(2 * levels.size(), '\0');
    for (int i = 0; i < levels.size(); ++i)
        putU16(block, 2 * i, levels[i]);
    if (m_config.splitLevelsOddly && block.size() > 3) {
        // A level's two bytes in two reads.
        const int half = (block.size() / 4) * 2 + 1;
        queue(block.left(half), 60);
        queue(block.mid(half), 70);
    } else {
        queue(block, 60); // after the worker's pause that follows the parameter reply
    }
    ++m_blocksSent;
}
