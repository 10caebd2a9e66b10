#pragma once

#include <QObject>

class QLineEdit;

// Makes a line edit with an input mask easy to type into: the field is as wide as its mask
// filled, and a click beyond what was typed puts the cursor just after it (at the start of an
// empty mask), so that typed text never lands in the middle of the blanks.
class MaskedField : public QObject
{
    Q_OBJECT

public:
    /// Sizes the field to its mask and watches its clicks; owned by the field.
    static void attach(QLineEdit *field);

    /// Width in px that shows the whole mask, filled, inside the field's frame.
    static int widthForMask(const QLineEdit *field);
    /// Position just after the last character typed into the mask; 0 when nothing was typed.
    static int endOfTyped(const QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MaskedField(QLineEdit *field);
};
