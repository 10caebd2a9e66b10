#include "document/ProgramSettings.h"

#include "document/TraceFiles.h"

#include "document/SettingsFile.h"
#include "document/myutils.h"
#include "platform/AppPaths.h"
#include "platform/UserDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalMapper>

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

} // namespace

ProgramSettings::ProgramSettings() : QObject(nullptr)
{
    m_settingsDir = QDir(AppPaths::settingsFolder());
    m_settingsFile = AppPaths::settingsFile(QStringLiteral("settings.cf"));
    m_templateFile = AppPaths::settingsFile(QStringLiteral("template.cf"));
    m_operatorsFile = AppPaths::settingsFile(QStringLiteral("operators.cf"));
    load();
}

ProgramSettings::~ProgramSettings() = default;

void ProgramSettings::load()
{
    if (!QFileInfo::exists(m_settingsFile)) {
        setDefaults(SettingsValues::allDefaults);
        noteProblem(save());
    } else {
        QByteArray bytes;
        if (readFile(m_settingsFile, bytes))
            m_values = SettingsFile::parse(bytes, programFolder());
        else
            setDefaults(SettingsValues::allDefaults);
    }
    noteProblem(loadTemplate());
    loadOperators();
}

ProgramSettings::WriteResult ProgramSettings::save()
{
    return writeFile(m_settingsFile, SettingsFile::encode(m_values));
}

void ProgramSettings::setDefaults(int version)
{
    m_values.setDefaults(version, programFolder());
}

void ProgramSettings::reportWriteFailure(const WriteResult &result, QWidget *parent)
{
    if (!result.ok)
        UserDialogs::instance().message(parent, QMessageBox::Warning, tr("Error"), result.message);
}

void ProgramSettings::setOperatorName(const QString &name)
{
    if (myutils::isNotBlank(name))
        m_values.operatorName = name;
}

void ProgramSettings::setAnalysisParameters(qint32 groupIndex, quint16 lossThreshold,
                                            quint16 reflectanceThreshold, quint16 endOfFiberThreshold,
                                            quint16 backscatterCoefficient)
{
    m_values.groupIndex = groupIndex;
    m_values.lossThreshold = lossThreshold;
    m_values.reflectanceThreshold = reflectanceThreshold;
    m_values.endOfFiberThreshold = endOfFiberThreshold;
    m_values.backscatterCoefficient = backscatterCoefficient;
}

void ProgramSettings::setLastMeasurementChoices(const MeasurementParameters &parameters)
{
    m_values.lastWavelengthIndex = parameters.wavelengthIndex;
    m_values.lastRangeIndex = parameters.rangeIndex;
    m_values.lastPulseIndex = parameters.pulseIndex;
    m_values.lastResolutionIndex = parameters.resolutionIndex;
    m_values.lastAveragingIndex = parameters.averagingIndex;
}

void ProgramSettings::setWaveGroupIndex(int slot, qint32 groupIndex)
{
    if (slot >= 0 && slot < SettingsValues::waveGroupSlotCount)
        m_values.waveGroupIndices[size_t(slot)] = groupIndex;
}

// --- history lists and recent files ---------------------------------------------------------

QStringList ProgramSettings::history(History list) const
{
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

void ProgramSettings::fillHistoryCombos(QComboBox *cableIds, QComboBox *fiberIds,
                                        QComboBox *originatingLocations,
                                        QComboBox *terminatingLocations) const
{
    QComboBox *const boxes[SettingsValues::HistoryCount] = {cableIds, fiberIds, originatingLocations,
                                                            terminatingLocations};
    for (int list = 0; list < SettingsValues::HistoryCount; ++list) {
        if (boxes[list])
            boxes[list]->addItems(m_values.histories[size_t(list)].entries());
    }
}

void ProgramSettings::appendRecentFile(const QString &path)
{
    m_values.recentFiles.add(path);
}

void ProgramSettings::addRecentFile(const QString &path, QMenu *menu, QSignalMapper *mapper)
{
    appendRecentFile(path);
    fillRecentFilesMenu(menu, mapper);
}

void ProgramSettings::fillRecentFilesMenu(QMenu *menu, QSignalMapper *mapper) const
{
    if (!menu)
        return;
    const QStringList &paths = m_values.recentFiles.entries();
    if (paths.isEmpty()) {
        menu->setEnabled(false);
        return;
    }
    menu->setEnabled(true);
    menu->clear(); // deletes the old actions; the mapper forgets them as they go
    for (int index = 0; index < paths.size(); ++index) {
        // "&" would otherwise mark a shortcut letter and vanish from the shown path.
        QAction *action =
            menu->addAction(QString(paths.at(index)).replace(QLatin1Char('&'), QLatin1String("&&")));
        if (mapper) {
            mapper->setMapping(action, index);
            connect(action, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
        }
    }
}

// --- template.cf -----------------------------------------------------------------------------

ProgramSettings::WriteResult ProgramSettings::setTemplate(const QString &title, bool autosave,
                                                          bool wavelength, bool range, bool pulse,
                                                          bool resolution, bool averaging,
                                                          const QString &folder)
{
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
    if (!QFileInfo::exists(m_templateFile)) {
        setTemplateDefaults();
        return saveTemplate();
    }
    QByteArray bytes;
    if (!readFile(m_templateFile, bytes)) {
        // An existing file that cannot be read is not replaced: it may be fine next time.
        setTemplateDefaults();
        return WriteResult();
    }
    AutosaveTemplate read = defaultTemplate(); // fields missing from a cut file keep these
    if (!TemplateFile::parse(bytes, read)) {
        setTemplateDefaults();
        return saveTemplate();
    }
    m_template = read;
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
    m_operators.current = OperatorsFile::checkedIndex(current, names);
    return saveOperators();
}

void ProgramSettings::loadOperators()
{
    if (!QFileInfo::exists(m_operatorsFile))
        return;
    QByteArray bytes;
    if (readFile(m_operatorsFile, bytes))
        OperatorsFile::parse(bytes, m_operators);
}

ProgramSettings::WriteResult ProgramSettings::saveOperators()
{
    return writeFile(m_operatorsFile, OperatorsFile::encode(m_operators));
}

// --- files -----------------------------------------------------------------------------------

ProgramSettings::WriteResult ProgramSettings::writeFile(const QString &path, const QByteArray &bytes) const
{
    WriteResult result;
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

bool ProgramSettings::readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_startupProblems.append(
            tr("The file %1 cannot be read: %2").arg(nativePath(path), file.errorString()));
        return false;
    }
    if (file.size() > maxFileSize) {
        m_startupProblems.append(tr("The file %1 is too large to be a settings file.").arg(nativePath(path)));
        return false;
    }
    bytes = file.readAll();
    return true;
}

void ProgramSettings::noteProblem(const WriteResult &result)
{
    if (!result.ok)
        m_startupProblems.append(result.message);
}
