// A later start of the program, as a child process of tst_singleinstance.
//   instance_peer send <timeoutMs>  offers the UTF-8 text read from stdin to the running instance;
//                                   exits 0 when acknowledged, 2 when it became the running
//                                   instance itself, 3 otherwise
//   instance_peer arguments <timeoutMs>
//                                   the same with the arguments read from stdin, each followed
//                                   by a NUL byte, handed over byte for byte
//   instance_peer serve             becomes the running instance, prints "ready", runs until killed
//   instance_peer                   exits at once with 5
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    SingleInstance instance;
    if (arguments.value(1) == QLatin1String("send")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return 6;
        const QString message = QString::fromUtf8(input.readAll());
        if (instance.sendMessage(message, arguments.value(2).toInt()))
            return 0;
        return instance.isPrimary() ? 2 : 3;
    }
    if (arguments.value(1) == QLatin1String("arguments")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return 6;
        QByteArrayList handedOver = input.readAll().split('\0');
        handedOver.removeLast();
        if (instance.sendArguments(handedOver, arguments.value(2).toInt()))
            return 0;
        return instance.isPrimary() ? 2 : 3;
    }
    if (arguments.value(1) == QLatin1String("serve")) {
        if (instance.sendMessage(QString(), 1000) || !instance.isPrimary())
            return 4;
        QTextStream(stdout) << "ready" << Qt::endl;
        return app.exec();
    }
    return 5;
}
