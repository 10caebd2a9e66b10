#include "platform/ProgramOutput.h"

#include <QLoggingCategory>
#include <QString>

namespace
{
QtMessageHandler defaultHandler = nullptr;
bool debugDropped = false;

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support ")))
        return;
    // The session names no runtime folder and Qt takes its own; a folder that is unsafe to use
    // is a different warning and still shows.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, ")))
        return;
    if (type == QtDebugMsg && debugDropped)
        return;
    defaultHandler(type, context, text);
}
} // namespace

void ProgramOutput::quiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    defaultHandler = qInstallMessageHandler(dropPlatformNotices);
}

void ProgramOutput::quietForScripts()
{
    if (debugAskedFor()) {
        quiet(); // the user's rules come after these and say which lines show
        return;
    }
    debugDropped = true;
    defaultHandler = qInstallMessageHandler(dropPlatformNotices);
}

bool ProgramOutput::debugAskedFor()
{
    return qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF");
}
