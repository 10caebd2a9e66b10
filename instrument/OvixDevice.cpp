/*
 * Turns the program's requests into work for two kinds of worker and passes their reports back as
 * signals. One UDP worker is created with the object and serves network instruments until
 * shut-down; a USB worker is made for each measurement and runs as a task on the thread pool. The
 * device type in m_identity decides which of them a measurement goes to. The USB search timer is
 * stopped before a USB worker starts and started again when the stop report arrives. A request
 * that cannot be met still produces a stop report, so a caller can wait for one in every case.
 */
#include "instrument/OvixDevice.h"

#include "document/DeviceCapabilities.h"
#include "instrument/link/HidLink.h"
#include "instrument/link/HidapiBackend.h"
#include "instrument/link/SerialLink.h"
#include "instrument/link/SerialPortSource.h"
#include "instrument/usb/DevCon.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

using namespace UsbProtocol;

namespace
{
// Default timings and empty sources; the constructor below fills the gaps, so both constructors
// share one path.
OvixDeviceSetup systemSetup()
{
    return OvixDeviceSetup();
}
} // namespace

OvixDevice::OvixDevice(QObject *parent) : OvixDevice(systemSetup(), parent) {}

// The library path is read from m_setup because the parameter has already been moved from. This
// relies on m_setup being declared before m_library, since members are initialised in declaration
// order.
OvixDevice::OvixDevice(OvixDeviceSetup setup, QObject *parent)
    : DeviceLink(parent), m_setup(std::move(setup)), m_library(m_setup.traceLibraryPath)
{
    if (!m_setup.serialPorts)
        m_setup.serialPorts = std::make_shared<SystemSerialPorts>();
    if (!m_setup.hid)
        m_setup.hid = std::make_shared<HidapiBackend>();
    if (!m_setup.workerFactory)
        m_setup.workerFactory = [] { return new DevCon; };
    connect(&m_poll, &QTimer::timeout, this, &OvixDevice::TimerTicks);
    // At least 1 ms: an interval of 0 would fire on every pass of the event loop.
    m_hidReplyWait.setInterval(qMax(1, m_setup.usb.hidReplySliceMs));
    connect(&m_hidReplyWait, &QTimer::timeout, this, &OvixDevice::takeHidIdentity);
    // The UDP loop holds one pool thread for the whole run; a USB measurement needs another.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Raises the limit but never lowers it: a pool of 2 becomes 3, a pool of 8 stays at 8.
    pool->setMaxThreadCount(qMax(pool->maxThreadCount(), 3));
    m_udp = std::make_unique<Ethernet>(m_setup.udp);
    // Connected before the loop starts, so that its first reports already have a receiver.
    connectUdpWorker();
    m_udp->startOnPool();
}

OvixDevice::~OvixDevice()
{
    Shutdown();
}

void OvixDevice::connectUdpWorker()
{
    Ethernet *udp = m_udp.get();
    connect(udp, &Ethernet::ChangeProgress, this, &OvixDevice::OnDeviceProgressChanged);
    connect(udp, &Ethernet::Stopped, this, &OvixDevice::OnDeviceStopMeasurement);
    // Two receivers for one signal: they are called in the order of connection, so the instrument
    // is dropped here before NetworkDeviceDisconnected goes out. Keep these two lines in this
    // order.
    connect(udp, &Ethernet::DeviceDisconnected, this, &OvixDevice::OnDeviceDisconnected);
    connect(udp, &Ethernet::DeviceDisconnected, this, &OvixDevice::NetworkDeviceDisconnected);
    connect(udp, &Ethernet::FiberIsActive, this, &OvixDevice::OnFiberIsActive);
    connect(udp, &Ethernet::FiberQualitySignal, this, &OvixDevice::OnFiberQuality);
    connect(udp, &Ethernet::MeasurementProblem, this, &OvixDevice::OnMeasurementProblem);
    connect(udp, &Ethernet::DeviceConnected, this, &OvixDevice::DeviceConnectedTCPSlot);
    // Direct, so the worker has the request before the emit returns; a queued call would have to
    // wait for an event loop.
    connect(this, &OvixDevice::StopMeasurementSignal, udp, &Ethernet::StopMeasurement, Qt::DirectConnection);
    connect(udp, &Ethernet::DeviceDetected, this, &OvixDevice::DeviceDetectedTCPSlot);
    // Only stores the reason. UnableToConnectTCPSlot adds it to the warning, so this report has to
    // arrive before UnableToConnect.
    connect(udp, &Ethernet::DatagramSizeRefused, this, [this](int largestDatagram) {
        m_connectProblem = tr("The instrument sends datagrams of %1 bytes; this program receives even "
                              "sizes from %2 to %3 bytes.")
                               .arg(largestDatagram)
                               .arg(UdpProtocol::HeaderSize + 2)
                               .arg(UdpProtocol::ReceiveBufferSize);
    });
    connect(udp, &Ethernet::UnableToConnect, this, &OvixDevice::UnableToConnectTCPSlot);
    connect(udp, &Ethernet::ReconnectRequest, this, &OvixDevice::TCPReconnectRequestSlot);
}

