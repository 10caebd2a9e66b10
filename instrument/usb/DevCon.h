#pragma once

#include "instrument/protocol/DroppedBlocks.h"
#include "instrument/usb/DevConPasses.h"
#include "instrument/usb/UsbMeasurementWorker.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>

/// Bounds and pauses of a USB measurement, in ms. Every wait for the instrument is bounded by
/// one of them; tests shorten them.
struct DevConTimings {
    int replyMs = 2000;         ///< an awaited reply (active fibre, parameters, dimension, quality)
    int qualityReplyMs = 10000; ///< device type 2's connection-quality test
    int stopReplyMs = 2000;     ///< the stop acknowledgement
    int stopResendMs = 100;     ///< the stop request is sent again this often while awaited
    int dataSilenceMs = 5000;   ///< no data for this long ends the measurement
    int readSliceMs = 50;       ///< longest wait for readable input between checks of the stop request
    int registerPauseMs = 500;  ///< device type 1 after the parameter request
    int commandGapMs = 50;      ///< after the other parameter and start commands
    int drainQuietMs = 20;      ///< a dropped block's rest: read until quiet this long
    int hidReportMs = 1000;     ///< one wait for a HID input report
    int hidHalfBlockMs = 1000;  ///< a stop while a HID block is half received waits this long for its rest
};

/// A monotonic clock in ms: the elapsed time of averaged measurements. Tests run it faster.
using DevConClock = std::function<qint64()>;

// One measurement on a USB instrument (device types 1 to 4) from start to end: the parameter
// and start commands, the optional active-fibre and connection-quality checks, the data
// received over the serial link or HID reports, raw data turned into levels through the
// trace-processing library, a ChangeProgress per finished block, the automatic choice of range,
// the stop exchange, and exactly one Stopped (preceded by MeasurementProblem when something
// went wrong, followed by FiberIsActive or DeviceDisconnected when that ended it).
//
// Threads: Init runs on the GUI thread before Start; Start runs on a pool thread until the
// measurement has ended; StopMeasurement may come from any thread at any time (an atomic flag
// that only Init clears). Owns nothing of the link; it is the link's only user while Start runs.
class DevCon : public UsbMeasurementWorker
{
    Q_OBJECT

public:
    explicit DevCon(QObject *parent = nullptr);
    DevCon(const DevConTimings &timings, DevConClock clock, QObject *parent = nullptr);
    ~DevCon() override;

    void Init(const UsbMeasurementSetup &setup) override;
    void Start() override;
    void StopMeasurement() override;

    /// The steady clock of the machine.
    static DevConClock systemClock();

private:
    enum class Ending { Stopped, Disconnected, FibreActive };
    /// How a run of a type's loop ended: the measurement is over, or it starts again from the
    /// type's first command (automatic range step, quality test done, second wavelength).
    enum class Next { End, Again };
    enum class Wait { Reply, Timeout, UserStop, Gone };

    // shared rules (DevCon.cpp)
    Ending run();
    Ending fail(const QString &reason);
    /// How a wait for a reply ends the measurement, if it does (nothing when the reply came).
    std::optional<Ending> endingOfWait(Wait wait, const QString &silenceReason);
    bool stopRequested() const { return m_userStop.load() || m_endRun; }
    void startAveraging();
    void progress(int &elapsed, int &percent);
    /// The automatic range step on a finished block.
    void checkNoiseRange(const QVector<quint16> &levels);
    /// After the instrument has stopped: end, or start again for the automatic measurement.
    Next afterStopShared();
    void report(const QVector<quint16> &levels, int points, quint16 smallest, quint16 largest, int elapsed,
                int percent, short wave);
    void filterNoise(quint16 *levels, int points, int spacing);
    bool libraryReady(const QString &needs);

    // serial link (DevConSerialLink.cpp)
    bool write(const QByteArray &bytes);
    void pause(int ms);
    /// Waits for a reply that begins with prefix and holds at least size bytes, anywhere in
    /// what arrives; bytes after it (replyLength from its start) stay for the data loop.
    Wait awaitReply(const QByteArray &prefix, int size, int boundMs, QByteArray &reply, int replyLength = 10);
    /// Sends the stop request until a read begins with the acknowledgement.
    Wait awaitStop(const QByteArray &request, const QByteArray &ack);
    /// How a block loop ends once its stop request is answered (or not); what follows is
    /// decided by following only when nothing has failed.
    Ending endAfterStop(Wait stopped, Next &next, Next (DevCon::*following)());
    /// Hands what the instrument sends to take until the user stops; take answers false when
    /// the instrument is gone. Disconnected when it has vanished; nothing when the user stopped
    /// or the instrument fell silent (then with the reason noted).
    std::optional<Ending> receiveUntilStop(const std::function<bool(const QByteArray &)> &take);
    /// Next data from the link: what is left from a reply first, then reads. Empty on a slice
    /// without data. Sets gone when the instrument has vanished.
    QByteArray readData(bool &gone);
    /// Reads and drops what keeps arriving until the link is quiet.
    void drain();
    bool dataSilent() const;
    void dataArrived();
    static qint64 realMs();
    QString stopFailure() const;

