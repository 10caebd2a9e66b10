#pragma once

#include "windows/ChildWindow.h"
#include "windows/ShorteningDialog.h"

#include <QList>
#include <QPointer>
#include <QString>

class InfoBox;
class Tzkfile;

// The window of one older-format (.tzk) trace. It uses the trace window's frame (plot panel,
// overview map, scroll bars, side panel, zoom and scroll state, cursors A and B, status bar) but
// paints through the document's own painting, keeps the document outside the frame's trace
// list, shows the shortening segments in the panel above the plot and offers a logarithmic
// view. Cursor positions are samples of the uniform scale (the document's pixels per sample of
// the last painting). Its operations hide the frame's of the same name: the main window calls
// them on a TZKWindow pointer (ChildWindow::isTZKWindow). GUI thread only.
//
// TZKWindow.cpp: construction, the document, the segment table, shortening, saving, states;
// TZKWindowPlot.cpp: painting, cursors, mouse, zoom and scrolling.
class TZKWindow : public ChildWindow
{
    Q_OBJECT

public:
    /// settings: the program's settings, kept, not owned; may be null (tests).
    explicit TZKWindow(ProgramSettings *settings, QWidget *parent = nullptr);
    ~TZKWindow() override;

    /// Shows the document; the window takes it over (it is deleted with the window).
    void setFile(Tzkfile *document);
    Tzkfile *document() const { return tzkFile; }

    /// Writes the document over its own file; asks for a name (saveAs) when that file does not
    /// exist. True when the file was written; a failure is shown and changes nothing.
    bool save();
    /// Asks for a name (".tzk" appended unless it ends so, any case) and writes there; only a
    /// written file gives the document its new name. False when cancelled or failed.
    bool saveAs();

    /// Flips the logarithmic view and repaints; returns the new state.
    bool toggleLogScale();
    bool isLogScale() const { return filterOn; }
    /// Opens a shortening dialog (application-modal, no parent) for the span between A and B.
    void showShorteningDialog();
    /// The open shortening dialog, or null.
    ShorteningDialog *shorteningDialog() const { return m_shorteningDialog; }

    void zoomX(bool zoomIn);
    void zoomY(bool zoomIn);
    void cancelZoom(bool redraw);
    ZoomStates zoomActionStates() const;
    TraceWindowFlags actionStates() const;
    /// The document, for printing; empty before setFile.
    QList<Sorfile *> visibleTraces() const;
    QString fileName() const;
    QString filePath() const;

    // The plot; x arguments are plot-panel pixels.
    void redrawPlot(bool keepRelativeScroll);
    int markerPixel(int marker) const;
    void setMarkerFromPixel(int marker, int x);
    void moveCursor(bool isA, int x);
    void moveMarker(int marker, int x);
    void dragMarker(int x, bool press);
    /// Rebuilds the segment table from the document.
    void fillUkorTable();
    int selectedSegment() const { return selectedSegmentRow; }

public slots:
    void GraphPaint(QPainter &painter);
    void GraphResize(int width, int height);
    void GraphMousePress(int x, int y, Qt::MouseButton button);
    void GraphMouseMove(int x, int y);
    void GraphMouseRelease(int x, int y, Qt::MouseButton button);
    void GraphWheel(bool up);
    void MapGraphMousePress(int x, int y, Qt::MouseButton button);
    void MapGraphMouseMove(int x, int y);
    void on_hScrollBar_sliderMoved(int value);
    void on_vScrollBar_sliderMoved(int value);
    void onShorteningDialogClose(ShorteningDialog *dialog);
    void onUkorTableCellChanged(int row, int column);
    void onUkorTableCurrentRowChanged(int row, int column, int previousRow, int previousColumn);
    void InfoBoxColorButtonClicked();
    void InfoBoxCloseButtonClicked();

protected:
    /// Asks to save changed segments first; an accepted close emits CloseSignal.
    void closeEvent(QCloseEvent *event) override;
    /// The frame's keys; a scroll by key also repaints this window's plot.
    void keyPressEvent(QKeyEvent *event) override;
    /// The frame's texts, then the segment table's headers and the information box.
    void changeEvent(QEvent *event) override;

private:
    void connectOwnPanels();
    void setTableHeaders();
    void fillInfoBox();
    void drawMapPixmap();
    /// Writes the document to path; a failure is shown to the user.
    bool writeReported(const QString &path);
    /// The save-changes question; false when the window is to stay open.
    bool settleChanges();
    /// The cursor read-outs and the distance A-B for cursors at panel x xA and xB.
    void showReadouts(int xA, int xB);

    Tzkfile *tzkFile = nullptr;
    int selectedSegmentRow = -1;
    InfoBox *infoBox = nullptr;
    QPointer<ShorteningDialog> m_shorteningDialog;
};
