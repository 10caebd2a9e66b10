// The device manager's search, identification, presence checks and the short exchanges that
// run on the GUI thread (calibration, service command).

#include "instrument/OvixDevice.h"
#include "instrument/link/HidLink.h"
#include "instrument/link/SerialLink.h"
#include "instrument/link/SerialPortSource.h"
#include "instrument/usb/UsbLog.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace UsbProtocol;

Q_LOGGING_CATEGORY(lcUsb, "ovix.usb", QtInfoMsg)

namespace
{
/// Report lengths that the device manager's buffers accept from a HID instrument.
constexpr int MinHidInputLength = 9;  ///< up to the name length of the identity report
constexpr int MinHidOutputLength = 6; ///< report id, command and four parameters
constexpr int MaxHidReportLength = 65536;
} // namespace

// --- the poll ----------------------------------------------------------------------------------

void OvixDevice::TimerTicks()
{
    if (m_shutDown || isMeasuring() || isIdentifyingHid())
        return; // the worker owns the instrument, or its identity is still awaited
    switch (m_identity.deviceType) {
    case NoDevice:
        if (FindComPort() || FindHidDevice(false))
            DetectDevice();
        break;
    case UsbCdc:
    case OtdrCdc:
    case UsbCdcH:
        if (!CheckComPort())
            Disconnect();
        break;
    case Hid:
        if (!FindHidDevice(true))
            Disconnect();
        break;
    default:
        break; // the UDP worker watches a network instrument
    }
}

bool OvixDevice::FindComPort()
{
    const QList<SerialCandidate> candidates = m_setup.serialPorts->candidates();
    if (candidates.isEmpty())
        return false;
    // Several instruments present: the one enumerated last is taken.
    const SerialCandidate &chosen = candidates.last();
    QString error;
    std::unique_ptr<SerialLink> link = m_setup.serialPorts->open(chosen.node, &error);
    if (!link) {
        tellOnce(chosen.node, error);
        return false;
    }
    qCDebug(lcUsb) << "port found:" << chosen.node << "device type" << chosen.deviceType;
    m_port = std::move(link);
    m_identity.deviceType = chosen.deviceType;
    return true;
}

bool OvixDevice::FindHidDevice(bool checkOnly)
{
    if (!m_setup.hid)
        return false;
    // hidapi takes vendor 0 for "any vendor": every interface is listed and the ids compared here.
    for (const HidDeviceInfo &info : m_setup.hid->enumerate()) {
        if (info.vendor != HidVendor || info.product != HidProduct)
            continue;
        if (checkOnly) {
            if (m_hid && info.path == m_hid->path())
                return true;
            continue;
        }
        QString error;
        std::unique_ptr<HidDevice> device = m_setup.hid->open(info.path, &error);
        if (!device) {
            tellOnce(info.path, error);
            continue;
        }
        if (!hidReportLengthsUsable(*device))
            continue;
        qCDebug(lcUsb) << "HID instrument found:" << info.path;
        m_hid = std::move(device);
        m_identity.deviceType = Hid;
        return true;
    }
    return false;
}

bool OvixDevice::hidReportLengthsUsable(const HidDevice &device) const
{
    const int in = device.inputReportLength();
    const int out = device.outputReportLength();
    if (in >= MinHidInputLength && in <= MaxHidReportLength && out >= MinHidOutputLength &&
        out <= MaxHidReportLength)
        return true;
    const_cast<OvixDevice *>(this)->tellOnce(
        device.path(),
        QStringLiteral("unusable report lengths (input %1, output %2 bytes)").arg(in).arg(out));
    return false;
}

bool OvixDevice::CheckComPort() const
{
    return m_port && m_port->isPresent();
}

// --- identification ----------------------------------------------------------------------------

void OvixDevice::DetectDevice()
{
    forgetIdentity();
    if (m_identity.deviceType == Hid) {
        // The report may take seconds: it is awaited by a timer, and announced when it comes.
        if (!IdentifyHid())
            notIdentified();
        return;
    }
    if (!IdentifyDevice()) {
        notIdentified();
        return;
    }
    announce();
}

