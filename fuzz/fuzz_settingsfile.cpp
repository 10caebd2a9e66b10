// Any bytes through the settings.cf reader: every value read lies in its range (the default
// where the file's does not), lists never pass their cap, and what was read writes and reads
// back without damage to the same numbers.
#include "FuzzSupport.h"

#include "document/HistoryList.h"
#include "document/SettingsFile.h"

using FuzzSupport::check;

namespace
{

// The limits come from SettingsValues itself, so a changed range is followed here without an edit.
// The first value outside its range aborts the run.
void checkRanges(const SettingsValues &v)
{
    check(SettingsValues::rangeIndexRange.contains(v.lastRangeIndex));
    check(SettingsValues::pulseIndexRange.contains(v.lastPulseIndex));
    check(SettingsValues::averagingIndexRange.contains(v.lastAveragingIndex));
    check(SettingsValues::resolutionIndexRange.contains(v.lastResolutionIndex));
    check(SettingsValues::wavelengthIndexRange.contains(v.lastWavelengthIndex));
    check(SettingsValues::calcModeRange.contains(v.defaultCalcMode));
    check(SettingsValues::groupIndexRange.contains(v.groupIndex));
    // Each entry is held to the same range as the single groupIndex above.
    for (qint32 groupIndex : v.waveGroupIndices)
        check(SettingsValues::groupIndexRange.contains(groupIndex));
    check(SettingsValues::lossThresholdRange.contains(v.lossThreshold));
    check(SettingsValues::reflectanceThresholdRange.contains(v.reflectanceThreshold));
    check(SettingsValues::endOfFiberThresholdRange.contains(v.endOfFiberThreshold));
    check(SettingsValues::backscatterRange.contains(v.backscatterCoefficient));
    check(SettingsValues::isUsableText(v.lastDirectory));
    check(SettingsValues::isUsableText(v.operatorName));
    // A list filled exactly to maxEntries passes; one entry more aborts.
    check(v.recentFiles.count() <= HistoryList::maxEntries);
    for (const HistoryList &history : v.histories)
        check(history.count() <= HistoryList::maxEntries);
}

} // namespace

// Reads the input once, checks the ranges, then encodes the values and reads them again to
// compare. The first reading may report damage, since any bytes are allowed; the second may not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // bytesOf() does not copy, so data must stay valid while the reader uses it. The reading is
    // kept in a local because values below refers into it.
    const SettingsFile::Reading reading =
        SettingsFile::read(FuzzSupport::bytesOf(data, size), QStringLiteral("/program"));
    const SettingsValues &values = reading.values;
    checkRanges(values);

    // Encodes the values as read, not the input bytes, so whatever the reader replaced by a
    // default is written as that default. The result must carry the current version, whatever the
    // input claimed.
    const QByteArray written = SettingsFile::encode(values);
    check(SettingsFile::version(written) == SettingsFile::currentVersion);
    const SettingsFile::Reading again = SettingsFile::read(written, QString());
    check(again.damage.isEmpty());
    const SettingsValues &v = again.values;
    check(v.groupIndex == values.groupIndex && v.waveGroupIndices == values.waveGroupIndices);
    // Exact equality with no tolerance: if writing rounded a threshold even slightly, the run
    // would abort.
    check(v.lossThreshold == values.lossThreshold && v.reflectanceThreshold == values.reflectanceThreshold);
    check(v.endOfFiberThreshold == values.endOfFiberThreshold);
    check(v.backscatterCoefficient == values.backscatterCoefficient);
    check(v.defaultCalcMode == values.defaultCalcMode && v.lastRangeIndex == values.lastRangeIndex);
    // Compares the number of entries, not their text or order.
    check(v.recentFiles.count() == values.recentFiles.count());
    return 0;
}
