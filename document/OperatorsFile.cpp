#include "document/OperatorsFile.h"

#include <QDataStream>

namespace
{
const QString tag = QStringLiteral("Ver");
}

bool OperatorsFile::parse(const QByteArray &bytes, OperatorChoice &choice)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_7);
    QString fileTag;
    qint16 version = 0;
    in >> fileTag >> version;
    if (in.status() != QDataStream::Ok || fileTag != tag)
        return false;

    qint32 current = -1;
    qint32 count = 0;
    in >> current >> count;
    // The count comes from the file: names are read one by one up to the end of the data,
    // never reserved ahead.
    QStringList names;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        in >> name;
        if (in.status() == QDataStream::Ok)
            names.append(name);
    }
    choice.names = names;
    choice.current = checkedIndex(current, names);
    return true;
}

QByteArray OperatorsFile::encode(const OperatorChoice &choice)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_7);
    out << tag << currentVersion << choice.current << qint32(choice.names.size());
    for (const QString &name : choice.names)
        out << name;
    return bytes;
}

qint32 OperatorsFile::checkedIndex(qint32 index, const QStringList &names)
{
    return index >= 0 && index < names.size() ? index : -1;
}
