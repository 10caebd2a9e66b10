#pragma once

#include "document/SettingsDamage.h"

#include <QByteArray>
#include <QStringList>

// The operator names and the chosen one.
struct OperatorChoice {
    QStringList names;
    qint32 current = -1; ///< index into names, -1 for none
};

// The bytes of operators.cf: a Qt data stream (Qt 5.7 format, big-endian) of the tag "Ver",
// a 16-bit version (100, not checked), the chosen index, the count and the names.
class OperatorsFile
{
public:
    static constexpr qint16 currentVersion = 100;

    struct Reading {
        OperatorChoice choice;
        SettingsDamage damage; ///< empty for a sound file
    };

    OperatorsFile() = delete;

    /// Reads any bytes without failing. Bytes that do not start with the tag give no operators
    /// and an unrecognised file. Otherwise the names read whole and usable (a short file keeps
    /// those before the cut) and the chosen index, -1 when it does not point at one of them.
    /// A file that ends early, a negative count, an unusable name or an index outside the
    /// names is damage.
    static Reading read(const QByteArray &bytes);
    static QByteArray encode(const OperatorChoice &choice);

    /// index when it points into names, else -1.
    static qint32 checkedIndex(qint32 index, const QStringList &names);
};
