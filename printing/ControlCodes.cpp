/*
 * Replaces the two-character percent codes of a header or footer text with the page number, date
 * or time in one left-to-right scan. Replacements go straight to the result and are not scanned
 * again, so a code cannot produce another code.
 */
#include "printing/ControlCodes.h"

#include <QCoreApplication>

ControlCodes::ControlCodes(Clock clock) : m_clock(std::move(clock)) {}

QString ControlCodes::expand(const QString &text, int pageNumber) const
{
    // One reading serves the whole text, so a %D and a %T in it cannot fall on either side of
    // midnight.
    const QDateTime now = m_clock();
    QString result;
    int p = 0;
    while (p < text.size()) {
        const int percent = text.indexOf(QLatin1Char('%'), p);
        if (percent < 0) {
            result += text.midRef(p);
            break;
        }
        result += text.midRef(p, percent - p);
        // A percent sign at the very end gets a null QChar, which matches none of the branches
        // below.
        const QChar code = percent + 1 < text.size() ? text.at(percent + 1).toLower() : QChar();
        if (code == QLatin1Char('d'))
            result += now.toString(QStringLiteral("dd.MM.yy"));
        else if (code == QLatin1Char('t'))
            result += now.toString(QStringLiteral("hh:mm"));
        else if (code == QLatin1Char('r'))
            result += now.toString(QStringLiteral("dd.MM.yy/hh:mm"));
        else if (code == QLatin1Char('p'))
            result += QString::number(pageNumber);
        else if (code == QLatin1Char('%'))
            result += QLatin1Char('%');
        // Skips the sign and its letter even when nothing matched: for "5%x" p goes from 0 to 3
        // and the result is "5".
        p = percent + 2;
    }
    return result;
}

QString ControlCodes::helpText()
{
    return QCoreApplication::translate("PrintWidget", "Control codes:\n"
                                                      "%P - page number\n"
                                                      "%D - date\n"
                                                      "%T - time\n"
                                                      "%R - date/time\n"
                                                      "%% - %");
}
