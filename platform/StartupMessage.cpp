#include "platform/StartupMessage.h"

#include <QFile>
#ifdef Q_OS_WIN
#include <QTextCodec>
#endif

namespace
{
QString decodeArgument(const char *argument)
{
#ifdef Q_OS_WIN
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    if (codec)
        return codec->toUnicode(argument);
#endif
    return QFile::decodeName(argument);
}
} // namespace

QString StartupMessage::fromArguments(int argc, const char *const *argv)
{
    QString message;
    for (int i = 1; i < argc; ++i) {
        message += decodeArgument(argv[i]);
        message += QLatin1Char('"');
    }
    return message;
}
