/*
 * Turns choice tables and stored settings into widget contents. The measurement boxes go through
 * one helper that copies a slice of a table and turns the default's table index into a box
 * position. The history boxes and the recent-files menu copy lists from the settings, and a line
 * edit is checked against a range. No state is kept here, so callers pass in every widget and the
 * last good text.
 */
#include "windows/WidgetFillers.h"

#include "document/ProgramSettings.h"
#include "document/myutils.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalMapper>

namespace
{

/// Fills a box with entries first..last of a list and selects the default; entries beyond
/// the list are skipped.
void fillAllowed(QComboBox *box, const QStringList &list, int first, int last, int defaultIndex)
{
    if (!box)
        return;
    // Box positions count from `first`, so the box has to be empty on entry. With first 2, last 5
    // and default 4, the default sits at position 2; if the list has only 4 entries, the box gets
    // two and position 1 is selected instead. An empty box ends up with -1, no selection.
    for (int i = first; i <= last && i < list.size(); ++i)
        box->addItem(list.at(i));
    const int selected = defaultIndex - first;
    box->setCurrentIndex(selected < box->count() ? selected : box->count() - 1);
}

} // namespace

namespace WidgetFillers
{

void fillPulseAndResolution(int deviceType, bool extendedRange, int samplingVariant, QComboBox *pulseBox,
                            QComboBox *resolutionBox, int rangeIndex)
{
    if (pulseBox)
        pulseBox->clear();
    if (resolutionBox)
        resolutionBox->clear();
    fillAllowed(pulseBox, myutils::pulseChoices(),
                myutils::firstPulseIndex(deviceType, extendedRange, rangeIndex),
                myutils::lastPulseIndex(deviceType, extendedRange, rangeIndex),
                myutils::defaultPulseIndex(deviceType, extendedRange, rangeIndex));
    fillAllowed(resolutionBox, myutils::resolutionChoices(samplingVariant),
                myutils::firstResolutionIndex(deviceType, extendedRange, samplingVariant, rangeIndex),
                myutils::lastResolutionIndex(deviceType, extendedRange, samplingVariant, rangeIndex),
                myutils::defaultResolutionIndex(deviceType, extendedRange, samplingVariant, rangeIndex));
}

void fillMeasurementCombos(int deviceType, bool extendedRange, int samplingVariant,
                           const QList<short> &deviceWavelengths, int moduleKind, QComboBox *wavelengthBox,
                           QComboBox *rangeBox, QComboBox *pulseBox, QComboBox *resolutionBox,
                           QComboBox *averagingBox, int rangeIndex)
{
    if (wavelengthBox)
        wavelengthBox->addItems(myutils::wavelengthChoices(deviceType, moduleKind, deviceWavelengths));
    if (rangeBox)
        rangeBox->addItems(myutils::rangeChoices(deviceType, extendedRange));
    // Only the pulse and resolution boxes are cleared on the way; a second call would append the
    // other three lists again.
    fillPulseAndResolution(deviceType, extendedRange, samplingVariant, pulseBox, resolutionBox, rangeIndex);
    if (averagingBox)
        averagingBox->addItems(myutils::averagingChoices());
}

void validateLineEdit(QLineEdit *edit, double minimum, double maximum, QString &lastGood)
{
    if (!edit)
        return;
    // Only Acceptable passes: with a range of 1 to 100, an empty text or "0.5" is merely
    // Intermediate and is put back too. The C locale makes the point the decimal sign whatever the
    // system's language.
    QDoubleValidator validator(minimum, maximum, 10);
    validator.setLocale(QLocale::c());
    QString text = edit->text();
    int position = 0;
    if (validator.validate(text, position) == QValidator::Acceptable)
        lastGood = edit->text();
    else
        edit->setText(lastGood);
}

void fillHistoryCombos(const ProgramSettings &settings, QComboBox *cableIds, QComboBox *fiberIds,
                       QComboBox *originatingLocations, QComboBox *terminatingLocations)
{
    // The order must match the History enumeration, because the loop index is cast to it.
    QComboBox *const boxes[SettingsValues::HistoryCount] = {cableIds, fiberIds, originatingLocations,
                                                            terminatingLocations};
    for (int list = 0; list < SettingsValues::HistoryCount; ++list) {
        if (boxes[list])
            boxes[list]->addItems(settings.history(SettingsValues::History(list)));
    }
}

void fillRecentFilesMenu(const ProgramSettings &settings, QMenu *menu, QSignalMapper *mapper)
{
    if (!menu)
        return;
    const QStringList paths = settings.recentFiles();
    // Returns before clear(), so the disabled menu keeps whatever actions it had.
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
            // The index is a position in the list as read above, so the menu has to be rebuilt
            // whenever that list changes.
            mapper->setMapping(action, index);
            QObject::connect(action, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
        }
    }
}

void addRecentFile(ProgramSettings &settings, const QString &path, QMenu *menu, QSignalMapper *mapper)
{
    // Append first: the rebuild reads the list back from the settings.
    settings.appendRecentFile(path);
    fillRecentFilesMenu(settings, menu, mapper);
}

} // namespace WidgetFillers
