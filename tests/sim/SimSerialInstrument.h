#pragma once

#include "instrument/protocol/UdpProtocol.h"
#include "sim/SimFibre.h"
#include "sim/SimPty.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <mutex>

// A USB serial instrument of device type 1, 2 or 3 on a pseudo-terminal. It speaks the framing
// of its type: identification, options, calibration, service, the active-fibre and quality
// checks, parameters, dimension, start, data blocks of the simulated fibre (raw detector values
// for type 1, levels for types 2 and 3) and stop. Faults on request: unplug, silence, replies
// that never come, garbage before every reply, blocks a few values short or long.
//
// Threads: it serves the pty on the pty's own thread. The test's thread changes its behaviour
// through the setters and reads what it saw through the accessors; both take its lock.
class SimSerialInstrument
{
public:
    /// Points per block as many as cover the range chosen at the instrument's sampling.
    static constexpr quint32 AsTheRangeNeeds = 0xFFFFFFFFu;

    struct Config {
        int deviceType = 1;
        // identity of types 1 and 3
        quint32 serialNumber = 4021;
        QByteArray name = "Sim-OTDR";
        quint8 wavelengthCount = 1;
        quint16 wavelength = 1310;
        quint8 modelCode = 1;
        quint8 calibrationByte = 0;                 ///< type 1 identity byte 40 (0x11: calibrated)
        bool answersOptions = true;                 ///< type 1 options request
        quint8 optionsByte4 = 1;                    ///< above 1 (signed): extended ranges
        UdpProtocol::DeviceDescription description; ///< type 2 identity
        QByteArray descriptionBytes;                ///< type 2: sent instead when not empty
        // exchanges
        bool confirmsCalibration = true;
        int calibrationDelayMs = 20;
        bool lightOnFibre = false;
        quint8 quality = 0;
        // measurement
        quint32 pointsPerBlock =
            AsTheRangeNeeds;             ///< announced and sent; by default those that cover the range
        bool extended = false;           ///< type 1 register layout
        int blockIntervalMs = 20;        ///< type 2: between blocks
        int levelsPerPacket = 1024;      ///< type 2
        int packetGapMs = 2;             ///< type 2: between the packets of a block
        int cutFirstBlockAfter = 0;      ///< type 2: the first block ends after this many packets (0: whole)
        bool joinPackets = false;        ///< type 2: a block's packets in one write, as a late read gets them
        quint16 secondWavelength = 1550; ///< type 1: the wavelength of channel 1's blocks
        bool splitLevelsOddly = false;   ///< type 3: each block in two writes split inside a level
        bool acknowledgesStart = true;   ///< type 1: 0x13 '<' 0x00 before the data
        int startReplySplitAt = 0;       ///< type 1: the acknowledgement in two writes, split here (0: whole)
    };

    explicit SimSerialInstrument(const Config &config);
    ~SimSerialInstrument();

    static Config type1();
    static Config type2();
    static Config type3();
    /// The settings of type1(), type2() or type3() by the device type's number.
    static Config ofType(int deviceType);

    QString node() const { return m_pty.node(); }
    /// True while the instrument is plugged in (its pseudo-terminal open).
    std::shared_ptr<const std::atomic<bool>> presence() const { return m_pty.presence(); }
    int deviceType() const { return m_config.deviceType; }
    bool isValid() const { return m_pty.isValid(); }
    SimFibre &fibre() { return m_fibre; }

    // --- faults ---------------------------------------------------------------------------------
    void unplug() { m_pty.unplug(); }
    /// Answers nothing at all.
    void setSilent(bool silent);
    /// Requests of this key (type 1: the letter; type 3: the code; type 2: the letter) get no reply.
    void setNeverAnswer(const QByteArray &keys);
    /// Sent right before each reply, in the same write.
    void setGarbage(const QByteArray &bytes);
    /// Each data block carries this many values more (or, below 0, fewer) than announced.
    void setBlockSizeError(int values);
    void setConfig(const std::function<void(Config &)> &change);

    // --- what it saw -------------------------------------------------------------------------------
    /// Every request in the order received, each as its meaningful bytes (padding dropped).
    QList<QByteArray> requests() const;
    int count(const QByteArray &prefix) const;
    int blocksSent() const;
    /// The register of the last parameter request of type 1: range code, pulse code, phase,
    /// fine phase, channel.
    QList<int> lastRegister() const;
    /// Every register received (parameter requests and resends), as lastRegister gives one.
    QList<QList<int>> registers() const;
    /// Type 1: how many long-stage requests ('U') came.
    int longStageRequests() const;
    bool isStreaming() const;

private:
    void onBytes(const QByteArray &bytes);
    void onTick();
    int requestLength(const QByteArray &pending) const;
    void handle(const QByteArray &request);
    void handleType1(const QByteArray &r);
    void handleType2(const QByteArray &r);
    void handleType3(const QByteArray &r);
    /// Queues a reply (after the garbage, unless silent or never to be answered).
    void reply(const QByteArray &bytes, char key, int delayMs = 0);
    /// Queues bytes that the instrument sends by itself (data).
    void queue(const QByteArray &bytes, int delayMs = 0);
    void sendQueued();
    QByteArray identity1() const;
    QByteArray identity3() const;
    void readRegister(const QByteArray &r);
    double phaseOffset() const;
    void sendBlock1();
    void sendBlock2();
    void sendBlock3();
    int blockValues() const;
    /// The points of a block that the choices ask for (or the configured count).
    int announcedPoints() const;
    /// Where the instrument samples: type 1 raw values by the range code, type 2 by the
    /// resolution, type 3 by the range.
    double metresPerPoint() const;
    /// The pulse as the fibre sees it: at least one sample long, as the receiver's band allows.
    /// The wavelength (nm) the instrument measures at now.
    int wavelength() const;
    /// Sets the fibre to the pulse and wavelength chosen.
    void aimFibre();

    mutable std::mutex m_lock;
    Config m_config;
    bool m_silent = false;
    QByteArray m_neverAnswer;
    QByteArray m_garbage;
    int m_blockSizeError = 0;
    QList<QByteArray> m_requests;
    QByteArray m_pending;
    // measurement state (pty thread)
    int m_rangeCode = 5, m_pulseCode = 0, m_resolutionIndex = 3, m_phase = 0, m_finePhase = 0, m_channel = 0;
    quint8 m_waveCode = 0; ///< type 2: as the last 'f' chose it
    bool m_longStage = false;
    bool m_streaming = false;
    int m_blockNumber = 0;
    int m_blocksSent = 0;
    QList<QList<int>> m_registers;
    QElapsedTimer m_sinceBlock;
    QList<std::pair<qint64, QByteArray>> m_outbox; ///< (due in ms on m_clock, bytes), in order
    QElapsedTimer m_clock;
    SimFibre m_fibre;
    SimPty m_pty; ///< last: its thread stops before the rest goes
};

Q_DECLARE_METATYPE(SimSerialInstrument::Config)
