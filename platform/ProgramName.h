#pragma once

#include <QString>

#include <functional>

// The one name of the product: the main window's title, the About box and the title of every
// message box carry it, written the same way everywhere.
namespace ProgramName
{

/// "Ovix Viewer J-Mark". A brand name: the same in every language.
QString text();

/// The window title of a message box whose own title is subject: "subject — name", or the name
/// alone when there is no subject (or the subject is the name already).
QString messageTitle(const QString &subject);

/// The title of a message box that is never cut: messageTitle(subject) when it fits, else the
/// subject alone (the name goes first, the subject says what the box is about).
QString fittingMessageTitle(const QString &subject, const std::function<bool(const QString &)> &fits);

} // namespace ProgramName
