// Feeds any bytes to the settings.cf reader, and its result back through the writer.
#include "document/HistoryList.h"
#include "document/SettingsFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const SettingsValues values = SettingsFile::parse(bytes, QStringLiteral("/program"));

    // Lists read from a file never pass the cap.
    if (values.recentFiles.count() > HistoryList::maxEntries)
        std::abort();
    for (const HistoryList &history : values.histories) {
        if (history.count() > HistoryList::maxEntries)
            std::abort();
    }
    // Whatever was read can be written and read again as the current version.
    const QByteArray written = SettingsFile::encode(values);
    if (SettingsFile::version(written) != SettingsFile::currentVersion)
        std::abort();
    SettingsFile::parse(written, QString());
    return 0;
}