    // device type 1 (DevConType1.cpp)
    Ending measureUsbCdc();
    std::optional<Ending> checkActiveFibre1();
    std::optional<Ending> setUpType1();
    Ending receiveUsbCdc(Next &next);
    bool takeType1Bytes(QByteArray chunk);
    void processDrawData();
    void finishSet();
    Next afterStopType1();
    DevConPasses::Register makeRegister() const;

    // device types 2 and 3 (DevConType23.cpp)
    Ending measureOtdrCdc();
    Ending receiveOtdrCdc(Next &next);
    void takeType2Packet(const QByteArray &packet);
    bool isThisOrNextType2Block(int number) const;
    void openType2Packet(int number);
    void appendType2Levels(const char *bytes, int size);
    Ending measureUsbCdcH();
    Ending receiveUsbCdcH(Next &next);
    /// Progress, the noise filter when asked, then the automatic range check or the block's report.
    /// The smallest and largest level are taken after the filter over the points, or, when
    /// rangeLevels is above 0, before it over that many levels.
    void finishLevelsBlock(int points, int spacing, bool filter, int rangeLevels = 0);
    bool pointsUsable(quint32 points, quint32 limit);

    // device type 4 (DevConHid.cpp)
    Ending measureHid();
    void takeHidReport(const QByteArray &input);

    DevConTimings m_timings;
    DevConClock m_clock;
    UsbMeasurementSetup m_setup;
    int m_type = 0;
    bool m_extended = false;
    quint8 m_variant = 0;
    MeasurementParameters m_mp;

    std::atomic<bool> m_userStop{false}; ///< the user's stop: set any time, cleared only by Init
    bool m_endRun = false;               ///< this run ends (averaging done, range checked, quality taken)
    bool m_automatic = false;
    bool m_checkQuality = false;
    bool m_checkActive = false;
    bool m_autoAccepted = false;
    bool m_secondPassDone = false;
    int m_averagingIndex = 0;
    qint64 m_startMs = 0;
    int m_totalSeconds = 0;
    QString m_problem; ///< why the measurement ended early; empty when it did not

    // serial input
    QByteArray m_input;             ///< bytes read but not yet taken
    int m_skip = 0;                 ///< bytes of a reply's padding still to come and be dropped
    qint64 m_lastDataMs = 0;        ///< real time of the last data byte (silence bound)
    QByteArray m_block;             ///< bytes of the block being received
    quint32 m_points = 0xFFFFFFFFu; ///< points per block
    DroppedBlocks m_dropped;        ///< blocks of this measurement dropped as unusable

    // device types 2, 3 and 4: the levels of the block being received
    QVector<quint16> m_levels;

    /// Device type 1: the pass register, the stages of a block and its raw sums.
    struct UsbCdcState {
        DevConPasses::Register passRegister;
        int mode = 0;
        int rangeCode = 0;
        int pass = 0;
        bool awaitStart = true;
        QByteArray beforeStart; ///< first bytes after the start request that may begin its acknowledgement
        bool longStage = false;
        int blockWave = -1; ///< wavelength of the block being received; -1 before its bytes came
        QByteArray waveBytes;
        QVector<quint64> sums;
        QVector<quint16> levelsA;
        QVector<quint16> levelsB;
        QVector<quint32> raw;
    };
    /// Device type 2: the numbered packets of a block.
    struct OtdrCdcState {
        int blockNumber = 0;
        char packetMark = 0; ///< the byte after 'd' in the packets of this measurement
    };
    /// Device type 4: the four input reports of a block.
    struct HidState {
        QByteArray block;
        int nextPacket = 0; ///< the packet expected next; 0: none of a block seen
        int header = 0;
    };
    UsbCdcState m_type1;
    OtdrCdcState m_type2;
    HidState m_type4;
};
