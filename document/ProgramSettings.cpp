/*
 * Holds the program's settings, autosave template and operator list in memory and keeps each in a
 * file of its own. Construction loads all three; missing, damaged or unreadable files yield usable
 * values plus a message in a list that can be printed later. Setters for plain settings change
 * memory only, until save() is called, while those for the template and the operators write at
 * once. Writes pass through writeFile(), which honours read-only access and the set of paths that
 * readFile() could not read.
 */
#include "document/ProgramSettings.h"

#include "document/TraceFiles.h"

#include "document/SettingsFile.h"
#include "document/myutils.h"
#include "platform/AppPaths.h"
#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcSettings, "ovix.settings")

namespace
{

// Far above anything the program writes; a larger file is not ours and is not loaded.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString badCopyPath(const QString &path)
{
    return path + QStringLiteral(".bad");
}

// The value is compared at 64 bits before it is narrowed to the field's type, so a large number
// cannot wrap into the range. A value outside the range leaves the field as it was.
template <typename T> void setInRange(T &field, qint64 value, SettingsValues::Range range)
{
    if (range.contains(value))
        field = T(value);
}

} // namespace

ProgramSettings::ProgramSettings(SettingsAccess access) : QObject(nullptr), m_access(access)
{
    // The paths must be set before load(), which reads and may write through them.
    m_settingsDir = QDir(AppPaths::settingsFolder());
    m_settingsFile = AppPaths::settingsFile(QStringLiteral("settings.cf"));
    m_templateFile = AppPaths::settingsFile(QStringLiteral("template.cf"));
    m_operatorsFile = AppPaths::settingsFile(QStringLiteral("operators.cf"));
    load();
}

ProgramSettings::~ProgramSettings() = default;

// Template problems come back as a result and are noted here; the other two loaders add theirs to
// the list themselves.
void ProgramSettings::load()
{
    loadSettingsFile();
    noteProblem(loadTemplate());
    loadOperators();
}

void ProgramSettings::loadSettingsFile()
{
    // On a first start the defaults are written at once, so the file exists from then on. A failed
    // write is only noted, and the run goes on with the defaults in memory.
    if (!QFileInfo::exists(m_settingsFile)) {
        setDefaults(SettingsValues::allDefaults);
        noteProblem(save());
        return;
    }
    QByteArray bytes;
    // Defaults are used here without saving them, and readFile() has already noted the reason. If
    // the file was too large and has been moved aside, a later save() creates a new one.
    if (!readFile(m_settingsFile, bytes)) {
        setDefaults(SettingsValues::allDefaults);
        return;
    }
    const SettingsFile::Reading reading = SettingsFile::read(bytes, programFolder());
    // The values must be in place before the repair, because the rewrite encodes m_values and not
    // the bytes just read.
    m_values = reading.values;
    repairDamagedFile(m_settingsFile, bytes, reading.damage, &ProgramSettings::save);
}

// Shared by the three files: rewrite is the member function that saves the data belonging to path.
// The caller must already have stored what it read, or the rewrite would put old values in the
// file.
void ProgramSettings::repairDamagedFile(const QString &path, const QByteArray &bytes,
                                        const SettingsDamage &damage,
                                        WriteResult (ProgramSettings::*rewrite)())
{
    if (damage.isEmpty())
        return;
    const QString what =
        tr("The settings file %1 is damaged (%2).").arg(nativePath(path), damage.description());
    // With read-only access the damage is reported, but neither the copy nor the file is written.
    if (isReadOnly()) {
        m_startupProblems.append(what + QLatin1Char(' ') +
                                 tr("Default values are used for what is damaged."));
        return;
    }
    // The damaged bytes stay beside the file before it is written anew: nothing is lost.
    const QString badPath = badCopyPath(path);
    QString reason;
    // If the copy fails, the function returns before the rewrite, since the damaged file is then
    // the only place that holds the user's bytes.
    if (!TraceFiles::writeWhole(badPath, bytes, &reason)) {
        m_startupProblems.append(what + QLatin1Char(' ') +
                                 tr("Default values are used for what is damaged; the damaged file could "
                                    "not be kept as %1: %2")
                                     .arg(nativePath(badPath), reason));
        return;
    }
    m_startupProblems.append(
        what + QLatin1Char(' ') +
        tr("Default values are used for what is damaged; the damaged file is kept as %1.")
            .arg(nativePath(badPath)));
    // The rewrite can fail even though the copy succeeded; that adds a second message after the
    // one about the damage.
    noteProblem((this->*rewrite)());
}

