#pragma once

#include "document/MeasuredBlock.h"
#include "document/MeasurementParameters.h"
#include "instrument/protocol/DroppedBlocks.h"
#include "instrument/protocol/UdpProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class QUdpSocket;

/// One instrument found by discovery.
struct DeviceAddress {
    QString address; ///< dotted IPv4 text as received
    quint16 port = 0;
};

/// The time constants of the link, in ms. The defaults are the instrument's; tests shorten them.
struct EthernetTimings {
    int pollMs = 5;                    ///< between looks at the request queue
    int replyTimeoutMs = 2000;         ///< one reply wait (discovery, connect, commands)
    int replyWaitLimitMs = 20000;      ///< bound of a repeated wait for one command's reply
    int discoveryLimitMs = 10000;      ///< bound of a whole discovery, however many answer
    int idleReceiveMs = 100;           ///< receive while idle and connected
    int keepAliveAfterMs = 10000;      ///< silence before the first keep-alive probe
    int keepAliveEveryMs = 1000;       ///< between probes
    int connectionLostAfterMs = 20000; ///< silence after which the link is lost
    int packetTimeoutMs = 500;         ///< within a block: ask again for the missing packets
    int blockTimeoutMs = 1000;         ///< least wait before a late block is asked for again
    int firstBlockTimeoutMs = 5000;    ///< wait before the first block of a measurement is asked for
    int dataSilenceMs = 20000;         ///< no packet of the measurement for this long ends it
    int averagingSecondMs = 1000;      ///< one second of an averaged measurement's clock
    int disconnectReplyMs = 500;       ///< per disconnect try
    int commandGapMs = 50;             ///< after sending a parameter, quality or start command
    int stopThreadWaitMs = 10000;      ///< bound of StopThread's wait for the loop
    int wakeSliceMs = 20;              ///< longest single socket wait: how soon a stop is seen
};

// The worker of network instruments (device type 5): discovery, connect, take-over, keep-alive,
// measurements with retransmission of lost packets, disconnect.
//
// Threads: the object lives on the GUI thread (no parent); its loop StartEthernetThread runs as
// one task of the global thread pool for the whole run and alone owns the socket, the identity
// of the connected instrument and the block transfer. The GUI thread steers it only through the
// Request* calls, StartMeasurementP, StopMeasurement and StopThread, which queue a request under
// the lock or set an atomic flag. Every report is a signal emitted on the loop's thread, so it
// reaches GUI-thread receivers queued. Only datagrams from the target instrument are taken
// (any sender during discovery).
class Ethernet : public QObject
{
    Q_OBJECT

public:
    /// Loop states; a request names the state to enter.
    enum State {
        Idle = 0,
        Information = 1,
        Measuring = 2,
        Discovering = 3,
        Connecting = 4,
        Disconnecting = 5,
        TakingOver = 6
    };

    explicit Ethernet(const EthernetTimings &timings = EthernetTimings(), QObject *parent = nullptr);
    /// Ends the loop if it still runs and waits for it: the loop never outlives the object.
    ~Ethernet() override;

    /// The main window; kept for the device manager, not used by the worker.
    /// Where discovery messages go (default: the environment, else the broadcast address).
    void setDiscoveryTarget(const QString &address, quint16 port);

    /// Runs StartEthernetThread as a task of the global thread pool. Call once.
    void startOnPool();

    // --- requests (GUI thread) ---------------------------------------------------------------
    /// Forgets the found instruments and discovers anew.
    void RequestDiscovery();
    /// Connects to the found instrument at index; UnableToConnect for an index not in the list.
    void RequestConnect(int index);
    void RequestConnectAddress(const QString &address, quint16 port);
    void RequestTakeOver(const QString &address, quint16 port);
    /// Disconnects from the target; DeviceDisconnected when there was one.
    void RequestDisconnect();
    /// Asks the connected instrument for its description ('h'); DeviceConnected on an answer.
    void RequestInformation();

