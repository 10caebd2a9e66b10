#pragma once

#include "instrument/protocol/UdpProtocol.h"
#include "sim/SimFibre.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUdpSocket>

// A network instrument on a UDP socket bound to 127.0.0.1 (a free port): it answers discovery,
// connect, take-over, keep-alive, disconnect and the commands, and sends measurement blocks in
// packets, leaving out chosen packets on the first sending so that the worker must ask for them
// again. Event driven: it runs on the thread that made it (the test's), while that thread's
// event loop runs. Every datagram it sends goes to a loopback sender.
class SimNetworkInstrument : public QObject
{
    Q_OBJECT

public:
    enum LevelProfile {
        Ramp,      ///< level i of block b = 1000 + i + b
        EarlyEdge, ///< the trace leaves the noise at once: the automatic range steps down
        Fibre      ///< the simulated fibre, with fresh noise in every block
    };

    struct Config {
        UdpProtocol::DeviceDescription description;
        bool controlledElsewhere = false;
        std::array<quint8, 4> controllerAddress{{192, 168, 1, 20}};
        bool releaseOnTakeOver = true;
        quint8 connectStatus = 0;       ///< 0 accepts
        quint16 largestDatagram = 1024; ///< header included
        int connectReplyDelayMs = 0;
        bool answerKeepAlive = true;
        quint32 pointsPerBlock = 0;   ///< 0: as many as cover the range chosen at the resolution chosen
        QSet<int> dropOnFirstSending; ///< packet indexes left out of each block's first sending
        int incompleteBlocks = 0;     ///< the first blocks lack their last packet; the next follows unasked
        quint32 firstBlockId = 0;
        int blockIntervalMs = 5;
        int parameterReplyDelayMs = 0;
        bool lightOnFibre = false;
        char quality = 2;
        bool answerStop = true;
        LevelProfile levels = Ramp;
        QString bindAddress = QStringLiteral("127.0.0.1"); ///< a loopback address
        quint16 bindPort = 0;                              ///< 0: a free port
    };

    explicit SimNetworkInstrument(const Config &config, QObject *parent = nullptr);

    static Config defaultConfig();
    Config &config() { return m_config; }
    QString address() const { return m_config.bindAddress; }
    /// Why the socket could not be bound to the address and port asked for; empty when it is.
    QString bindError() const { return m_bindError; }
    quint16 port() const { return m_socket.localPort(); }
    /// A muted instrument answers nothing and sends no packets.
    void setMuted(bool muted);
    /// Answers a discovery message that reached it another way (the simulated broadcast).
    void answerDiscovery(const QHostAddress &sender, quint16 senderPort, quint32 id);
    /// The levels of block number b as the instrument measures them.
    QVector<quint16> blockLevels(int blockNumber) const;
    /// How the last parameters sample the fibre (the points those of the configuration, if set).
    SimFibre::Sampling sampling() const;
    /// The wavelength (nm) of a wave code of the description.
    int wavelengthOf(quint8 waveCode) const;
    static QByteArray datagram(quint8 type, quint32 id, const QByteArray &payload, quint16 packetIndex = 0,
                               bool idGiven = false);

    // --- what the instrument saw ----------------------------------------------------------
    int keepAlivesReceived = 0;
    int disconnectsReceived = 0;
    int takeOversReceived = 0;
    int blocksAcknowledged = 0;
    int packetsResent = 0;
    QList<QByteArray> bitmapsReceived;
    QList<UdpProtocol::ParameterCommand> parameterCommands;
    QByteArray commandLetters;
    QHostAddress controller;
    quint16 controllerPort = 0;

private:
    void readPending();
    void handle(const QByteArray &bytes, const QHostAddress &sender, quint16 senderPort);
    void handleCommand(const UdpProtocol::Datagram &request, const QHostAddress &sender, quint16 senderPort);
    void handleBitmap(const UdpProtocol::Datagram &request);
    void reply(quint8 type, quint32 id, const QByteArray &payload, const QHostAddress &to, quint16 toPort);
    UdpProtocol::DeviceInfoRecord record(bool controlled) const;
    void startBlock();
    void sendPacket(int index);

    Config m_config;
    QString m_bindError;
    mutable SimFibre m_fibre; ///< Fibre levels; its noise goes on from block to block
    QUdpSocket m_socket;
    bool m_muted = false;
    bool m_sending = false;
    int m_blockNumber = 0;
    quint32 m_blockId = 0;
    bool m_blockAcknowledged = true;
    UdpProtocol::BlockLayout m_layout;
    UdpProtocol::ParameterCommand m_parameters; ///< the last ones received
    QVector<quint16> m_levels;
    QHostAddress m_peer;
    quint16 m_peerPort = 0;
};