// For an unreadable file this returns a plain result before writeFile() can report a failure. The
// template and operator savers have no such check, so a change made by the user there does get the
// refusal message.
ProgramSettings::WriteResult ProgramSettings::save()
{
    // Said at start already; the end of the run says nothing more.
    if (m_unreadableFiles.contains(m_settingsFile))
        return WriteResult();
    return writeFile(m_settingsFile, SettingsFile::encode(m_values));
}

// The list is not cleared, so a second call prints the same problems again.
void ProgramSettings::printStartupProblems() const
{
    for (const QString &problem : m_startupProblems) {
        // One line each, whatever line breaks a reason brought along.
        const QString line = QString(problem).replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stderr);
}

void ProgramSettings::setDefaults(int version)
{
    m_values.setDefaults(version, programFolder());
}

void ProgramSettings::setOperatorName(const QString &name)
{
    // A blank name is ignored and the previous operator name stays.
    if (myutils::isNotBlank(name))
        m_values.operatorName = name;
}

// Each value is checked on its own: one outside its range keeps its old setting while the others
// are still taken over.
void ProgramSettings::setAnalysisParameters(qint32 groupIndex, quint16 lossThreshold,
                                            quint16 reflectanceThreshold, quint16 endOfFiberThreshold,
                                            quint16 backscatterCoefficient)
{
    setInRange(m_values.groupIndex, groupIndex, SettingsValues::groupIndexRange);
    setInRange(m_values.lossThreshold, lossThreshold, SettingsValues::lossThresholdRange);
    setInRange(m_values.reflectanceThreshold, reflectanceThreshold,
               SettingsValues::reflectanceThresholdRange);
    setInRange(m_values.endOfFiberThreshold, endOfFiberThreshold, SettingsValues::endOfFiberThresholdRange);
    setInRange(m_values.backscatterCoefficient, backscatterCoefficient, SettingsValues::backscatterRange);
}

void ProgramSettings::setLastWavelengthIndex(quint8 index)
{
    setInRange(m_values.lastWavelengthIndex, index, SettingsValues::wavelengthIndexRange);
}

// Remembers the five index choices. The automatic measurement and the two check flags in
// parameters are not stored.
void ProgramSettings::setLastMeasurementChoices(const MeasurementParameters &parameters)
{
    setLastWavelengthIndex(parameters.wavelengthIndex);
    setInRange(m_values.lastRangeIndex, parameters.rangeIndex, SettingsValues::rangeIndexRange);
    setInRange(m_values.lastPulseIndex, parameters.pulseIndex, SettingsValues::pulseIndexRange);
    setInRange(m_values.lastResolutionIndex, parameters.resolutionIndex,
               SettingsValues::resolutionIndexRange);
    setInRange(m_values.lastAveragingIndex, parameters.averagingIndex, SettingsValues::averagingIndexRange);
}

void ProgramSettings::setWaveGroupIndex(int slot, qint32 groupIndex)
{
    // The slot is checked before it is used as an array index; a slot outside the array changes
    // nothing.
    if (slot >= 0 && slot < SettingsValues::waveGroupSlotCount)
        setInRange(m_values.waveGroupIndices[size_t(slot)], groupIndex, SettingsValues::groupIndexRange);
}

void ProgramSettings::setDefaultCalcMode(quint8 calcMode)
{
    setInRange(m_values.defaultCalcMode, calcMode, SettingsValues::calcModeRange);
}

// --- history lists and recent files ---------------------------------------------------------

QStringList ProgramSettings::history(History list) const
{
    // An enum variable can hold a number outside its named values, so the list is checked before
    // it indexes the array. An unknown list gives an empty result.
    if (list < 0 || list >= SettingsValues::HistoryCount)
        return QStringList();
    return m_values.histories[list].entries();
}

