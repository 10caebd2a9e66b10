#pragma once

#include "document/MeasurementParameters.h"
#include "document/OperatorsFile.h"
#include "document/SettingsAccess.h"
#include "document/SettingsValues.h"
#include "document/TemplateFile.h"

#include <QDir>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// Everything the program remembers between runs, kept in three files of the settings folder:
// settings.cf (directories, last measurement choices, analysis defaults, history lists, recent
// files), template.cf (the autosave template) and operators.cf (the operators).
//
// The main window makes the one instance at start and keeps it until the program ends; trace
// documents and windows hold it by pointer. GUI thread only: it is read, changed and written on
// the GUI thread, never from a worker. settings.cf is written by save() (at the main window's
// end and when it was missing at start); template.cf and operators.cf at each change. Writes go
// through TraceFiles::writeWhole, so a failed write leaves the old file whole; they never open a dialog
// themselves but return a WriteResult that a window may show (DocumentMessages in windows/).
//
// Every value read is checked against its range. A file that ends early or holds values that
// cannot be used gives the defaults for those values and one startup problem naming the file;
// its bytes are kept beside it as name.bad and the file is written anew at once. A file that
// exists but cannot be read (no permission, a folder or a pipe in its place) gives the defaults
// and one startup problem, and is never written in that run. With
// SettingsAccess::ReadOnly (a conversion) no file is ever written, the .bad copy included.
class ProgramSettings : public QObject
{
    Q_OBJECT

public:
    struct WriteResult {
        bool ok = true;
        QString message; ///< translated reason when the write failed
    };

    using History = SettingsValues::History;

    /// Reads the three files from the settings folder, writing settings.cf and template.cf
    /// with their defaults when they are missing (unless read-only). Problems on the way:
    /// startupProblems().
    explicit ProgramSettings(SettingsAccess access = SettingsAccess::ReadWrite);
    ~ProgramSettings() override;

    bool isReadOnly() const { return m_access == SettingsAccess::ReadOnly; }

    /// Writes settings.cf; read-only settings write nothing and answer ok, and so does a
    /// settings.cf that could not be read at start (it is left alone, as the start said).
    WriteResult save();
    /// Sets the defaults of a settings.cf version (SettingsValues::allDefaults for all).
    void setDefaults(int version);
    /// Troubles met while reading the files, and writing them at start; translated, one line
    /// and one file each, for the caller to show (the constructor itself shows nothing).
    QStringList startupProblems() const { return m_startupProblems; }
    /// Writes each startup problem as one line on standard error (a run without windows).
    void printStartupProblems() const;

    QDir settingsDir() const { return m_settingsDir; }
    QString settingsFilePath() const { return m_settingsFile; }
    QString operatorsFilePath() const { return m_operatorsFile; }

    // --- settings.cf ---------------------------------------------------------------------
    QString lastDirectory() const { return m_values.lastDirectory; }
    void setLastDirectory(const QString &directory) { m_values.lastDirectory = directory; }
    QString programFolderAtDefaults() const { return m_values.programFolder; }

    QString operatorName() const { return m_values.operatorName; }
    /// Keeps the old name when name is empty or a single blank.
    void setOperatorName(const QString &name);

    qint32 groupIndex() const { return m_values.groupIndex; }
    quint16 lossThreshold() const { return m_values.lossThreshold; }
    quint16 reflectanceThreshold() const { return m_values.reflectanceThreshold; }
    quint16 endOfFiberThreshold() const { return m_values.endOfFiberThreshold; }
    quint16 backscatterCoefficient() const { return m_values.backscatterCoefficient; }
    /// Stores the five values; each one outside its range (SettingsValues) keeps the value before,
    /// so that settings.cf never holds what the next start would refuse.
    void setAnalysisParameters(qint32 groupIndex, quint16 lossThreshold, quint16 reflectanceThreshold,
                               quint16 endOfFiberThreshold, quint16 backscatterCoefficient);

