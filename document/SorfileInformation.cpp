// The values of a trace's information items and of its information box.

#include "document/EventValueText.h"
#include "document/InfoItems.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"

namespace
{

// Must equal the text EventValueText::attenuation gives for a missing value, because
// attenuationText compares the two; if they differed, the unit would be put after the dashes.
const QString noValue = QStringLiteral("---");

// Six significant digits without trailing zeros: 12.3456789 gives "12.3457" and 0.5 stays "0.5".
QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QString Sorfile::infoValue(int id, const CursorReadoutTexts &readouts) const
{
    return InfoItems::value(id, *this, readouts);
}

QString Sorfile::endToEndLossText() const
{
    // Without events the trailer's total is not shown, whatever it holds. Otherwise the field
    // counts thousandths of a dB: 12345 becomes "12.345 dB".
    if (m_data.events.isEmpty())
        return noValue;
    return QStringLiteral("%1 %2").arg(shortNumber(m_data.trailer.endToEndLoss / 1000.0), tr("dB"));
}

QString Sorfile::orlText() const
{
    // 0 is what makers store when they did not measure it.
    if (m_data.events.isEmpty() || m_data.trailer.opticalReturnLoss == 0)
        return noValue;
    const double dB = TraceMath::returnLossFromField(m_data.trailer.opticalReturnLoss);
    // Fixed three decimals, unlike shortNumber, so trailing zeros stay: 32.5 reads "32.500 dB".
    return QStringLiteral("%1 %2").arg(QString::number(dB, 'f', 3), tr("dB"));
}

QString Sorfile::attenuationText() const
{
    const int end = fiberEndEvent();
    // A negative index means no event marks the fibre end, so there is no section to read.
    if (end < 0)
        return noValue;
    // The last section of the fibre.
    const QString attenuation = EventValueText::attenuation(m_data.events.at(end).attenuation);
    // The unit follows only a real number; the placeholder stands alone.
    return attenuation == noValue ? noValue : QStringLiteral("%1 %2").arg(attenuation, tr("dB/km"));
}

SorInfoRows Sorfile::infoBoxRows() const
{
    SorInfoRows rows;
    rows.fileName = fileName();
    rows.dateTime = dateTimeText();
    rows.supplierName = m_data.sup.supplierName;
    rows.mainframeModel = m_data.sup.mainframeId;
    rows.mainframeSerial = m_data.sup.mainframeSerial;
    rows.moduleModel = m_data.sup.moduleId;
    rows.moduleSerial = m_data.sup.moduleSerial;
    rows.wavelength = wavelengthText();
    rows.pulseWidth = pulseWidthText();
    rows.range = traceLengthText();
    rows.averagingTime = averagingTimeText();
    rows.averages = averagesText();
    rows.groupIndex = groupIndexText();
    return rows;
}
