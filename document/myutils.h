#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Byte and text helpers of the binary formats, and the fixed vocabularies and choice tables
// of the instruments. Static functions only; never instantiated. The class is a QObject for
// its translation context.
class myutils : public QObject
{
    Q_OBJECT

public:
    myutils() = delete;

    // --- files and paths ---------------------------------------------------------------
    static int fileType(const QString &path); ///< 0 unknown, 1 .sor, 2 .tzk
    static QString fileName(const QString &path);
    static QString dirName(const QString &path);

    // --- Windows-1251 texts --------------------------------------------------------------
    /// Decodes length bytes from pos; the part outside the array is left out.
    static QString fromCp1251(const QByteArray &bytes, qint64 pos, qint64 length);
    static QByteArray toCp1251(const QString &text, bool withNul);
    /// Index of the first 0 byte at or after pos, or -1.
    static qint64 findZero(const QByteArray &bytes, qint64 pos);
    /// The NUL-terminated text at pos (to the end of the array when the NUL is missing); pos
    /// moves past the NUL. A position outside the array gives an empty text.
    static QString readCString(const QByteArray &bytes, qint64 &pos);

    // --- little-endian numbers: bytes outside the array read as 0 --------------------------
    static quint8 readUInt8(const QByteArray &bytes, qint64 pos);
    static quint16 readUInt16(const QByteArray &bytes, qint64 pos);
    static qint16 readInt16(const QByteArray &bytes, qint64 pos);
    static quint32 readUInt32(const QByteArray &bytes, qint64 pos);
    static qint32 readInt32(const QByteArray &bytes, qint64 pos);
    static float readFloat(const QByteArray &bytes, qint64 pos);
    static QByteArray uint16Bytes(quint16 value);
    static QByteArray int16Bytes(qint16 value);
    static QByteArray uint32Bytes(quint32 value);
    static QByteArray int32Bytes(qint32 value);
    static QByteArray floatBytes(float value);

    // --- counted string lists: one count byte, then NUL-terminated Windows-1251 texts -------
    /// With count -1 the count is read first (as a signed byte) and stored back.
    static QStringList readStringList(const QByteArray &bytes, qint64 &pos, qint16 &count);
    /// Writes at most count entries, never more than the list holds nor more than 127.
    static QByteArray writeStringList(const QStringList &list, quint8 count, bool withNul);

    // --- small text helpers ----------------------------------------------------------------
    /// Decimal text of value with at least minDigits digits and a point before the last decimals.
    static QString fixedPointText(int value, int minDigits, int decimals);
    static QString sanitizeFileName(const QString &text);
    static QString eventIconPath(const QString &code, qint16 loss);
    static bool isNotBlank(const QString &text);

    // --- measurement choices of an instrument ---------------------------------------------
    static int firstPulseIndex(int deviceType, bool extendedRange, int rangeIndex);
    static int lastPulseIndex(int deviceType, bool extendedRange, int rangeIndex);
    static int defaultPulseIndex(int deviceType, bool extendedRange, int rangeIndex);
    static int firstResolutionIndex(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex);
    static int lastResolutionIndex(int deviceType, bool extendedRange, int samplingVariant, int rangeIndex);
    static int defaultResolutionIndex(int deviceType, bool extendedRange, int samplingVariant,
                                      int rangeIndex);
    /// Instruments that sample by the range (DeviceCapabilities::resolutionByRange): the entry of
    /// resolutionChoices (samplingVariant) whose data spacing the range gives.
    static int rangeResolutionIndex(int samplingVariant, int rangeIndex);
    static int lastRangeIndex(int deviceType, bool extendedRange);
    static int defaultRangeIndex(int deviceType, bool extendedRange);

    static QStringList wavelengthChoices(int deviceType, int moduleKind,
                                         const QList<short> &deviceWavelengths);
    static QStringList rangeChoices(int deviceType, bool extendedRange);
    static QStringList pulseChoices();
    static QStringList resolutionChoices(int samplingVariant);
    static QStringList averagingChoices();

    static QString usbDeviceName(int deviceType);

    // --- file vocabularies -----------------------------------------------------------------
    static QString fiberTypeText(int index);
    static QString conditionText(int index, const QString &fallback);
    static QString traceTypeText(int index, const QString &fallback);

    static QString typeColumnTitle();
    static QString lossColumnTitle();
    static QString attenuationColumnTitle();
    static QString distanceColumnTitle();
    static QString reflectanceColumnTitle();
    static QString startColumnTitle();
    static QString endColumnTitle();
    static QString shorteningColumnTitle();
    static QString commentColumnTitle();
    static QString eventCommentTitle();

    // --- texts of the older trace format ---------------------------------------------------
    static QString pulseWidthText(int index);
    static QString rangeText(int index);
    static QString rangeTextV13(int index);
    static QString inputModeText(int index);
};
