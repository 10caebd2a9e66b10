#pragma once

#include <QString>

// The read-outs of a trace window's cursors on one of its traces, as its information items and
// printed reports show them: filled by the window where its cursors cross that trace's curve;
// "---" where there is no window (batch work) or no value. Plain value.
struct CursorReadoutTexts {
    QString cursorA = QStringLiteral("---"); ///< distance and level at cursor A
    QString cursorB = QStringLiteral("---"); ///< distance and level at cursor B
    QString loss = QStringLiteral("---");    ///< two-point loss between the cursors and their distance apart
    QString lsa = QStringLiteral("---");     ///< attenuation of the line fitted between the cursors
    QString orl = QStringLiteral("---");     ///< return loss between the cursors
};
