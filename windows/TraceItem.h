#pragma once

#include "document/TraceWindowTypes.h"
#include "plotting/DrawnLabel.h"

#include <QColor>
#include <QString>
#include <QVector>

class InfoBox;
class QPainter;
class QSize;
class TraceDocument;
class TracePlotView;
struct TracePlotParams;

// One trace as its window shows it: the document with the state of its showing (colour,
// visibility, information box, the scale of its last painting). It answers what the plot asks of a trace:
// the painting and the overview map, the largest zooms, the hover text, the level under a marker
// and which markers it offers. The document holds the data and what is saved with it; the item
// holds what only the window needs. GUI thread; owned by its window, as the document is.
class TraceItem
{
public:
    /// The markers a trace offers beyond cursors A and B and the hover line.
    struct Markers {
        bool calculation = true;    ///< the calculation modes with their five-point markers
        bool keysStepCursor = true; ///< at zoom 1 the arrow keys step the active cursor
    };

    explicit TraceItem(TraceDocument &document) : m_document(document) {}
    virtual ~TraceItem() = default;
    TraceItem(const TraceItem &) = delete;
    TraceItem &operator=(const TraceItem &) = delete;

    TraceDocument &document() const { return m_document; }

    /// The curve's colour in the plot, the overview map and the report pages.
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }
    /// What the trace is to its window: a file, the running measurement or its second
    /// wavelength. The window asks its items, so the role goes wherever the item goes.
    TraceRole role() const { return m_role; }
    void setRole(TraceRole role) { m_role = role; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    /// The box in the window's side panel; null for none.
    InfoBox *infoBox() const { return m_infoBox; }
    void setInfoBox(InfoBox *box) { m_infoBox = box; }

    /// Pixels per position (data point or sample) of the last painting; 1 before the first.
    double pixelsPerPoint() const { return m_pixelsPerPoint; }
    double maxZoomX() const;
    double maxZoomY() const;
    virtual Markers markers() const = 0;

    /// Paints the trace into its window's plot and keeps the scale it used; the event labels
    /// drawn (none for a trace without events).
    virtual QVector<DrawnLabel> paint(QPainter &painter, const TracePlotParams &params) = 0;
    /// The whole trace in the overview map, size square.
    virtual void paintThumbnail(QPainter &painter, const QSize &size) const = 0;
    /// What lies under the hover line of view.
    virtual QString hoverText(const TracePlotView &view) const = 0;
    /// Pixels from the top of view's plot area to the trace's level at a marker.
    virtual int levelOffsetAt(const TracePlotView &view, int marker) const = 0;
    /// A position taken from a pixel, kept to where the trace has positions.
    virtual double keepInside(double position) const { return position; }

protected:
    double m_pixelsPerPoint = 1.0;

private:
    TraceDocument &m_document;
    QColor m_colour = Qt::black;
    TraceRole m_role = TraceFromFile;
    bool m_visible = true;
    InfoBox *m_infoBox = nullptr;
};
