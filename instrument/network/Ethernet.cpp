/*
 * Runs a network instrument from one long loop on a pool thread, fed by a queue that the GUI
 * thread fills. Each turn sleeps for the poll interval, takes at most one request, makes its state
 * the current one, runs that state to its end and falls back to Idle. Requests are therefore
 * carried out in order and never overlap. What must reach a state that is already running goes
 * through atomic flags instead, and m_lock covers the queue, the found list and the discovery
 * target.
 */
#include "instrument/network/Ethernet.h"

#include "instrument/network/EthernetLog.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QUdpSocket>

Q_LOGGING_CATEGORY(lcEthernet, "ovix.udp", QtInfoMsg)

Ethernet::Ethernet(const EthernetTimings &timings, QObject *parent)
    : QObject(parent), m_timings(timings), m_discoveryTarget(UdpProtocol::discoveryTarget())
{
    m_mp.rangeIndex = 5;
    m_mp.pulseIndex = 3;
    m_mp.resolutionIndex = 3;
}

// A loop that was never started has nothing to wait for. Otherwise this blocks without a time
// limit, unlike StopThread.
Ethernet::~Ethernet()
{
    if (!m_loopStarted.load())
        return;
    // Every wait inside the loop is cut into short slices that look at the shut-down flag, so
    // the loop ends within a slice; it must end before its object goes.
    m_userStop.store(true);
    m_shutdown.store(true);
    while (!m_loopFinished.load())
        QThread::msleep(2);
}

void Ethernet::setDiscoveryTarget(const QString &address, quint16 port)
{
    QMutexLocker locker(&m_lock);
    m_discoveryTarget = {address, port};
}

void Ethernet::startOnPool()
{
    // The flag is set here and not first by the task, so a second call queues nothing and the
    // destructor also waits for a task still pending in the pool.
    if (m_loopStarted.exchange(true))
        return;
    QThreadPool::globalInstance()->start([this] { StartEthernetThread(); });
}

// --- requests (GUI thread) ---------------------------------------------------------------------

void Ethernet::enqueue(const Request &request)
{
    QMutexLocker locker(&m_lock);
    m_requests.append(request);
}

bool Ethernet::takeRequest(Request &request)
{
    QMutexLocker locker(&m_lock);
    if (m_requests.isEmpty())
        return false;
    request = m_requests.takeFirst();
    return true;
}

void Ethernet::RequestDiscovery()
{
    QMutexLocker locker(&m_lock);
    m_found.clear();
    Request request;
    request.state = Discovering;
    m_requests.append(request);
}

// Address and port are copied into the request, so clearing the list later does not change where
// it connects.
void Ethernet::RequestConnect(int index)
{
    Request request;
    request.state = Connecting;
    {
        QMutexLocker locker(&m_lock);
        if (index >= 0 && index < m_found.size()) {
            request.address = m_found[index].address;
            request.port = m_found[index].port;
            m_requests.append(request);
            return;
        }
    }
    // Reached with the lock released: a directly connected slot that called foundDevices() would
    // otherwise deadlock on the non-recursive mutex.
    qCWarning(lcEthernet) << "no found instrument at index" << index;
    emit UnableToConnect();
}

void Ethernet::RequestConnectAddress(const QString &address, quint16 port)
{
    Request request;
    request.state = Connecting;
    request.address = address;
    request.port = port;
    request.manual = true;
    enqueue(request);
}

void Ethernet::RequestTakeOver(const QString &address, quint16 port)
{
    Request request;
    request.state = TakingOver;
    request.address = address;
    request.port = port;
    enqueue(request);
}

void Ethernet::RequestDisconnect()
{
    Request request;
    request.state = Disconnecting;
    request.userDisconnect = true;
    enqueue(request);
}

void Ethernet::RequestInformation()
{
    Request request;
    request.state = Information;
    enqueue(request);
}

QList<DeviceAddress> Ethernet::foundDevices() const
{
    QMutexLocker locker(&m_lock);
    return m_found;
}

// A flag and not a request, because the loop looks at the queue again only after the running
// measurement has returned.
void Ethernet::StopMeasurement()
{
    m_userStop.store(true);
}

void Ethernet::StartMeasurementP(MeasurementParameters mp)
{
    // A stop asked for from now on belongs to this measurement, even before the loop takes it.
    m_userStop.store(false);
    Request request;
    request.state = Measuring;
    request.mp = mp;
    enqueue(request);
}

// Ends things in steps: stop the measurement, let the loop carry out a disconnect, then tell it to
// end. One deadline covers both waits: if the acknowledgement takes 1500 of 10000 ms, 8500 remain
// for the loop to finish. When the time runs out this returns with the loop possibly still
// running.
void Ethernet::StopThread()
{
    if (!m_loopStarted.load() || m_loopFinished.load()) {
        m_shutdown.store(true);
        return;
    }
    m_userStop.store(true); // a measurement still running ends first
    m_shutdownAcknowledged.store(false);
    Request request;
    request.state = Disconnecting;
    enqueue(request);
    QDeadlineTimer deadline(m_timings.stopThreadWaitMs);
    while (!m_shutdownAcknowledged.load() && !m_loopFinished.load() && !deadline.hasExpired())
        QThread::msleep(5);
    if (!m_shutdownAcknowledged.load())
        qCWarning(lcEthernet) << "the network worker did not acknowledge the shut-down in time";
    // Not set earlier, because the loop tests this flag before it takes a request and would end
    // without sending the disconnect.
    m_shutdown.store(true);
    while (!m_loopFinished.load() && !deadline.hasExpired())
        QThread::msleep(5);
}

// --- the loop (pool thread) ------------------------------------------------------------------------

void Ethernet::StartEthernetThread()
{
    m_loopStarted.store(true);
    {
        // Created here because a Qt socket belongs to the thread that makes it; the inner scope
        // destroys it before m_loopFinished lets the destructor go on.
        QUdpSocket socket;
        m_socket = &socket;
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            qCWarning(lcEthernet) << "cannot bind the UDP socket:" << socket.errorString();
        m_localPort.store(socket.localPort());
        while (!shouldEnd()) {
            QThread::msleep(quint32(m_timings.pollMs));
            Request request;
            if (takeRequest(request))
                m_state.store(request.state);
            runState(request);
            m_state.store(Idle);
        }
        socket.close();
        m_socket = nullptr;
        m_connected.store(false);
        qCDebug(lcEthernet) << "Disconnected from host";
    }
    m_loopFinished.store(true); // the last touch of this object
}

void Ethernet::runState(const Request &request)
{
    switch (m_state.load()) {
    case Idle:
        if (m_connected.load())
            ReceiveIdle();
        break;
    case Information:
        RequestInformationReply();
        break;
    case Measuring:
        runMeasurement(request.mp);
        break;
    case Discovering:
        Discover();
        break;
    case Connecting:
        setTarget(request.address, request.port);
        m_manualConnect = request.manual;
        ConnectTarget(false);
        break;
    case Disconnecting:
        Disconnect(request.userDisconnect);
        break;
    // m_manualConnect is left as it was, so a take-over that follows a busy typed-in address still
    // counts as manual.
    case TakingOver:
        setTarget(request.address, request.port);
        ConnectTarget(true);
        break;
    default:
        break;
    }
}
