/*
 * Turns an item id into a caption and a display text through one constant table. Each row pairs a
 * caption with a small function that fetches the text and a flag that leaves out the separator.
 * label() and value() both look the id up with row(), so an unknown id gives an empty text from
 * either. The functions read only the trace or the cursor readouts handed to value(), so the table
 * remembers nothing of a trace and a changed trace shows at the next call. Rows may share a
 * source: DateTime and BareDateTime differ only in caption and separator.
 */
#include "document/InfoItems.h"

#include "document/CursorReadoutTexts.h"
#include "document/Sorfile.h"

#include <QCoreApplication>

namespace
{

using Readouts = CursorReadoutTexts;
using InfoItems::Row;

// In the order of the ids: row(id) indexes it.
const Row rows[InfoItems::count] = {
    {InfoItem::FileName, QT_TRANSLATE_NOOP("Sorfile", "File name"),
     [](const Sorfile &t, const Readouts &) { return t.fileName(); }, false},
    {InfoItem::DateTime, QT_TRANSLATE_NOOP("Sorfile", "Date/time"),
     [](const Sorfile &t, const Readouts &) { return t.dateTimeText(); }, false},
    {InfoItem::SupplierName, QT_TRANSLATE_NOOP("Sorfile", "Supplier name"),
     [](const Sorfile &t, const Readouts &) { return t.supParams().supplierName; }, false},
    {InfoItem::MainframeModel, QT_TRANSLATE_NOOP("Sorfile", "Mainframe model"),
     [](const Sorfile &t, const Readouts &) { return t.supParams().mainframeId; }, false},
    {InfoItem::MainframeSerial, QT_TRANSLATE_NOOP("Sorfile", "Mainframe S/N"),
     [](const Sorfile &t, const Readouts &) { return t.supParams().mainframeSerial; }, false},
    {InfoItem::ModuleModel, QT_TRANSLATE_NOOP("Sorfile", "Plug-in model"),
     [](const Sorfile &t, const Readouts &) { return t.supParams().moduleId; }, false},
    {InfoItem::ModuleSerial, QT_TRANSLATE_NOOP("Sorfile", "Plug-in S/N"),
     [](const Sorfile &t, const Readouts &) { return t.supParams().moduleSerial; }, false},
    {InfoItem::Wavelength, QT_TRANSLATE_NOOP("Sorfile", "Wavelength"),
     [](const Sorfile &t, const Readouts &) { return t.wavelengthText(); }, false},
    {InfoItem::PulseWidth, QT_TRANSLATE_NOOP("Sorfile", "Pulse width"),
     [](const Sorfile &t, const Readouts &) { return t.pulseWidthText(); }, false},
    {InfoItem::Range, QT_TRANSLATE_NOOP("Sorfile", "Range"),
     [](const Sorfile &t, const Readouts &) { return t.traceLengthText(); }, false},
    {InfoItem::GroupIndex, QT_TRANSLATE_NOOP("Sorfile", "Group index"),
     [](const Sorfile &t, const Readouts &) { return t.groupIndexText(); }, false},
    {InfoItem::Cable, QT_TRANSLATE_NOOP("Sorfile", "Cable"),
     [](const Sorfile &t, const Readouts &) { return t.genParams().cableId; }, false},
    {InfoItem::Fiber, QT_TRANSLATE_NOOP("Sorfile", "Fiber"),
     [](const Sorfile &t, const Readouts &) { return t.genParams().fiberId; }, false},
    {InfoItem::FiberType, QT_TRANSLATE_NOOP("Sorfile", "Fiber type"),
     [](const Sorfile &t, const Readouts &) { return t.fiberTypeText(); }, false},
    {InfoItem::OriginatingLocation, QT_TRANSLATE_NOOP("Sorfile", "Originating loc."),
     [](const Sorfile &t, const Readouts &) { return t.genParams().originatingLocation; }, false},
    {InfoItem::TerminatingLocation, QT_TRANSLATE_NOOP("Sorfile", "Terminating loc."),
     [](const Sorfile &t, const Readouts &) { return t.genParams().terminatingLocation; }, false},
    {InfoItem::Condition, QT_TRANSLATE_NOOP("Sorfile", "Condition"),
     [](const Sorfile &t, const Readouts &) { return t.conditionText(); }, false},
    {InfoItem::TraceType, QT_TRANSLATE_NOOP("Sorfile", "Trace type"),
     [](const Sorfile &t, const Readouts &) { return t.traceTypeText(); }, false},
    {InfoItem::Operator, QT_TRANSLATE_NOOP("Sorfile", "Operator"),
     [](const Sorfile &t, const Readouts &) { return t.genParams().operatorName; }, false},
    {InfoItem::Comment, QT_TRANSLATE_NOOP("Sorfile", "Comment"),
     [](const Sorfile &t, const Readouts &) { return t.genParams().comment; }, false},
    {InfoItem::AveragingTime, QT_TRANSLATE_NOOP("Sorfile", "Average time"),
     [](const Sorfile &t, const Readouts &) { return t.averagingTimeText(); }, false},
    {InfoItem::Resolution, QT_TRANSLATE_NOOP("Sorfile", "Resolution"),
     [](const Sorfile &t, const Readouts &) { return t.resolutionText(); }, false},
    {InfoItem::LossThreshold, QT_TRANSLATE_NOOP("Sorfile", "Attenuation thr."),
     [](const Sorfile &t, const Readouts &) { return t.lossThresholdText(); }, false},
    {InfoItem::ReflectanceThreshold, QT_TRANSLATE_NOOP("Sorfile", "Reflectance thr."),
     [](const Sorfile &t, const Readouts &) { return t.reflectanceThresholdText(); }, false},
    {InfoItem::EndOfFiberThreshold, QT_TRANSLATE_NOOP("Sorfile", "Fiber end thr."),
     [](const Sorfile &t, const Readouts &) { return t.endOfFiberThresholdText(); }, false},
    {InfoItem::Backscatter, QT_TRANSLATE_NOOP("Sorfile", "Backscatter coeff."),
     [](const Sorfile &t, const Readouts &) { return t.backscatterText(); }, false},
    {InfoItem::CursorA, QT_TRANSLATE_NOOP("Sorfile", "Cursor A"),
     [](const Sorfile &, const Readouts &r) { return r.cursorA; }, false},
    {InfoItem::CursorB, QT_TRANSLATE_NOOP("Sorfile", "Cursor B"),
     [](const Sorfile &, const Readouts &r) { return r.cursorB; }, false},
    {InfoItem::CursorLoss, QT_TRANSLATE_NOOP("Sorfile", "A -> B"),
     [](const Sorfile &, const Readouts &r) { return r.loss; }, false},
    {InfoItem::CursorLsa, QT_TRANSLATE_NOOP("Sorfile", "LSA"),
     [](const Sorfile &, const Readouts &r) { return r.lsa; }, false},
    {InfoItem::CursorOrl, QT_TRANSLATE_NOOP("Sorfile", "ORL"),
     [](const Sorfile &, const Readouts &r) { return r.orl; }, false},
    {InfoItem::SoftwareRevision, QT_TRANSLATE_NOOP("Sorfile", "Software rev."),
     [](const Sorfile &t, const Readouts &) { return t.supParams().softwareRevision; }, false},
    {InfoItem::Other, QT_TRANSLATE_NOOP("Sorfile", "Other inf."),
     [](const Sorfile &t, const Readouts &) { return t.supParams().other; }, false},
    {InfoItem::FiberLength, QT_TRANSLATE_NOOP("Sorfile", "Fiber length"),
     [](const Sorfile &t, const Readouts &) { return t.fiberLengthText(); }, false},
    {InfoItem::EndToEndLoss, QT_TRANSLATE_NOOP("Sorfile", "End to end loss"),
     [](const Sorfile &t, const Readouts &) { return t.endToEndLossText(); }, false},
    {InfoItem::TotalOrl, QT_TRANSLATE_NOOP("Sorfile", "Total ORL"),
     [](const Sorfile &t, const Readouts &) { return t.orlText(); }, false},
    {InfoItem::BareDateTime, "", [](const Sorfile &t, const Readouts &) { return t.dateTimeText(); }, true},
    {InfoItem::TotalLength, QT_TRANSLATE_NOOP("Sorfile", "Total length"),
     [](const Sorfile &t, const Readouts &) { return t.fiberLengthText(); }, false},
    {InfoItem::Attenuation, QT_TRANSLATE_NOOP("Sorfile", "LSA"),
     [](const Sorfile &t, const Readouts &) { return t.attenuationText(); }, false},
};

} // namespace

