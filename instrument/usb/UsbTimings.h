#pragma once

/// The device manager's time constants for USB instruments, in ms. Every blocking exchange on the
/// GUI thread stays below one second even when the instrument never answers; tests shorten them.
struct UsbTimings {
    int pollMs = 3000;            ///< search and presence check
    int commandGapMs = 50;        ///< before each identification request
    int identityReplyMs = 600;    ///< bound of the identity reply
    int optionsReplyMs = 200;     ///< bound of the options reply (older instruments give none)
    int hidReplyMs = 3000;        ///< bound of the HID identity report (awaited without blocking)
    int hidReplySliceMs = 10;     ///< between reads while the HID identity report is awaited
    int calibrationReplyMs = 900; ///< bound of the calibration confirmation
    int serviceGapMs = 100;       ///< after the service command
    int readSliceMs = 5;          ///< between reads while a reply is awaited
    int workerStopWaitMs = 3000;  ///< shut-down: bound of the wait for a running measurement
};
