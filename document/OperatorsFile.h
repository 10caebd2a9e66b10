#pragma once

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

    OperatorsFile() = delete;

    /// False, leaving choice untouched, when the bytes do not start with the tag. Otherwise
    /// the names read whole (a short file keeps those before the cut) and the index, -1 when
    /// it does not point into the names.
    static bool parse(const QByteArray &bytes, OperatorChoice &choice);
    static QByteArray encode(const OperatorChoice &choice);

    /// index when it points into names, else -1.
    static qint32 checkedIndex(qint32 index, const QStringList &names);
};
