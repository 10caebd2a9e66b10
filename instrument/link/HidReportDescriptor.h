#pragma once

#include <QByteArray>

// The report lengths of a HID interface, read from its report descriptor, as the instrument's
// own software sees them: the longest report of each kind in bytes, plus the report id byte that
// every report carries there (0 for an interface without numbered reports). Pure; QtCore only.
// A descriptor that is cut short or malformed gives what its complete items describe.
struct HidReportLengths {
    int input = 0;         ///< bytes, report id included; 0 when there is no input report
    int output = 0;        ///< bytes, report id included; 0 when there is no output report
    bool numbered = false; ///< the interface numbers its reports

    static HidReportLengths fromDescriptor(const QByteArray &descriptor);
};
