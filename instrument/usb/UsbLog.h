#pragma once

#include <QLoggingCategory>

// Debug output of the device manager's USB search ("ovix.usb"; debug messages are off unless
// enabled with QT_LOGGING_RULES="ovix.usb.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcUsb)
