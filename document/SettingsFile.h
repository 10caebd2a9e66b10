#pragma once

#include "document/SettingsDamage.h"
#include "document/SettingsValues.h"

#include <QByteArray>
#include <QString>

// The bytes of settings.cf: "Ver", three decimal digits of the version, then the fields in a
// fixed order, little-endian, texts Windows-1251 with a closing NUL. Older versions hold a
// prefix of today's layout; the untagged first version starts with the last directory.
// Pure functions on bytes; the file itself is ProgramSettings' business.
class SettingsFile
{
public:
    static constexpr int currentVersion = 107;
    /// Version that parse reports for a file without the "Ver" tag.
    static constexpr int untagged = -1;

    SettingsFile() = delete;

    /// The version a file says it has: the three digits after "Ver" (0 when they are not a
    /// number; taken as an unsigned byte), or untagged.
    static int version(const QByteArray &bytes);

    struct Reading {
        SettingsValues values;
        SettingsDamage damage; ///< empty for a sound file
    };

    /// Reads any bytes without failing: starts from every default (the directories from
    /// programFolder), reads the fields the version holds, then applies the defaults of the
    /// version. A field that the file ends in, or whose value lies outside its range, keeps its
    /// default and is named in the damage; lists keep the texts read whole, the newest ten.
    static Reading read(const QByteArray &bytes, const QString &programFolder);
    /// The values of read().
    static SettingsValues parse(const QByteArray &bytes, const QString &programFolder);

    /// The file image of the current version.
    static QByteArray encode(const SettingsValues &values);

    /// Storage order of the wave group slots in the file.
    static constexpr std::array<int, SettingsValues::waveGroupSlotCount> waveGroupFileOrder = {0, 1, 5,
                                                                                               4, 2, 3};
};
