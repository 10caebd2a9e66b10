#pragma once

// What a trace window tells the main window about itself for the main window's action
// states: plain values, filled by the window and read by the main window on the GUI thread.

#include "windows/PlotView.h"

/// Which zoom commands make sense at the window's present zoom.
struct ZoomActionStates {
    bool zoomInX = false;    ///< horizontal zoom below its maximum
    bool zoomOutX = false;   ///< horizontal zoom above 1
    bool zoomInY = false;    ///< vertical zoom below its maximum
    bool zoomOutY = false;   ///< vertical zoom above 1
    bool areaZoom = false;   ///< either zoom-in is possible
    bool cancelZoom = false; ///< either zoom-out is possible

    static ZoomActionStates from(const ZoomStates &s)
    {
        return {s.inX, s.outX, s.inY, s.outY, s.area, s.cancel};
    }
};

/// The window's state behind the main window's actions.
struct TraceWindowFlags {
    static constexpr int maxFileTraces = 10; ///< a window holds at most this many file traces

    int fileTraceCount = 0;
    bool measuring = false; ///< the window's own measurement runs
    bool editing = false;   ///< its event editor is open
    ZoomActionStates zoom;
    bool areaZoomArmed = false;
    bool sidePanelVisible = false;
    bool gridShown = false;
    int calcMode = 0; ///< calculation mode 0..5
    bool eventPanelVisible = false;
    bool filterOn = false; ///< filtered samples shown
};
