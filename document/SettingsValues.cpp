/*
 * Resets settings to suit a file version, tests texts for control characters and compares two sets
 * of settings. The resets are cumulative: each condition is an upper bound on the version, so an
 * older file passes more of them and one of version 107 passes none.
 */
#include "document/SettingsValues.h"

#include <QDir>

void SettingsValues::setDefaults(int version, const QString &programFolderNow)
{
    // Version 104, for example, resets the wavelength index, the wave group indices and the
    // calculation mode, but keeps its histories and recent files.
    if (version <= 106)
        lastWavelengthIndex = 0;
    if (version <= 105)
        waveGroupIndices = defaultWaveGroupIndices();
    if (version <= 104)
        defaultCalcMode = 0;
    if (version <= 100) {
        for (HistoryList &history : histories)
            history.clear();
        recentFiles.clear();
    }
    if (version <= 99)
        operatorName = QStringLiteral(" ");
    // allDefaults is -1, so it passes this condition and all those above.
    if (version < 99) {
        lastDirectory = QDir::homePath(); // the dialogs' first folder: the user's, not the program's
        programFolder = programFolderNow;
        lastRangeIndex = 3;
        lastPulseIndex = 3;
        lastResolutionIndex = 3;
        lastAveragingIndex = 0;
        groupIndex = defaultGroupIndex;
        lossThreshold = 200;
        reflectanceThreshold = 40000;
        endOfFiberThreshold = 3000;
        backscatterCoefficient = 800;
    }
}

bool SettingsValues::isUsableText(const QString &text)
{
    // An empty text passes. The space, 0x20, is the lowest character allowed.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool operator==(const SettingsValues &a, const SettingsValues &b)
{
    // A field added to the struct must be added here too, or values that differ only in it compare
    // equal.
    return a.lastDirectory == b.lastDirectory && a.programFolder == b.programFolder &&
           a.operatorName == b.operatorName && a.lastWavelengthIndex == b.lastWavelengthIndex &&
           a.lastRangeIndex == b.lastRangeIndex && a.lastPulseIndex == b.lastPulseIndex &&
           a.lastAveragingIndex == b.lastAveragingIndex && a.lastResolutionIndex == b.lastResolutionIndex &&
           a.groupIndex == b.groupIndex && a.waveGroupIndices == b.waveGroupIndices &&
           a.lossThreshold == b.lossThreshold && a.reflectanceThreshold == b.reflectanceThreshold &&
           a.endOfFiberThreshold == b.endOfFiberThreshold &&
           a.backscatterCoefficient == b.backscatterCoefficient && a.defaultCalcMode == b.defaultCalcMode &&
           a.histories == b.histories && a.recentFiles == b.recentFiles;
}
