#pragma once

#include "document/KeyEvent.h"

#include <QPoint>
#include <QString>

#include <memory>

class ChildWindow;
class GraphicPanel;
class QImage;
class InfoBox;
class ProgramSettings;
class QWidget;
class Sorfile;

// Trace windows of a known geometry for the tests of cursors, modes and events: a plot panel of
// fixed size and synthetic traces whose levels follow from their point numbers.
namespace TraceWindowFixture
{

constexpr int panelWidth = 830;  ///< px: a plot area 800 px wide
constexpr int panelHeight = 420; ///< px

/// What a synthetic trace looks like: level (0.001 dB below zero) = startLevel + fall x i, plus
/// stepLoss from stepAt on.
struct Shape {
    int points = 8000;          ///< 0.1 pixel per point on the fixed panel
    qint32 dataSpacing = 50000; ///< 100 ps per 10000 points
    qint32 groupIndex = 146800;
    qint16 pulseWidth = 100; ///< ns
    int startLevel = 2000;
    int fall = 1;
    int stepAt = 4000;
    int stepLoss = 500;
};

Sorfile *makeTrace(const Shape &shape = Shape(), const QString &name = QStringLiteral("step.sor"));

/// A key event at a point with all five markers there.
KeyEvent eventAt(const Sorfile &trace, double point, const QString &code = QStringLiteral("0F9999"),
                 qint16 loss = 0, quint16 attenuation = 0);

/// A shown window whose plot panel has the fixed size, with the trace as its first trace
/// (cursors at the given points).
std::unique_ptr<ChildWindow> openWindow(Sorfile *trace, double cursorA, double cursorB,
                                        ProgramSettings *settings = nullptr);

GraphicPanel *plotOf(ChildWindow &window);
/// The information box of a trace in its trace window (the trace's parent), or null.
InfoBox *infoBoxOf(const Sorfile *trace);

void press(ChildWindow &window, int x);
void drag(ChildWindow &window, int x);
void release(ChildWindow &window, int x);

/// Saves a picture for a look when OVIX_PICTURE_DIR names a folder.
void keepPicture(QWidget *widget, const QString &name);
void keepPicture(const QImage &image, const QString &name);

} // namespace TraceWindowFixture