void OvixDevice::StartPolling()
{
    if (!m_shutDown)
        m_poll.start(m_setup.usb.pollMs);
}

bool OvixDevice::IsCalibrated() const
{
    return m_identity.deviceType == OtdrCdc || m_calibrated;
}

Identity OvixDevice::GetDeviceInfo() const
{
    // Clears the flags in a copy; m_identity keeps them, and StartMeasurement hands that full
    // identity to the USB worker.
    Identity info = m_identity;
    info.highResolution = false;
    info.twoWavelengthModule = 0;
    return info;
}

// --- measurements ------------------------------------------------------------------------------------

void OvixDevice::StartMeasurement(bool automatic, bool checkActiveFibre, bool checkQuality,
                                  MeasurementParameters mp, bool secondTrace, bool highResolution)
{
    // The arguments overwrite whatever mp held. The network worker receives mp alone, so the
    // choices have to be inside it.
    mp.autoMeasurement = automatic ? 1 : 0;
    mp.checkConnectionQuality = checkQuality ? 1 : 0;
    mp.checkActiveFiber = checkActiveFibre ? 1 : 0;
    const int type = m_identity.deviceType;
    if (type == Network && !m_shutDown) {
        m_udp->StartMeasurementP(mp);
        return;
    }
    // A network type gets this far only after shut-down, when its worker must not be called. The
    // last test allows one USB measurement at a time.
    if (type == NoDevice || type == Network || m_shutDown || isMeasuring()) {
        endMeasurementAtOnce();
        return;
    }
    // Raw or unfiltered data only the library turns into levels.
    if (DeviceCapabilities::of(type).rawData && !m_library.entries().canProcess()) {
        // The flag holds back further dialogs on later attempts, while the log line below is
        // written each time.
        if (!m_libraryProblemTold) {
            m_libraryProblemTold = true;
            emit WarningMessage(tr("Error"), m_library.errorText());
        }
        qWarning("%s", qPrintable(m_library.errorText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
        endMeasurementAtOnce();
        return;
    }
    UsbMeasurementSetup setup;
    setup.identity = m_identity;
    setup.secondTrace = secondTrace;
    // Bare pointers: they stay valid because the task in startUsbWorker keeps its own shares of
    // m_port and m_hid until the worker returns.
    setup.port = m_port.get();
    setup.hid = m_hid.get();
    setup.library = m_library.entries();
    setup.automatic = automatic;
    setup.checkActiveFibre = checkActiveFibre;
    setup.checkQuality = checkQuality;
    setup.parameters = mp;
    setup.waveCode = measurementWaveCode(m_identity, mp.wavelengthIndex);
    setup.highResolution = highResolution;
    if (!startUsbWorker(setup))
        endMeasurementAtOnce();
}

// On false nothing has changed: the poll still runs, and the caller has to send the stop report.
bool OvixDevice::startUsbWorker(const UsbMeasurementSetup &setup)
{
    UsbMeasurementWorker *made = m_setup.workerFactory();
    if (!made) {
        qWarning("no USB measurement worker in this build: the measurement cannot start");
        return false;
    }
    m_poll.stop();
    // The worker may outlive this object's interest in it (shut-down with a task that does not
    // end in time): it goes when the last holder lets go, on its own thread's event loop.
    m_worker.reset(made, [](UsbMeasurementWorker *w) { w->deleteLater(); });
    // Set up and connected before the task is queued, because the worker may run and report as
    // soon as a pool thread takes it.
    m_worker->Init(setup);
    connect(made, &UsbMeasurementWorker::ChangeProgress, this, &OvixDevice::OnDeviceProgressChanged);
    connect(made, &UsbMeasurementWorker::Stopped, this, &OvixDevice::OnDeviceStopMeasurement);
    connect(made, &UsbMeasurementWorker::DeviceDisconnected, this, &OvixDevice::OnDeviceDisconnected);
    connect(made, &UsbMeasurementWorker::FiberIsActive, this, &OvixDevice::OnFiberIsActive);
    connect(made, &UsbMeasurementWorker::FiberQualitySignal, this, &OvixDevice::OnFiberQuality);
    connect(made, &UsbMeasurementWorker::MeasurementProblem, this, &OvixDevice::OnMeasurementProblem);
    connect(this, &OvixDevice::StopMeasurementSignal, made, &UsbMeasurementWorker::StopMeasurement,
            Qt::DirectConnection);
    // A new flag for each measurement, shared with the task. A task that outlives this object
    // still has somewhere to write, and an earlier task cannot mark a later measurement as
    // finished.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workerDone = done;
    // The task holds the worker and the link until it returns.
    QThreadPool::globalInstance()->start([worker = m_worker, port = m_port, hid = m_hid, done] {
        worker->Start();
        // Set after Start has returned, so isMeasuring() stays true until then, whenever the
        // worker sent its own stop report.
        done->store(true);
    });
    return true;
}

// Goes through the slot instead of emitting MeasurementStopped itself, so the USB poll is started
// again too.
void OvixDevice::endMeasurementAtOnce()
{
    // As a worker would: the stop report comes after the call has returned.
    QMetaObject::invokeMethod(this, &OvixDevice::OnDeviceStopMeasurement, Qt::QueuedConnection);
}

// The flag is null until the first USB measurement starts. Network measurements are not counted
// here.
bool OvixDevice::isMeasuring() const
{
    return m_workerDone && !m_workerDone->load();
}

// Blocks the calling thread and looks at the flag every 2 ms. Queued reports are not delivered
// meanwhile, so the end must be read from the atomic flag and not from the Stopped signal. Returns
// true at once when nothing runs.
bool OvixDevice::waitForWorker(int boundMs)
{
    if (!isMeasuring())
        return true;
    if (m_worker)
        m_worker->StopMeasurement();
    const QDeadlineTimer deadline(boundMs);
    while (isMeasuring() && !deadline.hasExpired())
        QThread::msleep(2);
    // Asked again because the worker may have finished just as the time ran out; that counts as
    // success.
    if (isMeasuring()) {
        qWarning("the USB measurement did not end within %d ms", boundMs);
        return false;
    }
    return true;
}

void OvixDevice::StopMeasurement()
{
    emit StopMeasurementSignal();
}

// --- relays ------------------------------------------------------------------------------------------

void OvixDevice::OnDeviceProgressChanged(MeasuredBlock block)
{
    emit ChangeProgress(block);
}

void OvixDevice::OnDeviceStopMeasurement()
{
    emit MeasurementStopped();
    const int type = m_identity.deviceType;
    // Makes up for the stop in startUsbWorker. A network measurement never stopped the poll, so it
    // is left as it is.
    if (type != NoDevice && type != Network && !m_shutDown)
        m_poll.start(m_setup.usb.pollMs);
}

void OvixDevice::OnDeviceDisconnected()
{
    // Shut-down closes the port itself; a report delivered after it is ignored.
    if (!m_shutDown)
        Disconnect();
}

void OvixDevice::OnMeasurementProblem(QString reason)
{
    qWarning("%s", qPrintable(reason));
    emit WarningMessage(tr("Warning!"), reason);
}

void OvixDevice::OnFiberIsActive()
{
    emit FiberIsActive();
}

void OvixDevice::OnFiberQuality(int qual)
{
    emit FiberQualitySignal(qual);
}

// --- network instruments ---------------------------------------------------------------------------

void OvixDevice::DeviceDetectedTCPSlot(QString ipport, int tcpdevid, QString waves, QString otdr,
                                       QString mfid, QString omid)
{
    // A typed address comes with index -1 and gets no entry. The others are kept so that a failed
    // connection can name its address.
    if (tcpdevid >= 0)
        m_foundAddresses[tcpdevid] = ipport;
    emit DeviceDetectedTCP(ipport, tcpdevid, waves, otdr, mfid, omid);
}

void OvixDevice::DeviceConnectedTCPSlot(bool hasmoreranges, uchar hasmoreres, short nw, ushort nwl,
                                        QList<short> waves, QList<unsigned char> wavesid, QString otdr,
                                        QString mfid, QString omid)
{
    // A USB instrument still open would stay locked by this program and never be found again.
    // It is given up, and the user told so, when the network instrument takes its place (the
    // poll leaves a network instrument alone).
    const bool usbGivenUp = (m_port || m_hid) && !isIdentifyingHid(); // announced before
    // usbGivenUp is worked out before this call because it tests the handles that closing gives
    // up.
    ClosePort();
    // Starts from an empty identity so that no field of a USB instrument, such as its
    // high-resolution flag, survives into the network one.
    m_identity = Identity();
    m_calibrated = false;
    m_identity.deviceType = Network;
    m_identity.extendedRange = hasmoreranges;
    m_identity.samplingVariant = hasmoreres;
    m_identity.wavelength = nw;
    m_identity.wavelengthCount = nwl;
    m_identity.wavelengths = waves;
    m_identity.waveCodes = wavesid;
    m_identity.serial = otdr;
    m_identity.name = mfid;
    m_identity.model = omid;
    // Sent once the new identity is complete, so a receiver that calls GetDeviceInfo already sees
    // the network instrument.
    if (usbGivenUp)
        emit UsbInstrumentReleased();
    emit DeviceDetected(m_identity);
}

void OvixDevice::UnableToConnectTCPSlot()
{
    // The user is told which address failed: it may have been mistyped.
    QString text = m_connectTarget.isEmpty() ? tr("Unable to connect device")
                                             : tr("Unable to connect device %1").arg(m_connectTarget);
    if (!m_connectProblem.isEmpty())
        text += QLatin1Char('\n') + m_connectProblem;
    // Used once: otherwise a later failure for another cause would repeat this reason. The target
    // stays until the next request replaces it.
    m_connectProblem.clear();
    emit WarningMessage(tr("Warning!"), text);
    emit UnableToConnectTCP();
}

// The address travels with the question and comes back through AnswerTakeOver, so no pending
// question is stored here.
void OvixDevice::TCPReconnectRequestSlot(QString reqstring, QString ip, ushort port)
{
    // The instrument's own wording, shown as it is.
    emit TakeOverQuestion(QStringLiteral("Перехватить управление?"), reqstring, ip, port);
}

void OvixDevice::AnswerTakeOver(bool takeOver, QString ip, ushort port)
{
    // Declining ends the attempt with UnableToConnectTCP but without a warning, since the user
    // made that choice.
    if (takeOver && m_udp)
        m_udp->RequestTakeOver(ip, port);
    else
        emit UnableToConnectTCP();
}

void OvixDevice::SearchDevicesTCP()
{
    if (m_udp)
        m_udp->RequestDiscovery();
}

void OvixDevice::ConnectDeviceTCPSlot(int tcpdevid)
{
    // An index that was never reported gives an empty string, and a failure is then told without
    // an address.
    m_connectTarget = m_foundAddresses.value(tcpdevid);
    if (m_udp)
        m_udp->RequestConnect(tcpdevid);
}

void OvixDevice::ConnectDeviceTCPSlot(QString ip, ushort port)
{
    m_connectTarget = ip + QLatin1Char(':') + QString::number(port);
    if (m_udp)
        m_udp->RequestConnectAddress(ip, port);
}

void OvixDevice::DisconnectDeviceTCPSlot()
{
    if (m_udp)
        m_udp->RequestDisconnect();
}

// --- shut-down ------------------------------------------------------------------------------------------

void OvixDevice::Shutdown()
{
    // The main window and the destructor may both call this; the second call does nothing.
    if (m_shutDown)
        return;
    m_poll.stop();
    emit StopMeasurementSignal();
    // Waits before the port is closed. If the time runs out, the task still holds its shares of
    // the worker and the link, so closing here does not destroy them under it.
    waitForWorker(m_setup.usb.workerStopWaitMs);
    ClosePort();
    // From here on StartPolling, a late stop report and a late disconnect report leave the timer
    // and the port alone.
    m_shutDown = true;
    if (m_udp) {
        // The loop has to be stopped before its object is destroyed. The request slots test m_udp,
        // which is null afterwards.
        m_udp->StopThread();
        m_udp.reset();
    }
    m_identity = Identity();
}
