/*
 * Adds up the counters of unusable blocks and words them for the user, giving an empty text at a
 * zero total so that reportStopped has nothing to append.
 */
#include "instrument/protocol/DroppedBlocks.h"

#include <QCoreApplication>
#include <QStringList>

#include <numeric>

int DroppedBlocks::total() const
{
    return std::accumulate(m_counts.begin(), m_counts.end(), 0);
}

QString DroppedBlocks::text() const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("DroppedBlocks", text); };
    if (total() == 0)
        return QString();
    // Indexed by Cause, so the order must follow the enum. The strings are only marked here and
    // are translated in the loop.
    const char *const names[CauseCount] = {
        QT_TRANSLATE_NOOP("DroppedBlocks", "wrong size"), QT_TRANSLATE_NOOP("DroppedBlocks", "out of order"),
        QT_TRANSLATE_NOOP("DroppedBlocks", "left incomplete by the instrument")};
    QStringList causes;
    for (int cause = 0; cause < CauseCount; ++cause) {
        if (m_counts[cause] > 0)
            causes << tr("%1: %2").arg(tr(names[cause])).arg(m_counts[cause]);
    }
    return tr("Unusable blocks dropped: %1 (%2).").arg(total()).arg(causes.join(QStringLiteral("; ")));
}
