// A simulated USB serial instrument (device type 1, 2 or 3) on a pseudo-terminal, for trying
// the program without an instrument: it prints the device node and the setting that makes the
// program search it, then the requests it receives (a run of equal requests as one line with a
// count), until interrupted. It identifies itself, calibrates and measures the simulated fibre.
//
//     build/bin/usb_instrument_sim [TYPE] [--calibrated] [--no-options]

#include "sim/SimProgram.h"
#include "sim/SimSerialInstrument.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace
{
int fail(const QString &problem)
{
    return SimProgram::fail("usb_instrument_sim", problem);
}

// Prints the requests not yet shown; equal requests in a row become one line with a count.
class RequestPrinter
{
public:
    void print(const QList<QByteArray> &requests)
    {
        for (; m_shown < requests.size(); ++m_shown) {
            if (requests[m_shown] == m_last) {
                ++m_repeats;
                continue;
            }
            flushRepeats();
            m_last = requests[m_shown];
            std::printf("request: %s\n", m_last.toHex(' ').constData());
        }
        std::fflush(stdout);
    }
    void flushRepeats()
    {
        if (m_repeats > 0)
            std::printf("         (%d more alike)\n", m_repeats);
        m_repeats = 0;
    }

private:
    int m_shown = 0;
    int m_repeats = 0;
    QByteArray m_last;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated USB serial OTDR instrument of device type 1, 2 or 3 (default 1) on a\n"
                       "pseudo-terminal. Start the program with the OVIX_SERIAL_DEVICES setting it prints."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("TYPE"), QStringLiteral("Device type: 1, 2 or 3."),
                                 QStringLiteral("[TYPE]"));
    const QCommandLineOption calibratedOption(QStringLiteral("calibrated"),
                                              QStringLiteral("Type 1: report itself calibrated."));
    const QCommandLineOption noOptionsOption(QStringLiteral("no-options"),
                                             QStringLiteral("Type 1: leave the options request unanswered."));
    parser.addOptions({calibratedOption, noOptionsOption});
    int exitCode = 0;
    if (!SimProgram::parseArguments(parser, app.arguments(), "usb_instrument_sim", exitCode))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return fail(QStringLiteral("one device type only (see --help)"));
    bool ok = true;
    const int type = positional.isEmpty() ? 1 : positional.first().toInt(&ok);
    if (!ok || type < 1 || type > 3)
        return fail(QStringLiteral("device type %1 is not 1, 2 or 3").arg(positional.value(0)));

    SimSerialInstrument::Config config = SimSerialInstrument::ofType(type);
    if (parser.isSet(calibratedOption))
        config.calibrationByte = 0x11;
    if (parser.isSet(noOptionsOption))
        config.answersOptions = false;
    SimSerialInstrument sim(config);
    if (!sim.isValid())
        return fail(QStringLiteral("no pseudo-terminal could be opened"));
    std::printf("simulated type %d instrument on %s\n", type, qPrintable(sim.node()));
    std::printf("start the program with:  OVIX_SERIAL_DEVICES=%s:%d build/bin/OvixViewer\n",
                qPrintable(sim.node()), type);
    std::printf("or the device manager alone:  OVIX_SERIAL_DEVICES=%s:%d build/bin/usb_device_probe\n",
                qPrintable(sim.node()), type);
    std::fflush(stdout);

    RequestPrinter printer;
    return SimProgram::watchUntilInterrupted(
        app, [&] { printer.print(sim.requests()); }, [&] { printer.flushRepeats(); });
}
