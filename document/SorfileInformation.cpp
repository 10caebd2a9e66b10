// The information items that reports print for a trace, the summary texts of its events and
// the values of its information box.

#include "document/CursorReadouts.h"
#include "document/InfoItems.h"
#include "document/Sorfile.h"

#include <QCoreApplication>

namespace {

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

QString Sorfile::infoValue(int id) const
{
    const CursorReadouts *readouts = m_cursorReadouts;
    QString value;
    switch (id) {
    case 0: value = m_fileName; break;
    case 1: value = dateTimeText(); break;
    case 2: value = m_sup.supplierName; break;
    case 3: value = m_sup.mainframeId; break;
    case 4: value = m_sup.mainframeSerial; break;
    case 5: value = m_sup.moduleId; break;
    case 6: value = m_sup.moduleSerial; break;
    case 7: value = wavelengthText(); break;
    case 8: value = pulseWidthText(); break;
    case 9: value = traceLengthText(); break;
    case 10: value = groupIndexText(); break;
    case 11: value = m_gen.cableId; break;
    case 12: value = m_gen.fiberId; break;
    case 13: value = fiberTypeText(); break;
    case 14: value = m_gen.originatingLocation; break;
    case 15: value = m_gen.terminatingLocation; break;
    case 16: value = conditionText(); break;
    case 17: value = traceTypeText(); break;
    case 18: value = m_gen.operatorName; break;
    case 19: value = m_gen.comment; break;
    case 20: value = averagingTimeText(); break;
    case 21: value = resolutionText(); break;
    case 22: value = lossThresholdText(); break;
    case 23: value = reflectanceThresholdText(); break;
    case 24: value = endOfFiberThresholdText(); break;
    case 25: value = backscatterText(); break;
    case 26: value = readouts ? readouts->cursorText(true) : noValue; break;
    case 27: value = readouts ? readouts->cursorText(false) : noValue; break;
    case 28: value = readouts ? readouts->lossText() : noValue; break;
    case 29: value = readouts ? readouts->lsaText() : noValue; break;
    case 30: value = readouts ? readouts->orlText() : noValue; break;
    case 31: value = m_sup.softwareRevision; break;
    case 32: value = m_sup.other; break;
    case 33: value = fiberLengthText(); break;
    case 34: value = endToEndLossText(); break;
    case 35: value = orlText(); break;
    case 36: return dateTimeText();
    case 37: value = fiberLengthText(); break;
    case 38: value = attenuationText(); break;
    default: return QString();
    }
    return QStringLiteral(": ") + value;
}

QString Sorfile::endToEndLossText() const
{
    if (m_eventCount <= 0)
        return noValue;
    return QStringLiteral("%1 %2").arg(shortNumber(m_trailer.endToEndLoss / 1000.0), tr("dB"));
}

QString Sorfile::orlText() const
{
    if (m_eventCount <= 0)
        return noValue;
    return QStringLiteral("%1 %2").arg(QString::number(m_trailer.opticalReturnLoss), tr("dB"));
}

QString Sorfile::attenuationText() const
{
    if (m_eventCount <= 0 || m_events.size() < m_eventCount)
        return noValue;
    // A rising section is stored with its sign in the 16-bit field.
    const qint16 attenuation = static_cast<qint16>(m_events.at(m_eventCount - 1).attenuation);
    return QStringLiteral("%1 %2").arg(shortNumber(attenuation / 1000.0), tr("dB/km"));
}

QStringList Sorfile::infoBoxTexts() const
{
    return QStringList{m_fileName,          dateTimeText(),     m_sup.supplierName, m_sup.mainframeSerial,
                       m_sup.mainframeId,   m_sup.moduleId,     m_sup.moduleSerial, wavelengthText(),
                       pulseWidthText(),    traceLengthText(),  averagingTimeText(), averagesText(),
                       groupIndexText()};
}
