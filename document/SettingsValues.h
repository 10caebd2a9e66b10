#pragma once

#include "document/HistoryList.h"

#include <QString>

#include <array>

// The values that settings.cf holds, with the defaults of each file version. A plain value:
// the file codec (SettingsFile) fills and writes it, ProgramSettings owns one.
struct SettingsValues {
    /// Version number that asks setDefaults for every default (no file at all).
    static constexpr int allDefaults = -1;
    static constexpr int waveGroupSlotCount = 6;
    static constexpr qint32 defaultGroupIndex = 146830;

    enum History { CableIds, FiberIds, OriginatingLocations, TerminatingLocations, HistoryCount };

    QString lastDirectory; ///< directory of the open and save dialogs
    QString programFolder; ///< the program's folder when the defaults were made; kept only
    QString operatorName = QStringLiteral(" "); ///< " " means none
    quint8 lastWavelengthIndex = 0;             ///< choice indices of the last measurement
    quint8 lastRangeIndex = 3;
    quint8 lastPulseIndex = 3;
    quint8 lastAveragingIndex = 0; ///< 0 live
    quint8 lastResolutionIndex = 3;
    qint32 groupIndex = defaultGroupIndex; ///< group index × 100000
    /// Group index × 100000 per wavelength slot: [0] 1310 nm, [1] 1550 nm, [2]..[5] kept only.
    std::array<qint32, waveGroupSlotCount> waveGroupIndices = defaultWaveGroupIndices();
    quint16 lossThreshold = 200;          ///< 0.001 dB
    quint16 reflectanceThreshold = 40000; ///< magnitude, 0.001 dB; the threshold is negative
    quint16 endOfFiberThreshold = 3000;   ///< 0.001 dB
    quint16 backscatterCoefficient = 800; ///< magnitude, 0.1 dB; the coefficient is negative
    quint8 defaultCalcMode = 0;           ///< CalcMode of new trace windows
    std::array<HistoryList, HistoryCount> histories;
    HistoryList recentFiles; ///< full paths, oldest first

    static std::array<qint32, waveGroupSlotCount> defaultWaveGroupIndices()
    {
        return {146830, 146880, 146830, 146830, 146830, 146830};
    }

    /// Sets the fields that a file of the given version lacks to their defaults: each version
    /// also resets everything that the versions after it added. allDefaults resets every field:
    /// the last directory to the home folder, the program folder to programFolder.
    void setDefaults(int version, const QString &programFolder);

    friend bool operator==(const SettingsValues &a, const SettingsValues &b);
    friend bool operator!=(const SettingsValues &a, const SettingsValues &b) { return !(a == b); }
};
