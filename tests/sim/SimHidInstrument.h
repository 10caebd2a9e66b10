#pragma once

#include "instrument/link/HidLink.h"
#include "sim/SimFibre.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// The USB HID instrument (device type 4), served in-process through the program's HID interface:
// it answers the identity report, streams blocks of levels of the simulated fibre in four input
// reports each after the start report, stops, and counts the service reports. Faults on request:
// unplug (the interface goes from the list and its reads and writes fail), silence, report
// lengths and a name length of the test's choosing.
//
// Threads: the program's thread (or its measurement worker) writes and reads reports; the test
// changes and inspects the instrument; both take its lock.
class SimHidInstrument
{
public:
    struct Config {
        QString path = QStringLiteral("/dev/hidraw-sim0");
        quint16 vendor = 0x0000;
        quint16 product = 0x0001;
        int inputLength = 2113;
        int outputLength = 65;
        quint32 serialNumber = 9009;
        QByteArray name = "Sim-HID";
        int nameLength = -1; ///< byte 8 of the identity; below 0: the name's length
        quint8 wavelengthCount = 1;
        quint16 wavelength = 1625;
        quint8 modelCode = 2;
        int headerByte = -1; ///< c of packet 0: the block has 4096 - c points; below 0: as the range needs
        int blockIntervalMs = 20;
        int packetsPerBlock = 4; ///< fewer: every block stops short after that many reports
        int identityDelayMs = 0; ///< the identity report comes this long after its request
    };

    SimHidInstrument();
    explicit SimHidInstrument(const Config &config);

    Config config() const;
    void setSilent(bool silent);
    /// false: the identity request goes unanswered, everything else is answered.
    void setAnswersIdentity(bool answers);
    void unplug();
    void setConfig(const Config &config);
    bool isPlugged() const;

    /// Every output report written, in order.
    QList<QByteArray> written() const;
    int count(quint8 command) const;
    bool isStreaming() const;
    /// The 4096 levels of the block last sent.
    QVector<quint16> lastBlock() const;
    /// The 4096 levels of each of the last blocks sent (at most 256), oldest first.
    QList<QVector<quint16>> sentBlocks() const;

    // --- the program's side (through SimHidHandle) -------------------------------------------
    bool write(const QByteArray &report);
    HidDevice::ReadResult read(QByteArray &report, int timeoutMs);

private:
    void queueIdentity();
    void queueBlock();
    /// c of the block: 4096 less the points that cover the range, as far as one byte can say.
    quint8 headerByte() const;
    QByteArray inputReport() const { return QByteArray(m_config.inputLength, '\0'); }

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    Config m_config;
    bool m_silent = false;
    bool m_answersIdentity = true;
    bool m_plugged = true;
    bool m_streaming = false;
    int m_rangeIndex = 3; ///< of the start report; the sampling follows it
    int m_pulseIndex = 3;
    QList<QByteArray> m_written;
    std::deque<QByteArray> m_reports;
    QVector<quint16> m_lastBlock;
    QList<QVector<quint16>> m_sentBlocks;
    QByteArray m_identityDue; ///< the identity report held back until m_sinceIdentity passes the delay
    QElapsedTimer m_sinceIdentity;
    QElapsedTimer m_sinceBlock;
    SimFibre m_fibre;
};

// The interfaces a test lets the device manager see: its simulated instruments and, beside
// them, interfaces of other ids that must be passed over.
class SimHidBackend : public HidBackend
{
public:
    QList<std::shared_ptr<SimHidInstrument>> instruments;
    QList<HidDeviceInfo> others{{QStringLiteral("/dev/hidraw-keyboard"), 0x046d, 0x0001},
                                {QStringLiteral("/dev/hidraw-vendor0"), 0x0000, 0x0002}};
    int opens = 0;

    QList<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const QString &path, QString *error) override;
};

Q_DECLARE_METATYPE(SimHidInstrument::Config)
