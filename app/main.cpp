// The program's entry. A conversion of trace files to CSV runs here, with QtCore alone: a
// script's conversion starts without loading the window libraries. Anything else is the
// window program (WindowMain.cpp), which takes this process's place: the same process, the
// same arguments, started from beside this program.
#include "app/CommandLineConversion.h"
#include "app/LanguageSwitch.h"
#include "platform/ByteFiles.h"
#include "platform/ProgramOutput.h"
#include "platform/StartupMessage.h"

#include <QCoreApplication>
#include <QLocale>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{

const char windowProgramName[] = "OvixViewerWindow";

/// The window program beside this one's file.
QByteArray windowProgram()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= ssize_t(sizeof path))
        return QByteArray(windowProgramName); // found through PATH then, like this one
    return ByteFiles::directoryOf(QByteArray(path, int(length))) + '/' + windowProgramName;
}

/// Becomes the window program; returns only when that could not be started.
int startWindowProgram(int argc, char *argv[])
{
    const QByteArray program = windowProgram();
    ::execvp(program.constData(), argv);
    const int errorNumber = errno;
    QCoreApplication app(argc, argv);
    LanguageSwitch language;
    if (LanguageSwitch::prefersRussian(QLocale::system().name()))
        language.choose(LanguageSwitch::Russian);
    const QString text = QCoreApplication::translate("OvixViewer", "%1 cannot be started: %2")
                             .arg(ByteFiles::displayName(program), ByteFiles::systemReason(errorNumber));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // A file-size limit (ulimit -f) then fails a write with "File too large" instead of
    // killing the program halfway; the window program inherits this.
    std::signal(SIGXFSZ, SIG_IGN);
    const QByteArrayList arguments = StartupMessage::arguments(argc, argv);
    if (!CommandLineConversion::isAskedFor(arguments))
        return startWindowProgram(argc, argv);

    // The conversion runs here and now, without a window or a display, whatever else runs.
    ProgramOutput::quietForScripts();
    QCoreApplication app(argc, argv);
    return CommandLineConversion::run(arguments);
}
