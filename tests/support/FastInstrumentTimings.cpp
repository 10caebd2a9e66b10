#include "support/FastInstrumentTimings.h"

namespace FastInstrumentTimings
{

UsbTimings usb()
{
    UsbTimings t;
    t.pollMs = 100;
    t.commandGapMs = 5;
    t.identityReplyMs = 300;
    t.optionsReplyMs = 100;
    t.hidReplyMs = 300;
    t.calibrationReplyMs = 400;
    t.serviceGapMs = 5;
    t.workerStopWaitMs = 2000;
    return t;
}

EthernetTimings ethernet()
{
    EthernetTimings t;
    t.pollMs = 2;
    t.replyTimeoutMs = 300;
    t.replyWaitLimitMs = 1200;
    t.discoveryLimitMs = 3000;
    t.idleReceiveMs = 20;
    t.disconnectReplyMs = 100;
    t.commandGapMs = 5;
    t.stopThreadWaitMs = 3000;
    t.wakeSliceMs = 10;
    return t;
}

EthernetTimings ethernetMeasuring(int keepAliveAfterMs, int keepAliveEveryMs, int connectionLostAfterMs)
{
    EthernetTimings t = ethernet();
    t.keepAliveAfterMs = keepAliveAfterMs;
    t.keepAliveEveryMs = keepAliveEveryMs;
    t.connectionLostAfterMs = connectionLostAfterMs;
    t.packetTimeoutMs = 60;
    t.blockTimeoutMs = 700;
    return t;
}

} // namespace FastInstrumentTimings
