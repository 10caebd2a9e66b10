#pragma once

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

    TemplateFile() = delete;

    /// False, leaving the template untouched, when the bytes do not start with the tag.
    /// Otherwise every field read whole replaces the template's, the rest stay as they were;
    /// the title comes back with the characters a file name cannot hold replaced by "_".
    static bool parse(const QByteArray &bytes, AutosaveTemplate &autosaveTemplate);
    static QByteArray encode(const AutosaveTemplate &autosaveTemplate);
};
