#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The control codes of report headers and footers: %P page number, %D date, %T time,
// %R date/time, %% a percent sign (letters in either case). Any other pair and a lone
// "%" at the end vanish. The clock is injectable so that tests see fixed dates.
class ControlCodes
{
public:
    using Clock = std::function<QDateTime()>;

    explicit ControlCodes(Clock clock = &QDateTime::currentDateTime);

    /// The text with its codes replaced; the clock is read once per call.
    QString expand(const QString &text, int pageNumber) const;

    /// The help shown beside the header and footer edits (context PrintWidget).
    static QString helpText();

private:
    Clock m_clock;
};
