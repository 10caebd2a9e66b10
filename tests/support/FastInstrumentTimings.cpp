#include "support/FastInstrumentTimings.h"

#include "support/TestTime.h"

namespace FastInstrumentTimings
{

UsbTimings usb()
{
    UsbTimings t;
    t.pollMs = 100;
    t.commandGapMs = 5;
    // Replies the simulated instruments give at once: the bounds only end a test that fails,
    // and a loaded machine may keep an instrument's thread waiting for a while.
    t.identityReplyMs = TestTime::deadlineMs(1500);
    t.optionsReplyMs = TestTime::deadlineMs(1000);
    t.hidReplyMs = TestTime::deadlineMs(1500);
    t.calibrationReplyMs = TestTime::deadlineMs(1500);
    t.serviceGapMs = 5;
    t.workerStopWaitMs = 2000;
    return t;
}

UsbTimings usbSilent()
{
    UsbTimings t = usb();
    t.identityReplyMs = 300;
    t.optionsReplyMs = 100;
    t.hidReplyMs = 300;
    t.calibrationReplyMs = 400;
    return t;
}

EthernetTimings ethernet()
{
    EthernetTimings t;
    t.pollMs = 2;
    t.replyTimeoutMs = TestTime::deadlineMs(1000);
    t.replyWaitLimitMs = TestTime::deadlineMs(4000);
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
    t.blockTimeoutMs = 300; // asks again for a block that does not come
    t.firstBlockTimeoutMs = 300;
    return t;
}

} // namespace FastInstrumentTimings