void ProgramSettings::addHistoryEntries(const QString &cableId, const QString &fiberId,
                                        const QString &originatingLocation,
                                        const QString &terminatingLocation)
{
    m_values.histories[SettingsValues::CableIds].add(cableId);
    m_values.histories[SettingsValues::FiberIds].add(fiberId);
    m_values.histories[SettingsValues::OriginatingLocations].add(originatingLocation);
    m_values.histories[SettingsValues::TerminatingLocations].add(terminatingLocation);
}

void ProgramSettings::appendRecentFile(const QString &path)
{
    m_values.recentFiles.add(path);
}

// --- template.cf -----------------------------------------------------------------------------

ProgramSettings::WriteResult ProgramSettings::setTemplate(const QString &title, bool autosave,
                                                          bool wavelength, bool range, bool pulse,
                                                          bool resolution, bool averaging,
                                                          const QString &folder)
{
    // The new values are in memory before the file is written, so they stay in use for this run
    // even when the returned result reports a failed write.
    m_template.title = title;
    m_template.flags.set(TemplateFlags::Autosave, autosave);
    m_template.flags.set(TemplateFlags::Wavelength, wavelength);
    m_template.flags.set(TemplateFlags::Range, range);
    m_template.flags.set(TemplateFlags::Pulse, pulse);
    m_template.flags.set(TemplateFlags::Resolution, resolution);
    m_template.flags.set(TemplateFlags::Averaging, averaging);
    m_template.folder = folder;
    return saveTemplate();
}

AutosaveTemplate ProgramSettings::defaultTemplate() const
{
    AutosaveTemplate defaults;
    defaults.title = QStringLiteral("OTDR");
    // The bits under the Unused mask are carried over from the current template, so returning to
    // defaults does not lose them. Of the choices, only Wavelength is switched on; autosave and
    // the others are off.
    defaults.flags.bits = quint8((m_template.flags.bits & TemplateFlags::Unused) | TemplateFlags::Wavelength);
    defaults.folder = AppPaths::defaultAutosaveFolder();
    return defaults;
}

void ProgramSettings::setTemplateDefaults()
{
    m_template = defaultTemplate();
    qCDebug(lcSettings) << "default autosave folder" << m_template.folder;
}

ProgramSettings::WriteResult ProgramSettings::loadTemplate()
{
    // A missing template is created from the defaults, and the result of that write goes to
    // load(), which notes a failure.
    if (!QFileInfo::exists(m_templateFile)) {
        setTemplateDefaults();
        return saveTemplate();
    }
    QByteArray bytes;
    if (!readFile(m_templateFile, bytes)) {
        // An existing file that cannot be read is not replaced: it may be fine next time.
        setTemplateDefaults();
        // Nothing is left to report here, because readFile() has already added its message to the
        // startup problems.
        return WriteResult();
    }
    // Fields missing from a cut file, and values that cannot be used, keep the defaults.
    const TemplateFile::Reading reading = TemplateFile::read(bytes, defaultTemplate());
    // Stored before the repair, because saveTemplate() encodes m_template.
    m_template = reading.autosaveTemplate;
    repairDamagedFile(m_templateFile, bytes, reading.damage, &ProgramSettings::saveTemplate);
    return WriteResult();
}

ProgramSettings::WriteResult ProgramSettings::saveTemplate()
{
    return writeFile(m_templateFile, TemplateFile::encode(m_template));
}

// --- operators.cf ----------------------------------------------------------------------------

ProgramSettings::WriteResult ProgramSettings::setOperators(int current, const QStringList &names)
{
    m_operators.names = names;
    // An index that does not point into the new names becomes -1, for no choice: with three names,
    // 2 is kept and 3 becomes -1.
    m_operators.current = OperatorsFile::checkedIndex(current, names);
    return saveOperators();
}

void ProgramSettings::loadOperators()
{
    // Unlike the other two files, a missing operator file is not created here; it appears with the
    // first setOperators() call that can write.
    if (!QFileInfo::exists(m_operatorsFile))
        return;
    QByteArray bytes;
    if (!readFile(m_operatorsFile, bytes))
        return;
    const OperatorsFile::Reading reading = OperatorsFile::read(bytes);
    // Even a damaged file can give some names. They are stored first, so that the repair writes
    // them back.
    m_operators = reading.choice;
    repairDamagedFile(m_operatorsFile, bytes, reading.damage, &ProgramSettings::saveOperators);
}

