// The information items that reports print for a trace, the summary texts of its events and
// the values of its information box.

#include "document/EventValueText.h"
#include "document/InfoItems.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"

#include <QCoreApplication>

namespace
{

const QString noValue = QStringLiteral("---");

const char *const itemCaptions[InfoItems::count] = {
    QT_TRANSLATE_NOOP("Sorfile", "File name"),
    QT_TRANSLATE_NOOP("Sorfile", "Date/time"),
    QT_TRANSLATE_NOOP("Sorfile", "Supplier name"),
    QT_TRANSLATE_NOOP("Sorfile", "Mainframe model"),
    QT_TRANSLATE_NOOP("Sorfile", "Mainframe S/N"),
    QT_TRANSLATE_NOOP("Sorfile", "Plug-in model"),
    QT_TRANSLATE_NOOP("Sorfile", "Plug-in S/N"),
    QT_TRANSLATE_NOOP("Sorfile", "Wavelength"),
    QT_TRANSLATE_NOOP("Sorfile", "Pulse width"),
    QT_TRANSLATE_NOOP("Sorfile", "Range"),
    QT_TRANSLATE_NOOP("Sorfile", "Group index"),
    QT_TRANSLATE_NOOP("Sorfile", "Cable"),
    QT_TRANSLATE_NOOP("Sorfile", "Fiber"),
    QT_TRANSLATE_NOOP("Sorfile", "Fiber type"),
    QT_TRANSLATE_NOOP("Sorfile", "Originating loc."),
    QT_TRANSLATE_NOOP("Sorfile", "Terminating loc."),
    QT_TRANSLATE_NOOP("Sorfile", "Condition"),
    QT_TRANSLATE_NOOP("Sorfile", "Trace type"),
    QT_TRANSLATE_NOOP("Sorfile", "Operator"),
    QT_TRANSLATE_NOOP("Sorfile", "Comment"),
    QT_TRANSLATE_NOOP("Sorfile", "Average time"),
    QT_TRANSLATE_NOOP("Sorfile", "Resolution"),
    QT_TRANSLATE_NOOP("Sorfile", "Attenuation thr."),
    QT_TRANSLATE_NOOP("Sorfile", "Reflectance thr."),
    QT_TRANSLATE_NOOP("Sorfile", "Fiber end thr."),
    QT_TRANSLATE_NOOP("Sorfile", "Backscatter coeff."),
    QT_TRANSLATE_NOOP("Sorfile", "Cursor A"),
    QT_TRANSLATE_NOOP("Sorfile", "Cursor B"),
    QT_TRANSLATE_NOOP("Sorfile", "A -> B"),
    QT_TRANSLATE_NOOP("Sorfile", "LSA"),
    QT_TRANSLATE_NOOP("Sorfile", "ORL"),
    QT_TRANSLATE_NOOP("Sorfile", "Software rev."),
    QT_TRANSLATE_NOOP("Sorfile", "Other inf."),
    QT_TRANSLATE_NOOP("Sorfile", "Fiber length"),
    QT_TRANSLATE_NOOP("Sorfile", "End to end loss"),
    QT_TRANSLATE_NOOP("Sorfile", "Total ORL"),
    "", // the bare date and time
    QT_TRANSLATE_NOOP("Sorfile", "Total length"),
    QT_TRANSLATE_NOOP("Sorfile", "LSA"),
};

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QString InfoItems::label(int id)
{
    if (id < 0 || id >= count || !*itemCaptions[id])
        return QString();
    return QCoreApplication::translate("Sorfile", itemCaptions[id]);
}

QString Sorfile::infoValue(int id, const CursorReadoutTexts &readouts) const
{
    const QString colon = QStringLiteral(": ");
    switch (id) {
    case 0:
        return colon + fileName();
    case 1:
        return colon + dateTimeText();
    case 2:
        return colon + m_data.sup.supplierName;
    case 3:
        return colon + m_data.sup.mainframeId;
    case 4:
        return colon + m_data.sup.mainframeSerial;
    case 5:
        return colon + m_data.sup.moduleId;
    case 6:
        return colon + m_data.sup.moduleSerial;
    case 7:
        return colon + wavelengthText();
    case 8:
        return colon + pulseWidthText();
    case 9:
        return colon + traceLengthText();
    case 10:
        return colon + groupIndexText();
    case 11:
        return colon + m_data.gen.cableId;
    case 12:
        return colon + m_data.gen.fiberId;
    case 13:
        return colon + fiberTypeText();
    case 14:
        return colon + m_data.gen.originatingLocation;
    case 15:
        return colon + m_data.gen.terminatingLocation;
    case 16:
        return colon + conditionText();
    case 17:
        return colon + traceTypeText();
    case 18:
        return colon + m_data.gen.operatorName;
    case 19:
        return colon + m_data.gen.comment;
    case 20:
        return colon + averagingTimeText();
    case 21:
        return colon + resolutionText();
    case 22:
        return colon + lossThresholdText();
    case 23:
        return colon + reflectanceThresholdText();
    case 24:
        return colon + endOfFiberThresholdText();
    case 25:
        return colon + backscatterText();
    case 26:
        return colon + readouts.cursorA;
    case 27:
        return colon + readouts.cursorB;
    case 28:
        return colon + readouts.loss;
    case 29:
        return colon + readouts.lsa;
    case 30:
        return colon + readouts.orl;
    case 31:
        return colon + m_data.sup.softwareRevision;
    case 32:
        return colon + m_data.sup.other;
    case 33:
        return colon + fiberLengthText();
    case 34:
        return colon + endToEndLossText();
    case 35:
        return colon + orlText();
    case 36:
        return dateTimeText(); // printed bare, under an empty caption
    case 37:
        return colon + fiberLengthText();
    case 38:
        return colon + attenuationText();
    default:
        return QString();
    }
}

QString Sorfile::endToEndLossText() const
{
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
    return QStringLiteral("%1 %2").arg(QString::number(dB, 'f', 3), tr("dB"));
}

QString Sorfile::attenuationText() const
{
    const int end = fiberEndEvent();
    if (end < 0)
        return noValue;
    // The last section of the fibre.
    const QString attenuation = EventValueText::attenuation(m_data.events.at(end).attenuation);
    return attenuation == noValue ? noValue : QStringLiteral("%1 %2").arg(attenuation, tr("dB/km"));
}

QStringList Sorfile::infoBoxTexts() const
{
    return QStringList{fileName(),
                       dateTimeText(),
                       m_data.sup.supplierName,
                       m_data.sup.mainframeSerial,
                       m_data.sup.mainframeId,
                       m_data.sup.moduleId,
                       m_data.sup.moduleSerial,
                       wavelengthText(),
                       pulseWidthText(),
                       traceLengthText(),
                       averagingTimeText(),
                       averagesText(),
                       groupIndexText()};
}
