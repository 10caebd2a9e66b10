/*
 * Answers dialog requests without opening a window or waiting. Each override prints a line through
 * say() and returns straight away: a question gives back the caller's default button, while
 * choosers and input requests return an empty or invalid value or false. Output parameters are
 * left unnamed and are never written.
 */
#include "platform/NonInteractiveDialogs.h"

#include <cstdio>

namespace
{
void say(const QString &title, const QString &text)
{
    // Without a title the text stands alone, with no leading colon.
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    // The text is passed as an argument, not as the format, so a percent sign in it prints
    // literally.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

void NonInteractiveDialogs::message(QWidget *, QMessageBox::Icon, const QString &title, const QString &text)
{
    say(title, text);
}

QMessageBox::StandardButton NonInteractiveDialogs::question(QWidget *, QMessageBox::Icon,
                                                            const QString &title, const QString &text,
                                                            QMessageBox::StandardButtons,
                                                            QMessageBox::StandardButton defaultButton)
{
    say(title, text);
    // Not checked against the offered buttons: a default of NoButton comes back as it is.
    return defaultButton;
}

QString NonInteractiveDialogs::openFileName(QWidget *, const QString &caption, const QString &,
                                            const QString &, QString *)
{
    say(caption, QStringLiteral("no file chosen without a display"));
    return QString();
}

QStringList NonInteractiveDialogs::openFileNames(QWidget *, const QString &caption, const QString &,
                                                 const QString &)
{
    say(caption, QStringLiteral("no file chosen without a display"));
    return QStringList();
}

QString NonInteractiveDialogs::saveFileName(QWidget *, const QString &caption, const QString &,
                                            const QString &, QString *)
{
    say(caption, QStringLiteral("no file chosen without a display"));
    return QString();
}

QString NonInteractiveDialogs::existingDirectory(QWidget *, const QString &caption, const QString &)
{
    say(caption, QStringLiteral("no folder chosen without a display"));
    return QString();
}

QColor NonInteractiveDialogs::color(QWidget *, const QColor &, const QString &title)
{
    say(title, QStringLiteral("no colour chosen without a display"));
    // An invalid colour, for which isValid() is false; handing back the initial one would look
    // like a choice.
    return QColor();
}

bool NonInteractiveDialogs::inputText(QWidget *, const QString &title, const QString &label, QString &)
{
    say(title, label);
    // The caller's string keeps its value, so only the result tells that nothing was entered.
    return false;
}

bool NonInteractiveDialogs::choosePrinter(QWidget *, QPrinter *, QAbstractPrintDialog::PrintDialogOptions)
{
    say(QString(), QStringLiteral("no printer chosen without a display"));
    return false;
}

bool NonInteractiveDialogs::pageSetup(QWidget *, QPrinter *)
{
    say(QString(), QStringLiteral("no page set up without a display"));
    return false;
}
