#pragma once

#include <QString>

class Sorfile;
struct CursorReadoutTexts;

/// The information items that reports print for a trace: a caption and a value each. The
/// numbers are stored in print settings files and report layouts: never renumber them.
enum class InfoItem : int {
    FileName = 0,
    DateTime = 1,
    SupplierName = 2,
    MainframeModel = 3,
    MainframeSerial = 4,
    ModuleModel = 5,
    ModuleSerial = 6,
    Wavelength = 7,
    PulseWidth = 8,
    Range = 9,
    GroupIndex = 10,
    Cable = 11,
    Fiber = 12,
    FiberType = 13,
    OriginatingLocation = 14,
    TerminatingLocation = 15,
    Condition = 16,
    TraceType = 17,
    Operator = 18,
    Comment = 19,
    AveragingTime = 20,
    Resolution = 21,
    LossThreshold = 22,
    ReflectanceThreshold = 23,
    EndOfFiberThreshold = 24,
    Backscatter = 25,
    CursorA = 26,
    CursorB = 27,
    CursorLoss = 28,
    CursorLsa = 29,
    CursorOrl = 30,
    SoftwareRevision = 31,
    Other = 32,
    FiberLength = 33,
    EndToEndLoss = 34,
    TotalOrl = 35,
    BareDateTime = 36, ///< printed without caption and colon
    TotalLength = 37,
    Attenuation = 38,
};

namespace InfoItems
{

constexpr int count = 39;

/// One item: its caption (untranslated, context Sorfile; empty for none) and its value.
struct Row {
    InfoItem id;
    const char *caption;
    QString (*value)(const Sorfile &trace, const CursorReadoutTexts &readouts);
    bool bare; ///< the value is printed without ": " before it
};

/// The row of an item, or nothing for an id outside 0..38.
const Row *row(int id);

/// Translated caption (context Sorfile) of item id; an empty text outside 0..38.
QString label(int id);

/// ": " and the item's value (the bare ones without it); an empty text outside 0..38.
QString value(int id, const Sorfile &trace, const CursorReadoutTexts &readouts);

} // namespace InfoItems

/// The caption of information item id, as the report tables print it.
inline QString infoLabel(int id)
{
    return InfoItems::label(id);
}
