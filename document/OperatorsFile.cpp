#include "document/OperatorsFile.h"

#include "document/DataStreamText.h"
#include "document/SettingsValues.h"

#include <QDataStream>

namespace
{

const QString tag = QStringLiteral("Ver");
const char *const namesName = QT_TRANSLATE_NOOP("SettingsDamage", "operator names");
const char *const chosenName = QT_TRANSLATE_NOOP("SettingsDamage", "chosen operator");

/// False when the stream could not give the last field whole; the damage says why.
bool readWhole(const QDataStream &in, SettingsDamage &damage)
{
    if (in.status() == QDataStream::Ok)
        return true;
    if (in.status() == QDataStream::ReadPastEnd)
        damage.noteCut();
    else
        damage.noteValue(namesName);
    return false;
}

} // namespace

OperatorsFile::Reading OperatorsFile::read(const QByteArray &bytes)
{
    Reading reading;
    SettingsDamage &damage = reading.damage;

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_7);
    QString fileTag;
    qint16 version = 0;
    DataStreamText::read(in, fileTag);
    in >> version;
    if (in.status() != QDataStream::Ok || fileTag != tag) {
        damage.noteUnrecognised();
        return reading;
    }

    qint32 current = -1;
    qint32 count = 0;
    in >> current >> count;
    if (!readWhole(in, damage))
        return reading;
    if (count < 0)
        damage.noteValue(namesName);

    // The count comes from the file: names are read one by one up to the end of the data,
    // never reserved ahead. The chosen index follows its name when names before it are dropped.
    QStringList names;
    int chosen = -1;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        DataStreamText::read(in, name);
        if (!readWhole(in, damage))
            break;
        if (!SettingsValues::isUsableText(name)) {
            damage.noteValue(namesName);
            continue;
        }
        if (i == current)
            chosen = names.size();
        names.append(name);
    }
    if (current < -1 || current >= qMax(count, 0))
        damage.noteValue(chosenName);
    reading.choice.names = names;
    reading.choice.current = chosen;
    return reading;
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
