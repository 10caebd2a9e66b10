#pragma once

#include <QString>

/// The values of a trace's information box, one per row, as the trace document words them.
struct SorInfoRows {
    QString fileName;
    QString dateTime;
    QString supplierName;
    QString mainframeModel;
    QString mainframeSerial;
    QString moduleModel;
    QString moduleSerial;
    QString wavelength;
    QString pulseWidth;
    QString range;
    QString averagingTime;
    QString averages;
    QString groupIndex;
};
