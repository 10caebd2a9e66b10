// Fixed vocabularies: fibre types, conditions, trace types, table column titles and the
// texts of the older trace format.

#include "document/myutils.h"

namespace
{

// Shared bounds check behind the lookups by index: a negative index or one at or past the end
// gives the fallback, so at(), which requires a valid index, is not reached with a bad one. With
// the four fibre types, index 3 is the last entry and 4 gives the fallback.
QString entryOrFallback(const QStringList &texts, int index, const QString &fallback)
{
    return (index >= 0 && index < texts.size()) ? texts.at(index) : fallback;
}

const QString noValue = QStringLiteral("---");

} // namespace

// The position in the list is the code, so inserting or reordering entries changes what existing
// indices mean. The list is built on each call, so tr() uses the translator installed at that
// moment.
QString myutils::fiberTypeText(int index)
{
    const QStringList texts{tr("[G.651] Multimode"), tr("[G.652] Conventional SMF"),
                            tr("[G.653] Dispersion shifted SMF"),
                            tr("[G.655] Non-zero dispersion shifted SMF")};
    return entryOrFallback(texts, index, noValue);
}

// Here the caller chooses the text for an unknown index, where fiberTypeText() gives "---".
QString myutils::conditionText(int index, const QString &fallback)
{
    return entryOrFallback({tr("Backing"), tr("Repair"), tr("Other")}, index, fallback);
}

QString myutils::traceTypeText(int index, const QString &fallback)
{
    return entryOrFallback({tr("Standard"), tr("Reverse"), tr("Difference"), tr("Reference")}, index,
                           fallback);
}

QString myutils::typeColumnTitle()
{
    return tr("Type");
}

QString myutils::lossColumnTitle()
{
    return tr("Loss, dB");
}

QString myutils::attenuationColumnTitle()
{
    return tr("Att. coeff., dB/km");
}

QString myutils::distanceColumnTitle()
{
    return tr("Distance, km");
}

QString myutils::reflectanceColumnTitle()
{
    return tr("Reflect., dB");
}

QString myutils::startColumnTitle()
{
    return tr("Start, km");
}

QString myutils::endColumnTitle()
{
    return tr("End, km");
}

QString myutils::shorteningColumnTitle()
{
    return tr("Shortening coefficient");
}

QString myutils::commentColumnTitle()
{
    return tr("Comment");
}

QString myutils::eventCommentTitle()
{
    return commentColumnTitle();
}

// Each step doubles the width: index 0 is 8 ns, 6 is 512 ns, and 7 is 1024 ns, written as 1 us.
QString myutils::pulseWidthText(int index)
{
    const QStringList texts{tr("8 ns"),   tr("16 ns"),  tr("32 ns"), tr("64 ns"), tr("128 ns"),
                            tr("256 ns"), tr("512 ns"), tr("1 us"),  tr("2 us"),  tr("4 us"),
                            tr("8 us"),   tr("16 us"),  tr("32 us")};
    return entryOrFallback(texts, index, noValue);
}

QString myutils::rangeText(int index)
{
    const QStringList texts{tr("50 m"),   tr("100 m"), tr("250 m"), tr("500 m"), tr("1 km"),
                            tr("2.5 km"), tr("5 km"),  tr("10 km"), tr("25 km"), tr("50 km")};
    return entryOrFallback(texts, index, noValue);
}

// Not interchangeable with rangeText(): index 4 is 500 m here but 1 km there, and 10 and 11 exist
// only here.
QString myutils::rangeTextV13(int index)
{
    const QStringList texts{tr("50 m"), tr("100 m"), tr("200 m"), tr("300 m"), tr("500 m"), tr("1 km"),
                            tr("2 km"), tr("3 km"),  tr("5 km"),  tr("10 km"), tr("20 km"), tr("30 km")};
    return entryOrFallback(texts, index, noValue);
}

QString myutils::inputModeText(int index)
{
    const QStringList texts{tr("A-common input"), tr("B-common input"), tr("A-output,B-input"), tr("A and B"),
                            QStringLiteral("Differential input")};
    // Must come before the lookup: the list ends at index 4, so 5 to 11 would otherwise give "---"
    // instead of an empty text. Index 12 and negative ones still give "---".
    if (index >= 5 && index <= 11)
        return QString();
    return entryOrFallback(texts, index, noValue);
}
