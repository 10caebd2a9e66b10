#pragma once

#include "instrument/DeviceLink.h"

// Stands in for the device manager while the program has no instrument support: it reaches
// no instrument and reports nothing, so the instrument commands stay disabled.
class NoDeviceLink : public DeviceLink
{
    Q_OBJECT

public:
    using DeviceLink::DeviceLink;

    bool isAvailable() const override { return false; }
    void setMainWindow(QWidget *) override {}
    void StartPolling() override {}
};
