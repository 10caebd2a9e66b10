/*
 * Directly connected slots see the field before QLineEdit can emit editingFinished.
 */
#include "platform/CLineEdit.h"

CLineEdit::CLineEdit(QWidget *parent) : QLineEdit(parent) {}

void CLineEdit::focusOutEvent(QFocusEvent *event)
{
    emit FocusOutSignal();
    QLineEdit::focusOutEvent(event);
}
