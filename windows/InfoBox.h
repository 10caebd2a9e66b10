#pragma once

#include "document/SorInfoRows.h"
#include "document/TzkInfoRows.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class TraceDocument;

namespace Ui
{
class InfoBox;
}

// The small panel a trace window shows for each of its traces: reference radio button,
// visible check box, colour and close buttons above a table of captions and values. It only
// reports the clicks; the trace window decides what they do. A text that does not fit its cell
// ends in "..." and shows whole as the cell's tool tip; the captions take the width they need
// (up to about half the box), the values the rest. GUI thread.
class InfoBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowCount = 13;

    /// trace: the document the box describes; kept, not owned.
    explicit InfoBox(TraceDocument *trace, QWidget *parent = nullptr);
    ~InfoBox() override;

    TraceDocument *trace() const { return m_trace; }

    void setSorInfo(const SorInfoRows &rows);
    /// The table of an older-format trace; hides the reference and visible controls.
    void setTzkInfo(const TzkInfoRows &rows);
    void setFileName(const QString &text);
    void setDateTime(const QString &text);
    /// An empty averaging text leaves its row as it was (a timed run has none yet).
    void setMeasurementInfo(const QString &wavelength, const QString &pulseWidth, const QString &range,
                            const QString &averagingTime);
    void setPulseAndRange(const QString &pulseWidth, const QString &range);
    void setSearching();
    void setGroupIndex(const QString &text);

    /// The reference trace is always shown: its visible box is checked and cannot be changed.
    void setReference(bool reference);
    void setReferenceEnabled(bool enabled);
    void setVisibleChecked(bool checked);
    bool isReference() const;
    void setColor(const QColor &color);
    /// Collapsed: only the wavelength and group-index rows, 110 px high; else all rows, 311 px.
    void setCollapsed(bool collapsed);

    /// Caption and value of a row, as shown (for the window and tests).
    QString caption(int row) const;
    QString value(int row) const;

signals:
    void ColorButtonClikced();
    void CloseButtonClicked();
    void CheckBoxClicked();
    void RadioButtonClicked();

private slots:
    void on_bColor_clicked();
    void on_bClose_clicked();
    void on_cbVisible_clicked();
    void on_rbReper_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setCell(int row, int column, const QString &text);
    /// Caption column as wide as its longest text, within its share of the table.
    void fitCaptionColumn();
    void setRow(int row, const QString &caption, const QString &value);

    std::unique_ptr<Ui::InfoBox> ui;
    TraceDocument *m_trace = nullptr;
};
