#pragma once

// The margins of every trace plot inside its paint area: the level scale on the left, the
// cursor letters at the top and the distance scale at the bottom.
namespace PlotMargins
{

constexpr int left = 30;         ///< px
constexpr int top = 20;          ///< px
constexpr int bottom = 30;       ///< px
constexpr int smallestPlot = 32; ///< px; nothing is painted in a smaller plot area

} // namespace PlotMargins
