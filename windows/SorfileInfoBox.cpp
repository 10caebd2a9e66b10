// The trace document's hand-over to its information box. Kept beside the box, so that the
// document's own files need no widgets.

#include "document/Sorfile.h"
#include "windows/InfoBox.h"

void Sorfile::updateInfoBox()
{
    if (!m_infoBox)
        return;
    const QStringList t = infoBoxTexts();
    m_infoBox->setSorInfo(t.at(0), t.at(1), t.at(2), t.at(3), t.at(4), t.at(5), t.at(6), t.at(7), t.at(8),
                          t.at(9), t.at(10), t.at(11), t.at(12));
}

void Sorfile::showMeasurementInfo(const QString &wavelength, const QString &pulseWidth, const QString &range,
                                  const QString &averagingTime)
{
    if (m_infoBox)
        m_infoBox->setMeasurementInfo(wavelength, pulseWidth, range, averagingTime);
}