void OvixDevice::notIdentified()
{
    // A silent or garbled instrument is not announced; the next tick tries again.
    tellOnce(m_port  ? m_port->portName()
             : m_hid ? m_hid->path()
                     : QString(),
             QStringLiteral("the instrument did not identify itself"));
    ClosePort();
    m_identity = Identity();
}

void OvixDevice::announce()
{
    m_lastTold.clear();
    qCDebug(lcUsb) << "identified: device type" << m_identity.deviceType << "serial number"
                   << m_identity.serial << "name" << m_identity.name << "model" << m_identity.model
                   << "wavelength" << m_identity.wavelength;
    emit DeviceDetected(m_identity);
}

Identity OvixDevice::unknownIdentity() const
{
    // The USB id tells the type; nothing else of the instrument is known.
    Identity unknown;
    unknown.deviceType = m_identity.deviceType;
    unknown.serial = unknown.name = unknown.model = QStringLiteral("---");
    return unknown;
}

void OvixDevice::forgetIdentity()
{
    // A new instrument carries nothing of the one before it.
    const int type = m_identity.deviceType;
    m_identity = Identity();
    m_identity.deviceType = type;
    m_calibrated = false;
}

bool OvixDevice::IdentifyDevice()
{
    switch (m_identity.deviceType) {
    case UsbCdc:
        return IdentifyUsbCdc();
    case OtdrCdc:
        return IdentifyOtdrCdc();
    case UsbCdcH:
        return IdentifyUsbCdcH();
    default:
        return false; // the HID instrument is identified without blocking (IdentifyHid)
    }
}

bool OvixDevice::IdentifyUsbCdc()
{
    pause(m_setup.usb.commandGapMs);
    if (!sendRequest(identityRequest(UsbCdc)))
        return false;
    const auto identity =
        decodeIdentity1(awaitReply(identityReplyShape(UsbCdc), m_setup.usb.identityReplyMs));
    if (!identity)
        return false;
    m_identity = *identity;
    m_calibrated = identity->calibrated;
    pause(m_setup.usb.commandGapMs);
    std::optional<Options> options;
    if (sendRequest(optionsRequest()))
        options = decodeOptions(awaitReply(optionsReplyShape(), m_setup.usb.optionsReplyMs));
    applyOptions(m_identity, options);
    return true;
}

bool OvixDevice::IdentifyOtdrCdc()
{
    pause(m_setup.usb.commandGapMs);
    if (!sendRequest(identityRequest(OtdrCdc)))
        return false;
    const auto identity =
        decodeIdentity2(awaitReply(identityReplyShape(OtdrCdc), m_setup.usb.identityReplyMs));
    if (!identity) {
        // Its type is known from its USB id: it can measure without a name.
        qCDebug(lcUsb) << "no identity reply on" << m_port->portName();
        m_identity = unknownIdentity();
        return true;
    }
    m_identity = *identity;
    return true;
}

bool OvixDevice::IdentifyUsbCdcH()
{
    pause(m_setup.usb.commandGapMs);
    if (!sendRequest(identityRequest(UsbCdcH)))
        return false;
    const auto identity =
        decodeIdentity3(awaitReply(identityReplyShape(UsbCdcH), m_setup.usb.identityReplyMs));
    if (!identity) {
        // Its type is known from its USB id: it can measure without a name.
        qCDebug(lcUsb) << "no identity reply on" << m_port->portName();
        m_identity = unknownIdentity();
        return true;
    }
    m_identity = *identity;
    return true;
}

bool OvixDevice::IdentifyHid()
{
    if (!m_hid)
        return false;
    QByteArray report;
    // Reports left from an earlier exchange are not the answer.
    for (int stale = 0; stale < 64 && m_hid->readReport(report, 0) == HidDevice::ReadResult::Report;
         ++stale) {
    }
    if (!m_hid->writeReport(hidReport(m_hid->outputReportLength(), HidIdentityCommand)))
        return false;
    m_hidReplyDue.setRemainingTime(qMax(0, m_setup.usb.hidReplyMs));
    m_hidReplyWait.start();
    return true;
}