    quint8 lastWavelengthIndex() const { return m_values.lastWavelengthIndex; }
    /// Ignored outside SettingsValues::wavelengthIndexRange.
    void setLastWavelengthIndex(quint8 index);
    quint8 lastRangeIndex() const { return m_values.lastRangeIndex; }
    quint8 lastPulseIndex() const { return m_values.lastPulseIndex; }
    quint8 lastAveragingIndex() const { return m_values.lastAveragingIndex; }
    quint8 lastResolutionIndex() const { return m_values.lastResolutionIndex; }
    /// Stores the wavelength, range, pulse, resolution and averaging index of a measurement;
    /// an index outside its range keeps the value before.
    void setLastMeasurementChoices(const MeasurementParameters &parameters);

    /// Group index × 100000 per slot: [0] 1310 nm, [1] 1550 nm.
    const std::array<qint32, SettingsValues::waveGroupSlotCount> &waveGroupIndices() const
    {
        return m_values.waveGroupIndices;
    }
    /// Ignored for a slot outside 0 to 5 and a group index outside its range.
    void setWaveGroupIndex(int slot, qint32 groupIndex);

    quint8 defaultCalcMode() const { return m_values.defaultCalcMode; }
    /// Ignored for a mode outside SettingsValues::calcModeRange.
    void setDefaultCalcMode(quint8 calcMode);

    // --- history lists and recent files -----------------------------------------------------
    QStringList history(History list) const;
    void addHistoryEntries(const QString &cableId, const QString &fiberId, const QString &originatingLocation,
                           const QString &terminatingLocation);

    QStringList recentFiles() const { return m_values.recentFiles.entries(); }
    void appendRecentFile(const QString &path);
    /// The entry at index, or an empty text when there is none.
    QString recentFile(int index) const { return m_values.recentFiles.at(index); }

    // --- template.cf -----------------------------------------------------------------------
    QString templateTitle() const { return m_template.title; }
    TemplateFlags templateFlags() const { return m_template.flags; }
    QString autosaveFolder() const { return m_template.folder; }
    /// In memory only; saveTemplate() writes it.
    void setAutosaveFolder(const QString &folder) { m_template.folder = folder; }
    /// Stores the template (bits 6 and 7 of the flags kept) and writes template.cf.
    WriteResult setTemplate(const QString &title, bool autosave, bool wavelength, bool range, bool pulse,
                            bool resolution, bool averaging, const QString &folder);
    /// Title "OTDR", only the wavelength switch (bits 6 and 7 kept), the default autosave folder.
    void setTemplateDefaults();
    /// Reads template.cf; when it is missing, sets the defaults and writes it (the result of
    /// that write is returned). A damaged file gives the defaults for what is damaged, a
    /// startup problem, the .bad copy and a rewrite; an unreadable one the defaults only.
    WriteResult loadTemplate();
    WriteResult saveTemplate();

    // --- operators.cf ----------------------------------------------------------------------
    const QStringList &operatorList() const { return m_operators.names; }
    /// Index into operatorList(), -1 for none.
    qint32 currentOperator() const { return m_operators.current; }
    /// Replaces the operators (an index outside the names becomes -1) and writes operators.cf.
    WriteResult setOperators(int current, const QStringList &names);
    /// Reads operators.cf; a missing file leaves no operators, a damaged one is handled like
    /// a damaged template.cf.
    void loadOperators();
    WriteResult saveOperators();

private:
    void load();
    void loadSettingsFile();
    /// Tells of a damaged file and, when files may be written, keeps its bytes as path.bad and
    /// writes the repaired values with rewrite.
    void repairDamagedFile(const QString &path, const QByteArray &bytes, const SettingsDamage &damage,
                           WriteResult (ProgramSettings::*rewrite)());
    /// The template defaults, keeping bits 6 and 7 of the present flags.
    AutosaveTemplate defaultTemplate() const;
    WriteResult writeFile(const QString &path, const QByteArray &bytes) const;
    bool readFile(const QString &path, QByteArray &bytes);
    /// Moves a file that is far too large to be ours out of the way as path.bad; the reason
    /// when that failed.
    QString moveAside(const QString &path) const;
    void noteProblem(const WriteResult &result);

    SettingsAccess m_access;
    QDir m_settingsDir;
    QString m_settingsFile;
    QString m_templateFile;
    QString m_operatorsFile;
    SettingsValues m_values;
    AutosaveTemplate m_template;
    OperatorChoice m_operators;
    QStringList m_startupProblems;
    QSet<QString> m_unreadableFiles; ///< existed at start but could not be read: never written
};
