#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// What the parameters window is filled with, by tab: the trace's information, the choices of an
/// instrument's next measurement, and the numbers and instrument texts.
struct ParametersFields {
    struct Information {
        QString dateTime;
        QString cableId;
        QString fiberId;
        /// An index of the fibre-type list, -1 for none, or a value beyond the list taken as an
        /// unlisted code.
        int fiberType = -1;
        QString originatingLocation;
        QString terminatingLocation;
        int conditionIndex = -1;
        int traceTypeIndex = -1;
        QString operatorName;
        QString comment;
    };

    /// Choice indices count from the first entry of the instrument's full lists.
    struct DeviceChoices {
        int deviceType = 0;
        bool extendedRange = false;
        int samplingVariant = 0;
        bool highResSupported = false;
        QList<short> deviceWavelengths;
        int moduleKind = 0;
        int wavelengthIndex = 0;
        int rangeIndex = 0;
        int pulseIndex = 0;
        int resolutionIndex = 0;
        int averagingIndex = 0;
        bool highResChosen = false;
        bool measuring = false; ///< the choices are shown but cannot be changed
    };

    struct MeasurementTexts {
        QString averages;
        QString groupIndex;
        QString lossThreshold;
        QString reflectanceThreshold;
        QString endOfFiberThreshold;
        QString backscatter;
        QString supplierName;
        QString mainframeId;
        QString mainframeSerial;
        QString moduleId;
        QString moduleSerial;
        QString softwareRevision;
        QString other;
        /// Empty: one group index field; otherwise two, captioned by the wavelength labels.
        QString secondGroupIndex;
        QStringList wavelengthLabels;
    };
};
