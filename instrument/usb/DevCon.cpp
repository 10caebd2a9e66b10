/*
 * Runs one measurement on a USB instrument and reports blocks, problems and the ending through
 * signals. Init copies the setup and must come before Start, which stays in run() until the
 * measurement is over; meanwhile StopMeasurement only raises a flag that ends it. run() resets the
 * state of the measurement and hands over to the routine for the device type, and the remaining
 * methods are the steps those routines share. An automatic measurement first makes trial passes to
 * find a range and then one averaging pass, with afterStopShared deciding after each stop whether
 * another pass follows.
 */
#include "instrument/usb/DevCon.h"

#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/protocol/AutoRange.h"
#include "instrument/usb/DevConProcessing.h"
#include "instrument/usb/UsbLog.h"

#include <QElapsedTimer>

#include <cmath>

namespace
{
// Averaging time in seconds by averaging index.
constexpr int AveragingSeconds[8] = {0, 15, 30, 60, 120, 180, 300, 600};

// An index outside the table counts as 0 seconds, which progress() treats as a measurement without
// a time limit.
int averagingSeconds(int index)
{
    return index >= 0 && index < 8 ? AveragingSeconds[index] : 0;
}
} // namespace

DevCon::DevCon(QObject *parent) : DevCon(DevConTimings(), systemClock(), parent) {}

// An empty clock is replaced by the system clock, so m_clock can be called without a check.
DevCon::DevCon(const DevConTimings &timings, DevConClock clock, QObject *parent)
    : UsbMeasurementWorker(parent), m_timings(timings), m_clock(clock ? std::move(clock) : systemClock())
{
}

DevCon::~DevCon() = default;