    QList<DeviceAddress> foundDevices() const;
    /// The worker's UDP port; 0 until the loop has bound its socket.
    quint16 localPort() const { return m_localPort.load(); }
    bool isConnected() const { return m_connected.load(); }
    int state() const { return m_state.load(); }
    /// False once the loop has ended (or before it started).
    bool isLoopRunning() const { return m_loopStarted.load() && !m_loopFinished.load(); }

public slots:
    /// The loop; runs until StopThread. Pool thread.
    void StartEthernetThread();
    /// Ends the running measurement (Stopped follows once). Any thread; meant for a direct call.
    void StopMeasurement();
    /// Starts a measurement: byte 5 automatic, byte 6 connection-quality check, byte 7 active-fibre
    /// check. Every call ends with exactly one Stopped.
    void StartMeasurementP(MeasurementParameters mp);
    /// Disconnects and ends the loop; waits for it within the timings' bound. GUI thread.
    void StopThread();

signals:
    void ChangeProgress(MeasuredBlock block);
    void Stopped();
    void DeviceConnected(bool hasmoreranges, uchar hasmoreres, short nw, ushort nwl, QList<short> waves,
                         QList<unsigned char> wavesid, QString otdr, QString mfid, QString omid);
    void DeviceDetected(QString ipport, int tcpdevid, QString waves, QString otdr, QString mfid,
                        QString omid);
    void UnableToConnect();
    /// The instrument accepted the connection but announced a datagram size the worker cannot
    /// receive; UnableToConnect follows.
    void DatagramSizeRefused(int largestDatagram);
    void DeviceDisconnected();
    void FiberIsActive();
    void FiberQualitySignal(int qual);
    void ReconnectRequest(QString reqstring, QString ip, ushort port);
    /// Why the measurement ended early, or what went wrong during it, in words; at most once per
    /// measurement, just before its Stopped.
    void MeasurementProblem(QString reason);

private:
    struct Request {
        int state = Idle;
        QString address;
        quint16 port = 0;
        bool manual = false;         ///< the target was typed in
        bool userDisconnect = false; ///< a disconnect asked for by the user (else: shut-down)
        MeasurementParameters mp;
    };
    /// Receive results below 0 (0 and above: the payload length).
    enum ReceiveCode {
        Timeout = -1,
        Foreign = -2,
        KeepAliveAnswer = -3,
        ConnectionLost = -4,
        Malformed = -5,
        Interrupted = -6
    };
    struct Received {
        UdpProtocol::Header header;
        QByteArray payload;
        QHostAddress sender;
        quint16 senderPort = 0;
    };
    enum class ReplyStatus { Reply, NoReply, Lost, Interrupted };
    struct Exchange {
        ReplyStatus status = ReplyStatus::NoReply;
        QByteArray payload;
    };
    enum class Resend { Never, AfterEachReceive };
    enum class Outcome { Finished, Restart, Ended };

    void enqueue(const Request &request);
    bool takeRequest(Request &request);
    void runState(const Request &request);
    bool shouldEnd() const { return m_shutdown.load(); }

    // link (EthernetLink.cpp)
    void SendDatagram(const QByteArray &payload, quint8 type, qint64 id, const QString &address,
                      quint16 port);
    void SendCommand(const QByteArray &command);
    int ReceiveDatagram(int timeoutMs, Received &out, bool interruptOnStop = false);
    int ReceiveReply(int timeoutMs, Received &out, bool interruptOnStop = false);
    void ReceiveIdle();
    /// Keep-alive probes and the loss of the link; ConnectionLost or 0.
    int checkSilence();
    void heardFromInstrument();
    void loseLink();
    bool isFromTarget(const Received &datagram) const;
    void setTarget(const QString &address, quint16 port);
    void clearTarget() { setTarget(QString(), 0); }
    bool hasTarget() const { return !m_targetAddress.isEmpty(); }

    // discovery, connect, disconnect (EthernetConnect.cpp)
    void Discover();
    void ConnectTarget(bool takeOver);
    void failConnect();
    void Disconnect(bool userDisconnect);
    void RequestInformationReply();
    void ParseDeviceRecord(const UdpProtocol::DeviceDescription &description);
    void emitDeviceConnected();

