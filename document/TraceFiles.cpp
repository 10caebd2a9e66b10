#include "document/TraceFiles.h"

#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

const QString sorExtension = QStringLiteral(".sor");
const QString csvExtension = QStringLiteral(".csv");

/// Far more numbers than a folder will ever hold: a bound for a folder that misbehaves.
constexpr int lastAutosaveNumber = 1000000;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

/// Something, even a dangling link, already holds the name.
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

namespace TraceFiles
{

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (ByteFiles::saveWhole(QFile::encodeName(path), bytes, reason))
        return true;
    setError(error, reason);
    return false;
}

bool writeWhole(const QString &path, const QByteArray &bytes, ByteFiles::Identity &identity, QString *error)
{
    QString reason;
    if (ByteFiles::saveWhole(QFile::encodeName(path), bytes, reason, identity))
        return true;
    setError(error, reason);
    return false;
}

QString numberedName(const QString &base, int number)
{
    return base + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) + sorExtension;
}

QString reserveNumberedFile(const QString &folder, const QString &base, QString *error)
{
    const QDir dir(folder);
    for (int number = 1; number <= lastAutosaveNumber; ++number) {
        const QString path = dir.filePath(numberedName(base, number));
        if (nameTaken(path))
            continue;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // Another saver may have taken the number between the test and the creation.
        if (!nameTaken(path)) {
            setError(error, file.errorString());
            return QString();
        }
    }
    setError(error, QCoreApplication::translate("ChildWindow", "No free file number is left."));
    return QString();
}

QString csvName(const QString &fileName)
{
    // Only the file's own extension goes: "route.sorted.sor" gives "route.sorted.csv".
    QString name = fileName;
    if (name.endsWith(sorExtension, Qt::CaseInsensitive))
        name.chop(sorExtension.size());
    return name + csvExtension;
}

QString withExtension(const QString &name, const QString &extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

bool isCsvChoice(const QString &name, const QString &selectedFilter)
{
    return selectedFilter == QLatin1String("*.csv") || name.endsWith(csvExtension, Qt::CaseInsensitive);
}

} // namespace TraceFiles
