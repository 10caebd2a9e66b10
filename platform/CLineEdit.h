#pragma once

#include <QLineEdit>

// A line edit that also reports losing the focus. A line edit with an input mask emits
// editingFinished only while the mask is complete, so a half-typed number ("40.") would
// otherwise slip past the check of its field; FocusOutSignal comes whatever the mask says.
// GUI thread only.
class CLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CLineEdit(QWidget *parent = nullptr);

signals:
    /// Sent before the base class handles the focus loss.
    void FocusOutSignal();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