    // measurement (EthernetMeasurement.cpp)
    void runMeasurement(const MeasurementParameters &mp);
    Outcome StartMeasurement();
    Outcome MeasurementLoop();
    int ReceiveDataPacket(Received &packet);
    void SendPacketBitmap();
    void openBlock(quint32 id);
    void restartPacketDeadline() { m_packetDeadline.setRemainingTime(m_receiveTimeoutMs); }
    void storePacket(const Received &packet);
    void finishBlock();
    void startAveragingClock();
    bool BuildParameterCommand(QByteArray &command) const;
    Exchange exchange(const QByteArray &command, char letter, int minimumSize, Resend resend, int gapMs,
                      bool interruptOnStop, int limitMs);
    /// The end of a set-up exchange that brought no reply: the measurement ends with the reason.
    Outcome noReply(const Exchange &reply, const QString &reason);
    void askAgain();
    /// How long after a block the next one is overdue: twice the instrument's own pace, and
    /// never sooner than the block time-out.
    int overdueAfterMs() const;
    bool averagingTimeIsUp(qint64 graceMs) const;
    void fail(const QString &reason);
    void reportStopped();

    const EthernetTimings m_timings;

    // --- shared with the GUI thread -------------------------------------------------------------
    mutable QMutex m_lock; ///< guards the three fields below
    QList<Request> m_requests;
    QList<DeviceAddress> m_found;
    std::pair<QString, quint16> m_discoveryTarget;

    std::atomic<int> m_state{Idle};
    std::atomic<bool> m_userStop{false}; ///< stop request of the user
    std::atomic<bool> m_shutdown{false}; ///< the loop ends after its current state
    std::atomic<bool> m_shutdownAcknowledged{false};
    std::atomic<bool> m_loopStarted{false};
    std::atomic<bool> m_loopFinished{false};
    std::atomic<bool> m_connected{false};
    std::atomic<quint16> m_localPort{0};

    // --- loop thread only -------------------------------------------------------------------------
    QUdpSocket *m_socket = nullptr;
    QString m_targetAddress; ///< empty when none
    QHostAddress m_targetHost;
    quint16 m_targetPort = 0;
    bool m_acceptAnySender = false;
    bool m_manualConnect = false;
    QElapsedTimer m_lastHeard; ///< since the last datagram from the instrument
    QElapsedTimer m_lastProbe; ///< since the last keep-alive probe; invalid: none since
    quint16 m_largestPayload = 0;

    UdpProtocol::DeviceDescription m_description;
    bool m_extendedRange = false;
    quint8 m_samplingVariant = 0;
    QList<unsigned char> m_waveCodes;

    MeasurementParameters m_mp;
    bool m_automatic = false;
    bool m_checkActiveFibre = false;
    bool m_checkQuality = false;
    quint8 m_averagingInUse = 0; ///< 0 live
    int m_totalSeconds = 0;
    QElapsedTimer m_measurementClock;
    bool m_autoAccepted = false;
    bool m_blockLoopEnd = false; ///< set by the worker itself: timed end or range check
    bool m_stopReported = false;
    QString m_problem;             ///< why the measurement ended early; empty when it did not
    DroppedBlocks m_droppedBlocks; ///< blocks of this measurement abandoned incomplete
    QElapsedTimer m_lastPacket;    ///< since the last packet of the measurement from the instrument

    UdpProtocol::BlockLayout m_layout;
    UdpProtocol::PacketMap m_map;
    QVector<quint16> m_block; ///< 0.001 dB
    quint16 m_minLevel = 0xFFFF;
    quint16 m_maxLevel = 0;
    quint32 m_blockId = 0;
    bool m_haveBlock = false; ///< a block was opened in this measurement
    bool m_blockClosed = true;
    bool m_blockComplete = false;
    int m_repeats = 0;
    int m_receiveTimeoutMs = 0;
    QElapsedTimer m_sinceBlock; ///< since the start, then since the last complete block
    qint64 m_blockPaceMs = -1;  ///< between the last two complete blocks (the first: since the start)
    /// When the missing packets are asked for again. Only the instrument's own packets move it,
    /// so that other traffic cannot put the request off.
    QDeadlineTimer m_packetDeadline;
};

Q_DECLARE_METATYPE(DeviceAddress)
