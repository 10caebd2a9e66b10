#pragma once

// The plot area inside a trace's paint area: 30 px on the left, 20 at the top and 30 at the
// bottom are left for the scales. Shared by the trace painting, the cursor pictures and the
// trace windows' view arithmetic.
namespace PlotArea
{

constexpr int leftMargin = 30;
constexpr int topMargin = 20;
constexpr int bottomMargin = 30;
constexpr int smallestPlot = 32; ///< px, width or height; nothing is painted in a smaller plot area

} // namespace PlotArea
