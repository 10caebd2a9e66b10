/*
 * Composes message box titles from a subject and the fixed program name, leaving out the name when
 * both do not fit.
 */
#include "platform/ProgramName.h"

namespace ProgramName
{

QString text()
{
    return QStringLiteral("Ovix Viewer J-Mark");
}

QString messageTitle(const QString &subject)
{
    const QString name = text();
    const QString trimmed = subject.trimmed();
    if (trimmed.isEmpty() || trimmed == name)
        return name;
    // The separator desktops use between a window's subject and its program.
    return trimmed + QStringLiteral(" \u2014 ") + name;
}

QString fittingMessageTitle(const QString &subject, const std::function<bool(const QString &)> &fits)
{
    const QString full = messageTitle(subject);
    const QString trimmed = subject.trimmed();
    // Without a subject the name is the only title there is, so fits is not asked.
    if (trimmed.isEmpty() || fits(full))
        return full;
    return trimmed;
}

} // namespace ProgramName
