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

} // namespace EventValueText
