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
