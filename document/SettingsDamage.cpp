/*
 * Gathers what the readers found wrong and words it as one line; names stay in English until
 * description() translates them.
 */
#include "document/SettingsDamage.h"

void SettingsDamage::noteValue(const char *name)
{
    const QString text = QString::fromLatin1(name);
    if (!m_values.contains(text))
        m_values.append(text);
}

QString SettingsDamage::description() const
{
    if (m_unrecognised)
        return tr("its content is not recognised");
    QStringList parts;
    if (m_cut)
        parts << tr("it ends too early");
    if (!m_values.isEmpty()) {
        QStringList names;
        // The stored name is the translation key and must equal its QT_TRANSLATE_NOOP text.
        for (const QString &value : m_values)
            names << tr(value.toLatin1().constData());
        parts << tr("values that cannot be used: %1").arg(names.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}
