// Runs the program's device manager alone and prints what it finds and loses, for trying the
// USB search with a simulated instrument (usb_instrument_sim) or a real one:
//
//     OVIX_SERIAL_DEVICES=/dev/pts/5:1 build/bin/usb_device_probe

#include "app/CrossThreadTypes.h"
#include "instrument/OvixDevice.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{
// A signal handler may portably write only a volatile sig_atomic_t or a lock-free atomic.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    // Quitting the application from here would call Qt inside a signal handler, which is not
    // async-signal-safe; the timer in main does it instead.
    interrupted = 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CrossThreadTypes::registerAll();
    OvixDevice device;
    // Connected without a context object, so the lambda runs directly in whichever thread emits
    // the signal.
    QObject::connect(&device, &OvixDevice::DeviceDetected, [](UsbProtocol::Identity i) {
        QStringList list;
        for (short w : i.wavelengths)
            list << QString::number(w);
        std::printf("found: device type %d, serial number %s, name \"%s\", model %s, "
                    "wavelength %d (count %d, list %s), extended ranges %d, sampling "
                    "variant %d, high resolution %d, two-wavelength module %d\n",
                    i.deviceType, qPrintable(i.serial), qPrintable(i.name), qPrintable(i.model), i.wavelength,
                    i.wavelengthCount, qPrintable(list.join(QLatin1Char('/'))), i.extendedRange,
                    i.samplingVariant, i.highResolution, i.twoWavelengthModule);
        std::fflush(stdout);
    });
    QObject::connect(&device, &OvixDevice::DeviceDisconnected, [&device] {
        std::printf("lost: the instrument was disconnected\n");
        std::fflush(stdout);
        // Searching is started again after a loss, so an instrument plugged in later is reported
        // too.
        device.StartPolling();
    });
    // Started after both connections are made, so no early detection goes unprinted.
    device.StartPolling();
    std::printf("searching every 3 s; Ctrl-C ends\n");
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer watch;
    // Turns the flag into a normal quit within about 100 ms, so that Shutdown below still runs.
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (interrupted)
            app.quit();
    });
    watch.start(100);
    const int status = app.exec();
    device.Shutdown();
    return status;
}
