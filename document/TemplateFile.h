#pragma once

#include "document/SettingsDamage.h"
#include "document/TemplateFlags.h"

#include <QByteArray>
#include <QString>

// The autosave template: the first part of autosave file names, the name switches and the folder.
struct AutosaveTemplate {
    QString title = QStringLiteral("OTDR");
    TemplateFlags flags;
    QString folder;
};

// The bytes of template.cf: a Qt data stream (Qt 5.7 format, big-endian) of the tag "Ver",
// a 16-bit version (100, not checked), the title, the flag byte and the folder.
class TemplateFile
{
public:
    static constexpr qint16 currentVersion = 100;

    struct Reading {
        AutosaveTemplate autosaveTemplate;
        SettingsDamage damage; ///< empty for a sound file
    };

    TemplateFile() = delete;

    /// Reads any bytes without failing. Bytes that do not start with the tag give the defaults
    /// and an unrecognised file. Otherwise every field read whole and usable replaces the
    /// default; the title comes back with the characters a file name cannot hold replaced by
    /// "_". A file that ends early, or a title or folder that cannot be used, is damage.
    static Reading read(const QByteArray &bytes, const AutosaveTemplate &defaults);
    static QByteArray encode(const AutosaveTemplate &autosaveTemplate);

    /// The title becomes a file name and a subfolder: it must hold something besides blanks,
    /// must not be "." or "..", and no control character.
    static bool isUsableTitle(const QString &title);
};
