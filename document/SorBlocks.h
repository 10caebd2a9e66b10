#pragma once

#include <QByteArray>
#include <QString>

// The fields of the standard blocks of a .sor trace file, as the trace document keeps them.
// Units as stored in the file; texts are decoded from Windows-1251.

struct SorGenParams {
    QString cableId;
    QString fiberId;
    qint16 fiberType = 0;         ///< 651 to 655 (ITU-T G.651 to G.655)
    qint16 nominalWavelength = 0; ///< nm
    QString originatingLocation;
    QString terminatingLocation;
    QString cableCode;
    QString currentDataFlag; ///< 2 characters: "BC", "RC", "OT" ...
    qint32 userOffset = 0;
    qint32 userOffsetDistance = 0;
    QString operatorName;
    QString comment;
};

struct SorSupParams {
    QString supplierName;
    QString mainframeId;
    QString mainframeSerial;
    QString moduleId;
    QString moduleSerial;
    QString softwareRevision;
    QString other;
};

struct SorFxdParams {
    quint32 dateTime = 0;        ///< seconds since 1970-01-01 00:00 UTC
    QString distanceUnits;       ///< 2 characters: "km"
    qint16 actualWavelength = 0; ///< 0.1 nm
    qint32 acquisitionOffset = 0;
    qint32 acquisitionOffsetDistance = 0;
    qint16 pulseWidthCount = 0;
    qint16 pulseWidth = 0;  ///< ns
    qint32 dataSpacing = 0; ///< time of 10000 data points, 100 ps
    qint32 pulsePoints = 0; ///< data points for the pulse
    qint32 groupIndex = 0;  ///< index x 100000
    qint16 backscatter = 0; ///< magnitude, 0.1 dB (800 means -80.0 dB)
    qint32 averages = 0;
    quint16 averagingTime = 0; ///< 0.1 s
    qint32 acquisitionRange = 0;
    qint32 acquisitionRangeDistance = 0;
    qint32 frontPanelOffset = 0;
    quint16 noiseFloorLevel = 0;
    qint16 noiseFloorScale = 0;
    quint16 powerOffsetFirstPoint = 0;
    quint16 lossThreshold = 0;        ///< 0.001 dB
    quint16 reflectanceThreshold = 0; ///< magnitude, 0.001 dB (40000 means -40 dB)
    quint16 endOfFiberThreshold = 0;  ///< 0.001 dB
    QString traceType;                ///< 2 characters: "ST", "RT", "DT", "RF"
    qint32 window[4] = {};
};

struct SorDataPtsInfo {
    qint32 pointCount = 0;
    qint16 scaleFactorCount = 0;
    qint32 scaleFactorPoints = 0;
    qint16 scaleFactor = 0;
};

/// What follows the last event in the key-events block.
struct SorEventsTrailer {
    qint32 endToEndLoss = 0; ///< 0.001 dB
    qint32 endToEndMarkers[2] = {};
    /// 0.001 dB; files of the older whole-dB convention hold values under 100
    /// (TraceMath::returnLossFromField reads both). Written back as read.
    quint16 opticalReturnLoss = 0;
    qint32 returnLossMarkers[2] = {};
};

/// A block of another maker that the document does not model. Kept byte for byte (its name
/// header included) so that writing the trace back loses none of the file's data.
struct SorForeignBlock {
    QByteArray name;     ///< the map's name, raw bytes without the 0 byte
    qint16 revision = 0; ///< the map's revision of the block
    QByteArray bytes;    ///< the whole block as it stands in the file
};
