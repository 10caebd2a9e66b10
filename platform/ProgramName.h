#pragma once

#include <QString>

// The one name of the product: the main window's title, the About box and the title of every
// message box carry it, written the same way everywhere.
namespace ProgramName
{

/// "Ovix Viewer J-Mark". A brand name: the same in every language.
QString text();

/// The window title of a message box whose own title is subject: "subject — name", or the name
/// alone when there is no subject (or the subject is the name already).
QString messageTitle(const QString &subject);

} // namespace ProgramName
