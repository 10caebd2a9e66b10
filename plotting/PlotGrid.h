#pragma once

#include "plotting/TracePlotParams.h"

class QPainter;

// The scales of a trace plot: the distance grid along the bottom (km, counted from the start of
// the fibre) and the level grid along the left (dB), each with labelled lines at least 80 px
// apart, nine minor ticks between them and, with the grid on, dotted lines across the plot.
class PlotGrid
{
public:
    static constexpr int distanceStepCount = 13;
    static constexpr int levelStepCount = 16;
    static const double distanceSteps[distanceStepCount]; ///< metres
    static const double levelSteps[levelStepCount];       ///< dB

    struct DistanceScale {
        double traceLength = 0.0;  ///< metres shown by the whole plot width at zoom 1
        double originMetres = 0.0; ///< distance from the plot's first data point to the point labelled 0
    };
    struct LevelRange {
        double minLevel = 0.0; ///< dB
        double maxLevel = 0.0; ///< dB
    };

    static void drawDistanceGrid(QPainter &painter, const TracePlotParams &params,
                                 const DistanceScale &scale);
    static void drawLevelGrid(QPainter &painter, const TracePlotParams &params, const LevelRange &range);
};
