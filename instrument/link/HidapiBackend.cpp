/*
 * Lists and opens HID interfaces through hidapi and hands each open one out as a device that
 * closes its handle when destroyed. Opening also reads the report descriptor from sysfs, and the
 * lengths found there, fixed for the life of the device, size the buffer of each read. Reads and
 * writes both use the layout with the report id in byte 0.
 */
#include "instrument/link/HidapiBackend.h"

#include "instrument/link/HidReportDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <hidapi/hidapi.h>

namespace
{

QString errorOf(hid_device *device)
{
    const wchar_t *text = hid_error(device);
    return text ? QString::fromWCharArray(text) : QStringLiteral("unknown error");
}

/// The report descriptor of a hidraw node (/dev/hidrawN), from sysfs.
QByteArray reportDescriptor(const QString &path)
{
    // Only the node name counts here: /dev/hidraw3 leads to the sysfs entry hidraw3.
    const QString node = QFileInfo(path).fileName();
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(node));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096); // HID descriptors are at most 4096 bytes
}

class HidapiDevice : public HidDevice
{
public:
    HidapiDevice(hid_device *device, const QString &path, const HidReportLengths &lengths)
        : m_device(device), m_path(path), m_lengths(lengths)
    {
    }
    ~HidapiDevice() override { hid_close(m_device); }

    QString path() const override { return m_path; }
    int inputReportLength() const override { return m_lengths.input; }
    int outputReportLength() const override { return m_lengths.output; }

    bool writeReport(const QByteArray &report) override
    {
        if (report.isEmpty())
            return false;
        const int n = hid_write(m_device, reinterpret_cast<const unsigned char *>(report.constData()),
                                size_t(report.size()));
        return n == report.size();
    }

    ReadResult readReport(QByteArray &report, int timeoutMs) override
    {
        // Without numbered reports the read leaves out the report id: put the 0 back in front.
        const int idByte = m_lengths.numbered ? 0 : 1;
        // The buffer has the full report length and keeps it, so a short report is followed by
        // zeros. With an input length of 65 and no numbering, up to 64 bytes are read in behind
        // the 0. When the length is unknown there is still room for one data byte.
        report = QByteArray(qMax(m_lengths.input, idByte + 1), '\0');
        const int n = hid_read_timeout(m_device, reinterpret_cast<unsigned char *>(report.data()) + idByte,
                                       size_t(report.size() - idByte), timeoutMs);
        if (n < 0)
            return ReadResult::Gone;
        return n == 0 ? ReadResult::Timeout : ReadResult::Report;
    }

private:
    hid_device *m_device;
    QString m_path;
    HidReportLengths m_lengths;
};

} // namespace

HidapiBackend::HidapiBackend()
{
    hid_init();
}

QList<HidDeviceInfo> HidapiBackend::enumerate()
{
    QList<HidDeviceInfo> found;
    // Vendor 0 and product 0 list every interface; the caller compares the ids.
    hid_device_info *list = hid_enumerate(0, 0);
    for (hid_device_info *d = list; d; d = d->next)
        found.append({QFile::decodeName(d->path), d->vendor_id, d->product_id});
    // The list belongs to hidapi; the paths were copied into QStrings above, so it can go now.
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidapiBackend::open(const QString &path, QString *error)
{
    hid_device *device = hid_open_path(QFile::encodeName(path).constData());
    if (!device) {
        // Without a device, hid_error(nullptr) gives the reason for the failed open; it must be
        // asked before another hidapi call replaces it.
        if (error)
            *error = errorOf(nullptr);
        return nullptr;
    }
    // An unreadable descriptor does not fail the open: both lengths are then 0, which the device
    // manager's length check refuses.
    return std::make_unique<HidapiDevice>(device, path,
                                          HidReportLengths::fromDescriptor(reportDescriptor(path)));
}
