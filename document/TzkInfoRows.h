#pragma once

#include <QString>

/// The values of an older-format trace's information box, one per row.
struct TzkInfoRows {
    QString fileName;
    QString supplierName;
    QString serialNumber;
    QString rvx;
    QString pulseWidth;
    QString range;
    QString averages;
    QString filter;
    QString mode;
    QString shortening;
};
