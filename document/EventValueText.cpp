#include "document/EventValueText.h"

#include "platform/TraceMath.h"

namespace EventValueText
{

namespace
{
const QString notSet = QStringLiteral("---");

QString thousandths(double stored)
{
    return QString::number(stored / 1000.0, 'g', 6);
}
} // namespace

QString loss(qint16 stored)
{
    return stored == TraceMath::NotSetLoss ? notSet : thousandths(stored);
}

QString attenuation(quint16 stored)
{
    // The field holds a signed value: a rising section keeps its minus sign.
    return stored == TraceMath::NotSetAttenuation ? notSet : thousandths(static_cast<qint16>(stored));
}

QString reflectance(qint32 stored)
{
    return stored == TraceMath::NotSetReflectance ? notSet : thousandths(stored);
}

QString kilometres(double metres)
{
    return QString::number(metres / 1000.0, 'g', 6);
}

QString metres(double metres)
{
    const QString km = kilometres(metres);
    if (km.contains(QLatin1Char('e')) || km.contains(QLatin1Char('n')) || km.contains(QLatin1Char('i')))
        return QString::number(metres, 'g', 6); // a tiny or no number: no digits to keep
    const int point = km.indexOf(QLatin1Char('.'));
    const int kmDecimals = point < 0 ? 0 : km.size() - point - 1;
    return QString::number(km.toDouble() * 1000.0, 'f', qMax(0, kmDecimals - 3));
}

} // namespace EventValueText
