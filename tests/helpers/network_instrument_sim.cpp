// A simulated network instrument on a loopback address, for trying the program without an
// instrument: it answers discovery, connect, take-over, keep-alive, the measurement commands and
// disconnect, and measures the simulated fibre. It prints where it listens and the discovery
// setting to give the program, then what the program does with it, until interrupted.
//
//     build/bin/network_instrument_sim [--address 127.0.0.1] [--port 50006] [--busy] [--datagram 1024]

#include "sim/SimNetworkInstrument.h"
#include "sim/SimProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace
{
int fail(const QString &problem)
{
    return SimProgram::fail("network_instrument_sim", problem);
}

// Tells what the program did since the last look, one line per change.
class Narrator
{
public:
    // The first state is taken from the simulation, so a controller that is already set here gives
    // no "connected" line; only later changes are told. The reference is kept, so the simulation
    // must outlive the narrator.
    explicit Narrator(const SimNetworkInstrument &sim)
        : m_sim(sim), m_controlled(!sim.controller.isNull() && sim.controllerPort != 0)
    {
    }
    // What the program did comes before its leaving, and the lines of one look go out in one
    // write: a reader that waits for "disconnected" has every line before it.
    void tell()
    {
        const SimNetworkInstrument &s = m_sim;
        QStringList lines;
        // An address with port 0 does not count as a controller. Only the states of two looks are
        // compared, so a connection that begins and ends between them gives neither line, and a
        // change of controller gives no second "connected".
        const bool controlled = !s.controller.isNull() && s.controllerPort != 0;
        if (controlled && !m_controlled)
            lines << QStringLiteral("connected to %1:%2").arg(s.controller.toString()).arg(s.controllerPort);
        // The counter is compared, not followed step by step: two take-overs between two looks
        // still give one line.
        if (s.takeOversReceived != m_takeOvers)
            lines << QStringLiteral("taken over");
        m_takeOvers = s.takeOversReceived;
        // m_letters keeps its place between looks, so each letter is told once. This needs a list
        // that only grows: if it were shortened, new letters would go untold until it passed the
        // old length.
        for (; m_letters < s.commandLetters.size(); ++m_letters) {
            switch (s.commandLetters[m_letters]) {
            case 'd':
                lines << QStringLiteral("measuring");
                break;
            // The count is the difference from the previous stop. With 12 blocks acknowledged at
            // the first 'e' and 30 at the second, the lines say 12 and 18. The counter is read at
            // the time of the look, so a second 'e' in the same look reports 0.
            case 'e':
                lines << QStringLiteral("measurement stopped after %1 blocks")
                             .arg(s.blocksAcknowledged - m_blocks);
                m_blocks = s.blocksAcknowledged;
                break;
            case 'g':
                lines << QStringLiteral("active fibre check");
                break;
            case 'i':
                lines << QStringLiteral("connection quality check");
                break;
            default:
                break;
            }
        }
        if (!controlled && m_controlled)
            lines << QStringLiteral("disconnected");
        // Stored after both comparisons, since the connect and disconnect tests need the state of
        // the previous look.
        m_controlled = controlled;
        say(lines);
    }

private:
    static void say(const QStringList &lines)
    {
        // Without this, a look that found no change would print an empty line, because the newline
        // is added even to an empty join.
        if (lines.isEmpty())
            return;
        const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        // Output to a pipe or a file is normally held until the buffer fills; the flush lets a
        // waiting reader see the lines at once.
        std::fflush(stdout);
    }
    const SimNetworkInstrument &m_sim;
    bool m_controlled;
    int m_takeOvers = 0;
    int m_letters = 0;
    int m_blocks = 0;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated network OTDR instrument on a loopback address. Start the program with\n"
        "OVIX_UDP_DISCOVERY=ADDRESS:PORT, open Control > Connect ethernet and connect to it."));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Loopback address to listen on (127.0.0.1)."),
                                           QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port to listen on (50006)."),
                                        QStringLiteral("port"), QStringLiteral("50006"));
    const QCommandLineOption busyOption(QStringLiteral("busy"),
                                        QStringLiteral("Claim to be controlled by another computer, so that "
                                                       "connecting asks to take it over."));
    const QCommandLineOption datagramOption(
        QStringLiteral("datagram"), QStringLiteral("Largest datagram it sends, header included (1024)."),
        QStringLiteral("bytes"), QStringLiteral("1024"));
    parser.addOptions({addressOption, portOption, busyOption, datagramOption});
    int exitCode = 0;
    // A false result ends the program with the exit code that the call leaves in exitCode.
    if (!SimProgram::parseArguments(parser, app.arguments(), "network_instrument_sim", exitCode))
        return exitCode;
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first()));
    bool ok = false;
    // toUInt clears ok for text that is not a number, including a negative one. Port 0 is refused
    // as well, because binding to it would let the system choose the port.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return fail(QStringLiteral("port %1 is not a number from 1 to 65535").arg(parser.value(portOption)));
    // ok is set anew by this call, so the port has to be judged before it. The upper bound keeps
    // the cast to quint16 below from wrapping: 65536 would become 0.
    const uint datagram = parser.value(datagramOption).toUInt(&ok);
    if (!ok || datagram > 65535)
        return fail(
            QStringLiteral("datagram size %1 is not a number up to 65535").arg(parser.value(datagramOption)));

    SimNetworkInstrument::Config config = SimNetworkInstrument::defaultConfig();
    config.bindAddress = parser.value(addressOption);
    config.bindPort = quint16(port);
    config.controlledElsewhere = parser.isSet(busyOption);
    config.largestDatagram = quint16(datagram);
    config.levels = SimNetworkInstrument::Fibre;
    config.blockIntervalMs = 200; // a live trace a person can follow
    SimNetworkInstrument sim(config);
    // The constructor has no result to return, so a failed bind shows only here, and must be asked
    // for before the address is printed.
    if (!sim.bindError().isEmpty())
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(config.bindAddress)
                        .arg(port)
                        .arg(sim.bindError()));

    // Address and port are those the simulation reports, and the setting printed next uses the
    // same pair.
    std::printf("simulated network instrument on %s:%u\n", qPrintable(sim.address()), sim.port());
    std::printf("start the program with:  OVIX_UDP_DISCOVERY=%s:%u build/bin/OvixViewer\n",
                qPrintable(sim.address()), sim.port());
    // The lines must be out before the event loop starts, or a script reading through a pipe would
    // wait for the address.
    std::fflush(stdout);

    // Created after the simulation and so destroyed before it, which keeps the narrator's
    // reference valid.
    Narrator narrator(sim);
    return SimProgram::watchUntilInterrupted(app, [&] { narrator.tell(); });
}
