/*
 * Turns the autosave template into a byte stream and back, with the fields in one fixed order.
 * Reading starts from the caller's defaults and replaces them field by field, noting damage on the
 * way. A field that cannot be read whole ends the reading, as the start of the next one is then
 * unknown; one that is whole but unusable is noted and passed over.
 */
#include "document/TemplateFile.h"

#include "document/DataStreamText.h"
#include "document/SettingsValues.h"
#include "document/myutils.h"

#include <QDataStream>

namespace
{

const QString tag = QStringLiteral("Ver");

/// False when the stream could not give the last field whole; the damage says why.
bool readWhole(const QDataStream &in, SettingsDamage &damage, const char *name)
{
    switch (in.status()) {
    case QDataStream::Ok:
        return true;
    case QDataStream::ReadPastEnd:
        damage.noteCut();
        return false;
    default:
        damage.noteValue(name);
        return false;
    }
}

} // namespace

TemplateFile::Reading TemplateFile::read(const QByteArray &bytes, const AutosaveTemplate &defaults)
{
    Reading reading;
    reading.autosaveTemplate = defaults;
    AutosaveTemplate &read = reading.autosaveTemplate;
    SettingsDamage &damage = reading.damage;

    QDataStream in(bytes);
    // Must match the version set in encode, since it governs how values are laid out.
    in.setVersion(QDataStream::Qt_5_7);
    QString fileTag;
    qint16 version = 0;
    DataStreamText::read(in, fileTag);
    in >> version;
    if (in.status() != QDataStream::Ok || fileTag != tag) {
        damage.noteUnrecognised();
        return reading;
    }

    const char *const titleName = QT_TRANSLATE_NOOP("SettingsDamage", "template title");
    QString title;
    DataStreamText::read(in, title);
    if (!readWhole(in, damage, titleName))
        return reading;
    // Replacement comes before the check, so the title judged is the one that is kept.
    title = myutils::sanitizeFileName(title);
    if (isUsableTitle(title))
        read.title = title;
    else
        damage.noteValue(titleName);

    qint8 flags = 0;
    in >> flags;
    if (!readWhole(in, damage, QT_TRANSLATE_NOOP("SettingsDamage", "template switches")))
        return reading;
    // A stored 0xC1 arrives as -63 and becomes 0xC1 again here.
    read.flags.bits = quint8(flags); // every bit pattern is kept as it is

    const char *const folderName = QT_TRANSLATE_NOOP("SettingsDamage", "autosave folder");
    QString folder;
    DataStreamText::read(in, folder);
    if (!readWhole(in, damage, folderName))
        return reading;
    if (SettingsValues::isUsableText(folder))
        read.folder = folder;
    else
        damage.noteValue(folderName);
    return reading;
}

// Writes the fields as given, without checking them. A default template takes 29 bytes: 10 for the
// tag, 2, 12 for the title, 1, and 4 for the null folder.
QByteArray TemplateFile::encode(const AutosaveTemplate &autosaveTemplate)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_7);
    out << tag << currentVersion << autosaveTemplate.title << qint8(autosaveTemplate.flags.bits)
        << autosaveTemplate.folder;
    return bytes;
}

bool TemplateFile::isUsableTitle(const QString &title)
{
    const QString trimmed = title.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
           SettingsValues::isUsableText(title);
}
