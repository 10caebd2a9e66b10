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

    /// The values a field may hold, ends included; outside them the field's default is used.
    struct Range {
        qint64 lowest;
        qint64 highest;
        constexpr bool contains(qint64 value) const { return value >= lowest && value <= highest; }
    };
    // The bounds that the parameters window allows for the analysis defaults.
    static constexpr Range groupIndexRange{120000, 170000};         ///< 1.2 to 1.7
    static constexpr Range lossThresholdRange{10, 35000};           ///< 0.01 to 35 dB
    static constexpr Range reflectanceThresholdRange{10000, 65535}; ///< -10 to -65.535 dB
    static constexpr Range endOfFiberThresholdRange{100, 35000};    ///< 0.1 to 35 dB
    static constexpr Range backscatterRange{600, 900};              ///< -60 to -90 dB
    // Choice indices: the longest list of its kind of any instrument (four wavelengths, ten
    // ranges, nine pulse widths, eleven resolutions, eight averaging times).
    static constexpr Range wavelengthIndexRange{0, 3};
    static constexpr Range rangeIndexRange{0, 9};
    static constexpr Range pulseIndexRange{0, 8};
    static constexpr Range resolutionIndexRange{0, 10};
    static constexpr Range averagingIndexRange{0, 7};
    static constexpr Range calcModeRange{0, 5}; ///< 2P, 5P, 2PA, LSA, ORL, REF

    /// A text that a settings file may hold: no control characters (a damaged file shows
    /// itself by them; no path, name or title the program writes has one).
    static bool isUsableText(const QString &text);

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
