/*
 * Turns the box's current size hint into a minimum width that layouts respect.
 */
#include "platform/ComboWidth.h"

#include <QComboBox>

namespace ComboWidth
{

void fitLongestEntry(QComboBox *box)
{
    if (!box)
        return;
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumWidth(box->sizeHint().width());
}

} // namespace ComboWidth
