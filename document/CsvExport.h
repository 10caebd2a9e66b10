#pragma once

#include "document/SorBlocks.h"
#include "document/TracePoints.h"

#include <QByteArray>
#include <QString>

// The CSV text of a trace: one line "distance;-level" per data point (kilometres from the
// start of the fibre, and dB below zero), optionally after six header lines. Lines end with a
// line feed; the text is Windows-1251. Numbers are written as QString::number(value, 'g', 6)
// writes them. Pure.
class CsvExport
{
public:
    /// levels: the samples to export (the displayed ones), 0.001 dB below zero.
    static QByteArray text(const SorGenParams &gen, const SorFxdParams &fxd, const TracePoints &levels,
                           bool withHeader);
    /// The most bytes writeText puts down for that many points, header included.
    static qint64 textBound(int points);
    /// The same text written at out, which has room for textBound(levels.size()) bytes;
    /// returns its length. For a caller that keeps its own memory.
    static qint64 writeText(char *out, const SorGenParams &gen, const SorFxdParams &fxd,
                            const TracePoints &levels, bool withHeader);

    /// value in the form of QString::number(value, 'g', 6), appended to out as Latin-1.
    static void appendShortNumber(QByteArray &out, double value);
    /// units / 10^decimals in that form, for an exact integer count of units; fast for the
    /// values of the point lines.
    static void appendScaledNumber(QByteArray &out, qint64 units, int decimals);
};
