#include "platform/ProgramOutput.h"

#include <QLoggingCategory>
#include <QString>

namespace
{
QtMessageHandler defaultHandler = nullptr;
bool debugDropped = false;

Q_LOGGING_CATEGORY(lcPlatform, "ovix.platform")

/// Notices of Qt and its platform plugin that tell the user nothing to act on: a plugin that
/// lacks a window feature ("This plugin does not support raise()"), the runtime folder Qt takes
/// when the session names none (a folder unsafe to use is another warning and still shows), a
/// desktop without a program to open a page with (the program says that itself), and the X
/// server's errors about windows that have gone.
bool isPlatformNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtWarningMsg)
        return false;
    if (context.category && qstrcmp(context.category, "qt.qpa.xcb") == 0 &&
        text.startsWith(QLatin1String("QXcbConnection: XCB error: 3 (BadWindow)")))
        return true;
    static const char *const beginnings[] = {"This plugin does not support ",
                                             "QStandardPaths: XDG_RUNTIME_DIR not set, ",
                                             "Unable to detect a launcher for "};
    for (const char *beginning : beginnings)
        if (text.startsWith(QLatin1String(beginning)))
            return true;
    return false;
}

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isPlatformNotice(type, context, text)) {
        // Shown only when the logging rules ask for them, as debug lines of ovix.platform.
        if (!debugDropped && lcPlatform().isDebugEnabled()) {
            const QMessageLogContext platform(context.file, context.line, context.function,
                                              lcPlatform().categoryName());
            defaultHandler(QtDebugMsg, platform, text);
        }
        return;
    }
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
