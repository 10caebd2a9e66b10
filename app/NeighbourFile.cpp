#include "app/NeighbourFile.h"

#include "document/myutils.h"

#include <QDir>
#include <QFileInfo>

// Finds the position of name by an exact, case-sensitive match, although the list it gets from the
// of method is sorted without regard to case.
QString NeighbourFile::pick(const QStringList &entries, const QString &name, int direction)
{
    const int count = entries.size();
    if (count < 2)
        return {};
    const int at = entries.indexOf(name);
    if (at < 0)
        return {};
    const int step = direction == 1 ? 1 : -1;
    // Adding count keeps the left side of % from going negative: stepping back from 0 among 3
    // entries gives (0 - 1 + 3) % 3 = 2, the last one.
    return entries.at((at + step + count) % count);
}

QString NeighbourFile::of(const QString &path, const QString &name, int direction)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const QDir dir(myutils::dirName(path));
    // Files only: a directory whose name ends in .sor is not a trace.
    const QStringList entries = dir.entryList({QStringLiteral("*.sor"), QStringLiteral("*.tzk")}, QDir::Files,
                                              QDir::Name | QDir::IgnoreCase);
    const QString target = pick(entries, name, direction);
    return target.isEmpty() ? QString() : dir.absolutePath() + QLatin1Char('/') + target;
}
