/*
 * Copies a start's arguments as raw bytes, then turns such a list into text one by one, keeping
 * order and count.
 */
#include "platform/StartupMessage.h"

#include <QFile>
#ifdef Q_OS_WIN
#include <QTextCodec>
#endif

namespace
{
QString decodeArgument(const QByteArray &argument)
{
#ifdef Q_OS_WIN
    // Looked up once; without this codec the arguments fall through to QFile::decodeName.
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    if (codec)
        return codec->toUnicode(argument);
#endif
    return QFile::decodeName(argument);
}
} // namespace

QByteArrayList StartupMessage::arguments(int argc, const char *const *argv)
{
    QByteArrayList result;
    for (int i = 1; i < argc; ++i)
        result << QByteArray(argv[i]);
    return result;
}

QStringList StartupMessage::decoded(const QByteArrayList &arguments)
{
    QStringList result;
    for (const QByteArray &argument : arguments)
        result << decodeArgument(argument);
    return result;
}