ProgramSettings::WriteResult ProgramSettings::saveOperators()
{
    return writeFile(m_operatorsFile, OperatorsFile::encode(m_operators));
}

// --- files -----------------------------------------------------------------------------------

ProgramSettings::WriteResult ProgramSettings::writeFile(const QString &path, const QByteArray &bytes) const
{
    WriteResult result;
    // Read-only access returns the untouched result before anything on disk is changed, so callers
    // see no failure message.
    if (isReadOnly())
        return result;
    // A file that could not be read holds what the user had: the defaults never replace it.
    if (m_unreadableFiles.contains(path)) {
        result.ok = false;
        result.message = tr("The file %1 is not written: it could not be read at start and is left as it is.")
                             .arg(nativePath(path));
        return result;
    }
    // The folder may not exist yet on a first start. mkpath() also succeeds when it is already
    // there, so it can run before each write.
    if (!QDir().mkpath(m_settingsDir.absolutePath())) {
        result.ok = false;
        result.message =
            tr("The settings folder %1 cannot be created.").arg(nativePath(m_settingsDir.path()));
        return result;
    }
    QString reason;
    if (!TraceFiles::writeWhole(path, bytes, &reason)) {
        result.ok = false;
        result.message = tr("The file %1 cannot be written: %2").arg(nativePath(path), reason);
    }
    return result;
}

// Returns true with the content in bytes, or false after adding a message to the startup problems.
// The two failures differ afterwards: a file that was too large and is moved aside leaves its path
// free for writing, while one that cannot be read blocks its path for the rest of the run.
bool ProgramSettings::readFile(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    // The size is tested before loading, so a huge file does not fill the memory. The limit is 16
    // * 1024 * 1024 = 16777216 bytes, and a file of exactly that size is still read.
    if (info.isFile() && info.size() > maxFileSize) {
        QString problem = tr("The file %1 is too large to be a settings file.").arg(nativePath(path));
        // With read-only access the large file stays where it is. Its path need not be recorded,
        // since writeFile() returns early in that mode.
        if (!isReadOnly()) {
            // Not ours, and too large to copy: it goes out of the way before a write replaces it.
            const QString failure = moveAside(path);
            if (!failure.isEmpty())
                m_unreadableFiles.insert(path); // still in the way: never replaced
            problem +=
                QLatin1Char(' ') +
                (failure.isEmpty()
                     ? tr("It is kept as %1.").arg(nativePath(badCopyPath(path)))
                     : tr("It could not be kept as %1: %2").arg(nativePath(badCopyPath(path)), failure));
        }
        m_startupProblems.append(problem);
        return false;
    }
    // Looked at before it is opened: a pipe or a device is not waited on.
    QString reason;
    if (ByteFiles::readWhole(QFile::encodeName(path), bytes, reason))
        return true;
    // It may be fine next time (a permission, a disk that comes back): it is left as it is.
    m_unreadableFiles.insert(path);
    QString problem = tr("The file %1 cannot be read (%2).").arg(nativePath(path), reason);
    // The wording follows the access mode: only a run that could otherwise write has to say that
    // changes are not saved.
    problem += QLatin1Char(' ') +
               (isReadOnly() ? tr("Default values are used.")
                             : tr("Default values are used; the file is left as it is, and changes are "
                                  "not saved in it."));
    m_startupProblems.append(problem);
    return false;
}

// Returns an empty text on success, otherwise the reason, which readFile() uses both as the test
// and in its message.
QString ProgramSettings::moveAside(const QString &path) const
{
    const QString badPath = badCopyPath(path);
    QFile old(badPath);
    // QFile::rename() does not overwrite, so an earlier copy has to be removed first. Only the
    // latest set-aside file is therefore kept, and if the old copy cannot be removed, the file at
    // path is not touched.
    if (old.exists() && !old.remove())
        return old.errorString();
    QFile file(path);
    return file.rename(badPath) ? QString() : file.errorString();
}

// Turns a failed write during loading into a startup message, so that it does not stop the start.
void ProgramSettings::noteProblem(const WriteResult &result)
{
    if (!result.ok)
        m_startupProblems.append(result.message);
}
