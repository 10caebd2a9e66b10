#pragma once

// Small vocabularies of the trace windows, shared by the window, the main window's commands
// and the report pages.

/// What the status bar's result shows: the calculation between the cursors (or markers).
enum CalcMode {
    CalcTwoPoint = 0,      ///< "2P": loss between cursors A and B
    CalcFivePoint = 1,     ///< "5P": splice loss from two fitted sections around marker 0
    CalcTwoPointSlope = 2, ///< "2PA": loss per km between the cursors
    CalcLsa = 3,           ///< "LSA": attenuation of the line fitted between the cursors
    CalcOrl = 4,           ///< "ORL": return loss between the cursors
    CalcReflectance = 5,   ///< "REF": reflectance between the cursors
};
constexpr int calcModeCount = 6;

/// Which cursor a press on the plot moves.
enum CursorMode {
    CursorNearer = 0, ///< "A or B": the nearer cursor
    CursorOnlyA = 1,
    CursorOnlyB = 2,
    CursorPair = 3, ///< "A & B": the pair, keeping its spacing
};

/// What a trace is to its window; decides its colour and the place of its information box. A
/// measurement trace whose instrument is lost stays as a trace from a file.
enum TraceRole {
    TraceFromFile = 0,
    TraceMeasurement = 1,      ///< receives the running measurement (black, box at the top)
    TraceSecondWavelength = 2, ///< the 1550 nm trace of a two-wavelength measurement (green, box second)
};

/// Marker numbers of a trace window.
enum MarkerId {
    MarkerCentre = 0, ///< centre marker of the five-point mode
    MarkerCursorA = 1,
    MarkerCursorB = 2,
    MarkerLeftStart = 3, ///< start of the left fitted section
    MarkerLeftEnd = 4,
    MarkerRightStart = 5, ///< start of the right fitted section
    MarkerRightEnd = 6,
    MarkerPair = 7,  ///< cursors A and B dragged together
    MarkerHover = 8, ///< the hover line
};
