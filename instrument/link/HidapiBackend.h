#pragma once

#include "instrument/link/HidLink.h"

// The machine's HID interfaces through hidapi (its hidraw back end). The report lengths come from
// the interface's report descriptor in sysfs. GUI thread; an open device is then used by one
// thread at a time.
class HidapiBackend : public HidBackend
{
public:
    HidapiBackend();

    QList<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const QString &path, QString *error) override;
};
