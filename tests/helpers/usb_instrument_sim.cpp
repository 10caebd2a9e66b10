// A simulated USB serial instrument (device type 1, 2 or 3) on a pseudo-terminal, for trying
// the program without an instrument: it prints the device node to give the program in
// OVIX_SERIAL_DEVICES, then every request it receives, until interrupted.
//
//     build/bin/usb_instrument_sim 1 [--calibrated] [--no-options]

#include "sim/SimSerialInstrument.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    interrupted = 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int type = args.isEmpty() ? 0 : args.first().toInt();
    if (type < 1 || type > 3) {
        std::fprintf(stderr,
                     "usage: usb_instrument_sim TYPE [--calibrated] [--no-options]   (TYPE 1, 2 or 3)\n");
        return 2;
    }
    SimSerialInstrument::Config config = type == 1   ? SimSerialInstrument::type1()
                                         : type == 2 ? SimSerialInstrument::type2()
                                                     : SimSerialInstrument::type3();
    if (args.contains(QStringLiteral("--calibrated")))
        config.calibrationByte = 0x11;
    if (args.contains(QStringLiteral("--no-options")))
        config.answersOptions = false;
    SimSerialInstrument sim(config);
    if (!sim.isValid()) {
        std::fprintf(stderr, "usb_instrument_sim: no pseudo-terminal could be opened\n");
        return 1;
    }
    std::printf("simulated type %d instrument on %s\n", type, qPrintable(sim.node()));
    std::printf("the device manager finds it with:  OVIX_SERIAL_DEVICES=%s:%d build/bin/usb_device_probe\n",
                qPrintable(sim.node()), type);
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int shown = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        const QList<QByteArray> requests = sim.requests();
        for (; shown < requests.size(); ++shown)
            std::printf("request: %s\n", requests[shown].toHex(' ').constData());
        std::fflush(stdout);
        if (interrupted)
            app.quit();
    });
    timer.start(50);
    return app.exec();
}
