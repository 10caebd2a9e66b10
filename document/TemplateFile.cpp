#include "document/TemplateFile.h"

#include "document/myutils.h"

#include <QDataStream>

namespace
{
const QString tag = QStringLiteral("Ver");
}

bool TemplateFile::parse(const QByteArray &bytes, AutosaveTemplate &autosaveTemplate)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_7);
    QString fileTag;
    qint16 version = 0;
    in >> fileTag >> version;
    if (in.status() != QDataStream::Ok || fileTag != tag)
        return false;

    QString title;
    in >> title;
    if (in.status() != QDataStream::Ok)
        return true;
    autosaveTemplate.title = myutils::sanitizeFileName(title);
    qint8 flags = 0;
    in >> flags;
    if (in.status() != QDataStream::Ok)
        return true;
    autosaveTemplate.flags.bits = quint8(flags);
    QString folder;
    in >> folder;
    if (in.status() == QDataStream::Ok)
        autosaveTemplate.folder = folder;
    return true;
}

QByteArray TemplateFile::encode(const AutosaveTemplate &autosaveTemplate)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_7);
    out << tag << currentVersion << autosaveTemplate.title << qint8(autosaveTemplate.flags.bits)
        << autosaveTemplate.folder;
    return bytes;
}