// The id is used directly as the index, and the id written in the row is not consulted. A row
// inserted or moved without the same change to the ids would therefore show another item's caption
// and value. The pointer leads into the constant table: it stays valid while the program runs, and
// the caller must not delete it. An id below 0 or from count upwards gives null, which callers
// have to test before use.
const Row *InfoItems::row(int id)
{
    return id >= 0 && id < count ? &rows[id] : nullptr;
}

// The caption is translated at each call, not when the table is built, because QT_TRANSLATE_NOOP
// only marks the text for the translation tools. A translator installed later therefore takes
// effect the next time a label is asked for. CursorLsa and Attenuation carry the same caption,
// "LSA", so the caption alone does not identify an item.
QString InfoItems::label(int id)
{
    const Row *item = row(id);
    // The first character is read without a null test, so a row that has no caption must hold ""
    // and not a null pointer, as BareDateTime does.
    if (!item || !*item->caption)
        return QString();
    // The context has to match the one in the table's macros; otherwise the lookup misses and the
    // untranslated caption comes back.
    return QCoreApplication::translate("Sorfile", item->caption);
}

// Both sources are passed for whichever id is asked, and the row's function picks the one it
// needs: the cursor rows read the readouts and ignore the trace, the others do the reverse.
QString InfoItems::value(int id, const Sorfile &trace, const CursorReadoutTexts &readouts)
{
    const Row *item = row(id);
    if (!item)
        return QString();
    const QString text = item->value(trace, readouts);
    // The separator belongs to the value, so a label followed directly by its value reads "File
    // name: a.sor" for a file named a.sor. A known item with an empty text still gives ": ",
    // unlike an unknown id, which gives nothing at all.
    return item->bare ? text : QStringLiteral(": ") + text;
}
