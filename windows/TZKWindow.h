#pragma once

#include "platform/ByteFiles.h"
#include "windows/ChildWindow.h"
#include "windows/ShorteningDialog.h"

#include <QList>
#include <QPointer>
#include <QString>

class InfoBox;
class Tzkfile;
class TzkTraceItem;

// The window of one older-format (.tzk) trace. It is the trace window's frame (plot panel,
// overview map, scroll bars, side panel, status bar, plot view) with one TzkTraceItem as its
// plot's trace, outside the frame's list of .sor traces: the item paints the document and keeps
// its scales. The window shows the shortening segments in the panel above the plot and offers a
// logarithmic view. Cursor positions are samples of the uniform scale (the item's pixels per
// sample of the last painting). Saving, the file name, the printed traces and the action states override the
// frame's, so that the main window treats both kinds alike. GUI thread only.
//
// TZKWindow.cpp: construction, the document, the segment table, shortening, saving, states;
// TZKWindowPlot.cpp: what the plot view asks of the document, and the read-outs.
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
    /// How the plot shows the document (its scales, colour, logarithmic view); null before setFile.
    const TzkTraceItem *tzkTraceItem() const { return tzkItem; }

    /// Writes the document over its own file; asks for a name (saveActiveTraceAs) when that file
    /// does not exist. True when the file was written; a failure is shown and changes nothing.
    bool saveActiveTrace() override;
    /// Asks for a name (".tzk" appended unless it ends so, any case) and writes there; only a
    /// written file gives the document its new name. False when cancelled or failed.
    bool saveActiveTraceAs() override;

    /// Flips the logarithmic view and repaints; returns the new state.
    bool toggleLogScale();
    bool isLogScale() const;
    /// Opens a shortening dialog (application-modal, no parent) for the span between A and B.
    void showShorteningDialog();
    /// The open shortening dialog, or null.
    ShorteningDialog *shorteningDialog() const { return m_shorteningDialog; }

    TraceWindowFlags actionStates() const override;
    /// One older-format trace: none of the .sor traces' commands; closed as any window.
    TraceWindowCapabilities capabilities() const override { return TraceWindowCapabilities::none(); }
    /// The document, for printing; empty before setFile.
    QList<TraceDocument *> printedDocuments() const override;
    QString activeFileName() const override;
    QString activeFilePath() const override;

    /// Rebuilds the segment table from the document.
    void fillUkorTable();
    int selectedSegment() const { return selectedSegmentRow; }

public slots:
    void onShorteningDialogClose(ShorteningDialog *dialog);
    void onUkorTableCellChanged(int row, int column);
    void onUkorTableCurrentRowChanged(int row, int column, int previousRow, int previousColumn);
    void InfoBoxColorButtonClicked() override;
    void InfoBoxCloseButtonClicked() override;

protected:
    /// Asks to save changed segments first; an accepted close emits CloseSignal.
    void closeEvent(QCloseEvent *event) override;
    /// The frame's texts, then the segment table's headers and the information box.
    void changeEvent(QEvent *event) override;

    /// The read-outs follow a cursor's move (TZKWindowPlot.cpp).
    void cursorMoved(bool isA, int x) override;

private:
    void setTableHeaders();
    void fillInfoBox();
    /// Writes the document to path; a failure is shown to the user.
    /// path must still stand for the file identity names, when known; identity then receives
    /// the file written.
    bool writeDocument(const QString &path, ByteFiles::Identity &identity);
    /// The title and the information box name the document by its file.
    void showDocumentName();
    /// The save-changes question; false when the window is to stay open.
    bool settleDocumentChanges();
    /// The cursor read-outs and the distance A-B for cursors at panel x xA and xB.
    void showReadouts(int xA, int xB);
    /// The segment shaded under the plot; -1 for none.
    void selectSegment(int row);

    Tzkfile *tzkFile = nullptr;
    TzkTraceItem *tzkItem = nullptr; ///< the plot's trace, kept by the frame
    int selectedSegmentRow = -1;
    InfoBox *infoBox = nullptr;
    QPointer<ShorteningDialog> m_shorteningDialog;
};
