/*
 * Passes each seed through the caller's check, then writes it out or compares it byte for byte
 * with the kept file. The QtTest macros return from this function at the first failure, so later
 * seeds are not looked at, but the calling test function itself runs on.
 */
#include "support/FuzzSeedFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace FuzzSeedFiles
{

void compareOrWrite(const QString &keptFolder, const Seeds &seeds,
                    const std::function<bool(const QByteArray &)> &readable)
{
    const QString target = qEnvironmentVariable("OVIX_WRITE_SEEDS");
    // An unset and an empty variable both select comparison with keptFolder.
    const QString folder = target.isEmpty() ? keptFolder : target;
    QVERIFY2(!folder.isEmpty(), "the folder of the kept seeds is missing");
    for (const auto &seed : seeds) {
        QVERIFY2(readable(seed.second), qPrintable(seed.first + " is not readable"));
        QFile file(QDir(folder).filePath(seed.first));
        if (!target.isEmpty()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(seed.second), qint64(seed.second.size()));
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY2(file.readAll() == seed.second,
                 qPrintable(seed.first + " is not what the writer makes now: regenerate the seeds"));
    }
}

} // namespace FuzzSeedFiles
