#include "platform/ProgramOutput.h"

#include <QLoggingCategory>
#include <QString>

namespace
{
QtMessageHandler defaultHandler = nullptr;

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support ")))
        return;
    defaultHandler(type, context, text);
}
} // namespace

void ProgramOutput::quiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    defaultHandler = qInstallMessageHandler(dropPlatformNotices);
}
