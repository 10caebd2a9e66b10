#pragma once

#include <QList>
#include <QString>

class ProgramSettings;
class QComboBox;
class QLineEdit;
class QMenu;
class QSignalMapper;

// Fills the widgets of the windows from the document's values: the measurement choice boxes
// from the instruments' choice tables (myutils), the history boxes and the recent-files menu
// from the program settings. The values themselves stay widget-free in document/. GUI thread.
namespace WidgetFillers
{

/// Refills the pulse and resolution boxes with the entries allowed at a range and selects
/// their defaults; a null box is skipped.
void fillPulseAndResolution(int deviceType, bool extendedRange, int samplingVariant, QComboBox *pulseBox,
                            QComboBox *resolutionBox, int rangeIndex);
/// Appends the choices of an instrument to the five boxes (pulse and resolution as above);
/// a null box is skipped.
void fillMeasurementCombos(int deviceType, bool extendedRange, int samplingVariant,
                           const QList<short> &deviceWavelengths, int moduleKind, QComboBox *wavelengthBox,
                           QComboBox *rangeBox, QComboBox *pulseBox, QComboBox *resolutionBox,
                           QComboBox *averagingBox, int rangeIndex);

/// Puts the edit back to lastGood unless its text is a number in [minimum, maximum].
void validateLineEdit(QLineEdit *edit, double minimum, double maximum, QString &lastGood);

/// Appends each history list's entries, oldest first, to its combo box; a null box is skipped.
void fillHistoryCombos(const ProgramSettings &settings, QComboBox *cableIds, QComboBox *fiberIds,
                       QComboBox *originatingLocations, QComboBox *terminatingLocations);
/// Rebuilds the submenu: one action per recent file, oldest first, mapped to the entry's
/// index. With no entries the menu is only disabled.
void fillRecentFilesMenu(const ProgramSettings &settings, QMenu *menu, QSignalMapper *mapper);
/// Remembers a recent file and rebuilds the submenu.
void addRecentFile(ProgramSettings &settings, const QString &path, QMenu *menu, QSignalMapper *mapper);

} // namespace WidgetFillers
