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

    /// How the distance of each point is computed.
    struct Distances {
        bool usable = false; ///< without a usable spacing or group index every distance is 0
        double factor = 0;   ///< the formula's own first product
        double divisor = 1;
        double offsetKm = 0;
    };

    /// The same text piece by piece, for a caller that writes it from memory of its own.
    class Pieces
    {
    public:
        /// The room that always takes a line.
        static constexpr int smallestRoom = 32;

        Pieces(const SorGenParams &gen, const SorFxdParams &fxd, const TracePoints &levels, bool withHeader);
        /// Writes the next part of the text at out, whole lines as far as room bytes take them
        /// (room: smallestRoom at least), and returns its length; 0 at the end.
        qint64 next(char *out, qint64 room);

    private:
        QByteArray m_header; ///< what is left of it
        TracePoints m_levels;
        Distances m_distances;
        int m_next = 0; ///< the next point
    };

    /// value in the form of QString::number(value, 'g', 6), appended to out as Latin-1.
    static void appendShortNumber(QByteArray &out, double value);
    /// units / 10^decimals in that form, for an exact integer count of units; fast for the
    /// values of the point lines.
    static void appendScaledNumber(QByteArray &out, qint64 units, int decimals);
};
