#pragma once

#include <QString>
#include <QStringList>

// Previous and next trace file beside a window's file: the .sor and .tzk entries of its
// directory, by name without regard to letter case, wrapping at both ends.
class NeighbourFile
{
public:
    /// The entry before (direction 0) or after (direction 1) the first entry equal to name,
    /// wrapping around; empty when there are fewer than two entries or name is not among them.
    static QString pick(const QStringList &entries, const QString &name, int direction);

    /// The full path of the neighbour of the file at path, or an empty text when there is none
    /// (the file does not exist, or the rule above finds nothing).
    static QString of(const QString &path, const QString &name, int direction);
};
