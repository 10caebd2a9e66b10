/*
 * Turns an outcome that a document left behind into a warning box, and stays silent when there is
 * no failure in it. Callers can therefore pass on every outcome without testing it first.
 */
#include "windows/DocumentMessages.h"

#include "document/Autoanalysis.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>

// The titles keep the translation contexts of the documents whose messages they head.

namespace DocumentMessages
{

void reportWriteFailure(const ProgramSettings::WriteResult &result, QWidget *parent)
{
    // The flag decides here, not the text: a failed write with an empty message would still bring
    // up the box.
    if (!result.ok)
        UserDialogs::instance().message(parent, QMessageBox::Warning,
                                        QCoreApplication::translate("ProgramSettings", "Error"),
                                        result.message);
}

void reportBrokenFile(const QString &failure, QWidget *parent)
{
    if (!failure.isEmpty())
        UserDialogs::instance().message(parent, QMessageBox::Warning,
                                        QCoreApplication::translate("Sorfile", "Error!"), failure);
}

void reportAnalysisError(const Autoanalysis &analysis, QWidget *parent)
{
    // An empty error text is the only sign of success looked at.
    if (!analysis.errorText().isEmpty())
        UserDialogs::instance().message(parent, QMessageBox::Warning,
                                        QCoreApplication::translate("Autoanalysis", "Error"),
                                        analysis.errorText());
}

} // namespace DocumentMessages