void OvixDevice::takeHidIdentity()
{
    if (!m_hid) {
        m_hidReplyWait.stop();
        return;
    }
    QByteArray report;
    const HidDevice::ReadResult got = m_hid->readReport(report, 0);
    if (got == HidDevice::ReadResult::Timeout && !m_hidReplyDue.hasExpired())
        return;
    m_hidReplyWait.stop();
    if (got == HidDevice::ReadResult::Gone) {
        notIdentified();
        return;
    }
    const auto identity = got == HidDevice::ReadResult::Report
                              ? decodeHidIdentity(report.left(m_hid->inputReportLength()))
                              : std::nullopt;
    if (identity) {
        m_identity = *identity;
    } else {
        // Its type is known from its USB id: it can measure without a name.
        qCDebug(lcUsb) << "no identity report from" << m_hid->path();
        m_identity = unknownIdentity();
    }
    announce();
}

// --- serial exchanges ------------------------------------------------------------------------------

void OvixDevice::drainInput()
{
    // Bytes that arrived unasked (a late answer to an earlier request) would hide the reply.
    for (int i = 0; i < 4 && !m_port->read(ReadChunk).isEmpty(); ++i) {
    }
}

bool OvixDevice::sendRequest(const QByteArray &request)
{
    if (!m_port || request.isEmpty())
        return false;
    drainInput();
    return m_port->write(request) == request.size();
}

QByteArray OvixDevice::awaitReply(const ReplyShape &shape, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    ReplyCollector collector(shape);
    for (;;) {
        if (collector.add(m_port->read(ReadChunk)))
            return collector.reply();
        if (deadline.hasExpired() || collector.isExhausted())
            return {};
        QThread::msleep(quint32(qMax(1, m_setup.usb.readSliceMs)));
    }
}

void OvixDevice::pause(int ms)
{
    if (ms > 0)
        QThread::msleep(quint32(ms));
}

void OvixDevice::tellOnce(const QString &subject, const QString &reason)
{
    // Started from a terminal, the line must say which part of the program wrote it.
    const QString line = QStringLiteral("USB instrument search: ") + subject + QStringLiteral(": ") + reason;
    if (line == m_lastTold)
        return;
    m_lastTold = line;
    qWarning("%s", qPrintable(line));
}

// --- calibration and service ------------------------------------------------------------------------

bool OvixDevice::Calibrate()
{
    if (m_identity.deviceType != UsbCdc || isMeasuring() || !m_port)
        return false; // only type 1 calibrates, and never while a measurement owns the port
    m_poll.stop();
    bool confirmed = false;
    if (sendRequest(calibrationRequest()))
        confirmed =
            isCalibrationConfirmed(awaitReply(calibrationReplyShape(), m_setup.usb.calibrationReplyMs));
    if (confirmed)
        m_calibrated = true;
    m_poll.start(m_setup.usb.pollMs);
    return confirmed;
}

void OvixDevice::SendServiceCommand()
{
    if (isMeasuring())
        return;
    switch (m_identity.deviceType) {
    case UsbCdc:
    case UsbCdcH:
        if (!sendRequest(serviceRequest(m_identity.deviceType)))
            return;
        break;
    case Hid:
        if (!m_hid || !m_hid->writeReport(serviceRequest(Hid, m_hid->outputReportLength())))
            return;
        break;
    default:
        return; // type 2 and network instruments have none
    }
    pause(m_setup.usb.serviceGapMs);
}

// --- losing the instrument -----------------------------------------------------------------------------

void OvixDevice::Disconnect()
{
    qCDebug(lcUsb) << "instrument lost: device type" << m_identity.deviceType;
    ClosePort();
    m_poll.stop();
    m_identity = Identity();
    m_calibrated = false;
    emit DeviceDisconnected();
}

void OvixDevice::ClosePort()
{
    m_hidReplyWait.stop();
    if (!m_port && !m_hid)
        return;
    // A worker that still runs keeps its own reference and releases the link when it returns.
    const bool workerGone = waitForWorker(m_setup.usb.workerStopWaitMs);
    if (m_port && workerGone)
        m_port->close(); // purges, then closes
    m_port.reset();
    m_hid.reset();
}

QString OvixDevice::portName() const
{
    return m_port ? m_port->portName() : QString();
}