DevConClock DevCon::systemClock()
{
    // Held by a shared pointer so that copies of the returned function read the same timer and
    // keep it alive.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

void DevCon::Init(const UsbMeasurementSetup &setup)
{
    m_setup = setup;
    m_type = setup.identity.deviceType;
    m_extended = setup.identity.extendedRange;
    m_variant = setup.identity.samplingVariant;
    // A working copy: automatic mode overwrites its range, pulse and resolution, while m_setup
    // keeps what was asked for.
    m_mp = setup.parameters;
    m_automatic = setup.automatic;
    m_checkActive = setup.checkActiveFibre;
    m_checkQuality = setup.checkQuality;
    // The one place where a stop is forgotten: a stop that comes after this, even before the
    // task has begun, ends the measurement.
    m_userStop.store(false);
}

void DevCon::StopMeasurement()
{
    m_userStop.store(true);
}

void DevCon::Start()
{
    // The signals wait until run() has returned. The order is fixed: the problem text first, then
    // Stopped, which comes for every ending, and last the signal for a lost instrument or a live
    // fibre.
    const Ending ending = run();
    // One word per measurement, however many things went wrong.
    QString told = m_problem;
    if (m_dropped.total() > 0) {
        if (!told.isEmpty())
            told += QLatin1Char('\n');
        told += m_dropped.text();
    }
    if (!told.isEmpty())
        emit MeasurementProblem(told);
    emit Stopped();
    if (ending == Ending::Disconnected)
        emit DeviceDisconnected();
    else if (ending == Ending::FibreActive)
        emit FiberIsActive();
}

DevCon::Ending DevCon::run()
{
    if (m_automatic) {
        // Index 0 keeps progress() from reporting time during the trial passes. The chosen
        // averaging index stays in m_mp, where startAveraging() picks it up later.
        m_averagingIndex = 0;
        // The range has to be set first, because the default pulse and resolution are looked up
        // for it.
        m_mp.rangeIndex = quint8(myutils::lastRangeIndex(m_type, m_extended));
        m_mp.pulseIndex = quint8(myutils::defaultPulseIndex(m_type, m_extended, m_mp.rangeIndex));
        m_mp.resolutionIndex =
            quint8(myutils::defaultResolutionIndex(m_type, m_extended, m_variant, m_mp.rangeIndex));
    } else {
        startAveraging();
    }
    m_endRun = false;
    m_secondPassDone = false;
    m_problem.clear();
    m_dropped.clear();
    m_input.clear();
    m_lastDataMs = 0;
    switch (m_type) {
    case UsbProtocol::UsbCdc:
        // A missing port leaves the switch and ends in the common failure message below.
        if (!m_setup.port)
            break;
        return libraryReady(QStringLiteral("Logsx, LogsSH, NoiseFilter")) ? measureUsbCdc() : Ending::Stopped;
    case UsbProtocol::OtdrCdc:
        if (!m_setup.port)
            break;
        return measureOtdrCdc();
    case UsbProtocol::UsbCdcH:
        if (!m_setup.port)
            break;
        return libraryReady(QStringLiteral("NoiseFilter")) ? measureUsbCdcH() : Ending::Stopped;
    case UsbProtocol::Hid:
        if (!m_setup.hid)
            break;
        return libraryReady(QStringLiteral("NoiseFilter")) ? measureHid() : Ending::Stopped;
    default:
        break;
    }
    return fail(tr("No instrument is open for the measurement."));
}

bool DevCon::libraryReady(const QString &needs)
{
    const TraceLibraryEntries &lib = m_setup.library;
    const bool ready = m_type == UsbProtocol::UsbCdc ? (lib.logsx && lib.logsSH && lib.noiseFilter)
                                                     : lib.noiseFilter != nullptr;
    // The reason is recorded here, so run() only has to return Stopped when this answers false.
    if (!ready)
        fail(tr("The trace-processing library lacks functions this instrument needs (%1).").arg(needs));
    return ready;
}

DevCon::Ending DevCon::endAfterStop(Wait stopped, Next &next, Next (DevCon::*following)())
{
    if (stopped == Wait::Gone)
        return Ending::Disconnected;
    if (stopped != Wait::Reply)
        fail(stopFailure());
    // Another pass is considered only if nothing has gone wrong, including earlier in the pass:
    // after a silent instrument, for example, next keeps the value the caller gave it.
    if (m_problem.isEmpty())
        next = (this->*following)();
    return Ending::Stopped;
}

// An empty result means that receiving ended while the instrument is still there, so the caller
// can go on to stop it. Silence ends this way too, with its reason recorded. A false answer from
// take counts as a lost instrument.
std::optional<DevCon::Ending> DevCon::receiveUntilStop(const std::function<bool(const QByteArray &)> &take)
{
    while (!stopRequested()) {
        bool gone = false;
        const QByteArray chunk = readData(gone);
        if (gone)
            return Ending::Disconnected;
        if (!chunk.isEmpty()) {
            if (!take(chunk))
                return Ending::Disconnected;
        } else if (dataSilent()) {
            fail(tr("The instrument stopped sending data."));
            break;
        }
    }
    return std::nullopt;
}

DevCon::Ending DevCon::fail(const QString &reason)
{
    // The first reason is kept, since later failures are often only its consequences.
    if (m_problem.isEmpty())
        m_problem = reason;
    return Ending::Stopped;
}

std::optional<DevCon::Ending> DevCon::endingOfWait(Wait wait, const QString &silenceReason)
{
    switch (wait) {
    case Wait::Reply:
        // No ending: the awaited reply came and the measurement goes on.
        return std::nullopt;
    case Wait::Timeout:
        return fail(silenceReason);
    case Wait::UserStop:
        return Ending::Stopped;
    case Wait::Gone:
        return Ending::Disconnected;
    }
    return std::nullopt;
}

void DevCon::startAveraging()
{
    m_averagingIndex = m_mp.averagingIndex;
    m_startMs = m_clock();
    m_totalSeconds = averagingSeconds(m_averagingIndex);
}

void DevCon::progress(int &elapsed, int &percent)
{
    elapsed = -1;
    percent = -1;
    if (m_averagingIndex == 0 || m_automatic || m_totalSeconds <= 0)
        return;
    // Whole seconds, rounded down and never negative. With 180 seconds in all, 45.9 seconds count
    // as 45 and give 25 percent.
    elapsed = int(qMax<qint64>(0, m_clock() - m_startMs) / 1000);
    if (elapsed < m_totalSeconds) {
        // Rounding can show 100 early, as at 599 of 600 seconds; the run itself ends only in the
        // branch below.
        percent = int(std::lround(elapsed * 100.0 / m_totalSeconds));
    } else {
        percent = 100;
        m_endRun = true; // this block is still reported; then the instrument is stopped
    }
}

void DevCon::checkNoiseRange(const QVector<quint16> &levels)
{
    m_autoAccepted = AutoRange::checkNoiseRange(levels, m_mp, m_type, m_extended, m_variant);
    // Set whether or not the range was accepted: a trial pass ends after one check, and
    // afterStopShared() reads the result.
    m_endRun = true;
}

DevCon::Next DevCon::afterStopShared()
{
    if (!m_automatic || m_userStop.load())
        return Next::End;
    // On acceptance the averaging time starts now, so the trial passes do not count towards it.
    // Clearing m_automatic makes the next pass the last one; without acceptance it stays set and
    // another trial follows.
    if (m_autoAccepted) {
        startAveraging();
        m_automatic = false;
    }
    // Cleared for the coming pass, which would otherwise start with the end mark of the previous
    // one.
    m_endRun = false;
    return Next::Again;
}

void DevCon::report(const QVector<quint16> &levels, int points, quint16 smallest, quint16 largest,
                    int elapsed, int percent, short wave)
{
    emit ChangeProgress(MeasuredBlock{levels, points, smallest, largest, m_mp, elapsed, percent, wave});
}

void DevCon::filterNoise(quint16 *levels, int points, int spacing)
{
    // The pulse width is looked up at each call, so it matches the pulse index in force for the
    // current pass.
    DevConProcessing::filterNoise(m_setup.library, levels, points, TraceUnits::pulseWidthNs(m_mp.pulseIndex),
                                  spacing);
}
