/*
 * Shows one trace's parameters in a form, checks what the user types and gives the contents back
 * through getters. The setters record how the fields look once filled, so that a check or getter
 * can tell an edit from a value merely shown. The pulse and resolution boxes start at the first
 * entry of the chosen range, so indices are shifted on the way in and back on the way out. OK
 * checks the number fields and the title, marks the window accepted and closes it. Closing is
 * emitted while the widgets can still be read, before the deletion.
 */
#include "windows/Parameters.h"

#include "document/DeviceCapabilities.h"
#include "document/ProgramSettings.h"
#include "document/TemplateFlags.h"
#include "document/myutils.h"
#include "platform/UserDialogs.h"
#include "ui_Parameters.h"
#include "windows/OperatorsWidget.h"
#include "windows/WidgetFillers.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace
{

/// Bounds of the number fields, inclusive, in the units shown (dB; group index plain).
struct FieldBounds {
    double minimum;
    double maximum;
};

// The rows are picked by NumberField value, so their order must follow that enumeration:
// BackscatterField is 3 and takes the fourth row, -90.0 to -60.0. A new field needs its row at the
// same place, since a missing one would read as 0 to 0.
constexpr FieldBounds fieldBounds[Parameters::NumberFieldCount] = {
    {0.01, 35.0},     // loss threshold
    {-65.535, -10.0}, // reflectance threshold
    {0.1, 35.0},      // end-of-fibre threshold
    {-90.0, -60.0},   // backscatter coefficient
    {1.2, 1.7},       // group index
    {1.2, 1.7},       // second group index
};

// Dropping the editable state first removes a text left by showFixedText, so the box shows the
// selected entry itself. A position outside the list leaves nothing selected.
void setChoiceBox(QComboBox *box, bool enabled, int position)
{
    box->setEditable(false);
    box->setEnabled(enabled);
    box->setCurrentIndex(position);
}

// Only an editable box accepts setEditText, hence the first line. The current index is not
// touched, so an index getter still returns the entry selected before.
void showFixedText(QComboBox *box, const QString &text)
{
    box->setEditable(true);
    box->setEnabled(false);
    box->setEditText(text);
}

// The other button goes off by itself, as radio buttons of one group exclude each other.
// setChecked does not emit clicked, so SetTemplateSettings has to refresh the name preview itself.
void checkPair(QRadioButton *on, QRadioButton *off, bool isOn)
{
    (isOn ? on : off)->setChecked(true);
}

} // namespace

Parameters::Parameters(ProgramSettings *settings, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::Parameters>())
{
    qRegisterMetaType<Parameters *>("Parameters*");
    qRegisterMetaType<OperatorsWidget *>("OperatorsWidget*");
    // setupUi also connects the slots named on_object_signal, so renaming a widget in the form or
    // a slot here cuts the connection without a build error.
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);

    if (settings)
        WidgetFillers::fillHistoryCombos(*settings, ui->tbCable, ui->tbFiber, ui->tbOL, ui->tbTL);
    // The entry order of these three lists is shared with ParametersExchange, which turns an index
    // into a stored code by its own tables: fibre type 1 becomes 652. A change here needs one
    // there.
    for (int i = 0; i < 4; ++i)
        ui->tbFiberType->addItem(myutils::fiberTypeText(i));
    for (int i = 0; i < 3; ++i)
        ui->tbCondition->addItem(myutils::conditionText(i, QString()));
    for (int i = 0; i < 4; ++i)
        ui->tbTraceType->addItem(myutils::traceTypeText(i, QString()));
    // An unlisted fibre type is shown as text in the box; typing there must not add entries.
    ui->tbFiberType->setInsertPolicy(QComboBox::NoInsert);
    ui->lGI3->hide();
    ui->tbGI3->hide();
    ui->tbOperator->setEditable(true);
    ui->bEditOperators->hide();
    // Long history entries and fibre-type texts must not widen the window; their lists show them whole.
    for (QComboBox *b : {ui->tbCable, ui->tbFiber, ui->tbFiberType, ui->tbOL, ui->tbTL, ui->tbOperator}) {
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        b->setMinimumContentsLength(12);
    }
    // An empty masked field reads as its separators ("."): that is its untouched text.
    for (int field = 0; field < NumberFieldCount; ++field)
        m_filledTexts[field] = numberEdit(NumberField(field))->text();

    // A masked field emits editingFinished only with a complete mask; its focus loss is
    // checked as well, so "40." cannot stay in a field.
    connect(ui->tbLT, &CLineEdit::FocusOutSignal, this, [this] { checkNumberField(LossThresholdField); });
    connect(ui->tbRT, &CLineEdit::FocusOutSignal, this,
            [this] { checkNumberField(ReflectanceThresholdField); });
    connect(ui->tbET, &CLineEdit::FocusOutSignal, this,
            [this] { checkNumberField(EndOfFiberThresholdField); });
    connect(ui->tbBC, &CLineEdit::FocusOutSignal, this, [this] { checkNumberField(BackscatterField); });
    connect(ui->tbGI, &CLineEdit::FocusOutSignal, this, [this] { checkNumberField(GroupIndexField); });
    connect(ui->tbGI2, &CLineEdit::FocusOutSignal, this, [this] { checkNumberField(SecondGroupIndexField); });
}

Parameters::~Parameters() = default;

// --- filling ------------------------------------------------------------------------------------

void Parameters::SetInformation(const ParametersFields::Information &information)
{
    ui->tbDate->setText(information.dateTime);
    ui->tbCable->setCurrentText(information.cableId);
    ui->tbFiber->setCurrentText(information.fiberId);
    ui->tbOL->setCurrentText(information.originatingLocation);
    ui->tbTL->setCurrentText(information.terminatingLocation);
    ui->tbOperator->setCurrentText(information.operatorName);
    // Three cases: 0 to 3 selects that entry, a negative value selects nothing, and anything from
    // 4 up is taken as a code, so 657 shows as "[G.657]".
    const int fiberType = information.fiberType;
    if (fiberType < ui->tbFiberType->count())
        ui->tbFiberType->setCurrentIndex(fiberType < 0 ? -1 : fiberType);
    else
        SetUnlistedFiberType(fiberType);
    ui->tbCondition->setCurrentIndex(information.conditionIndex);
    ui->tbTraceType->setCurrentIndex(information.traceTypeIndex);
    // The starting points are read back from the boxes: an index without an entry leaves the box
    // at -1, and comparing with the requested index would then report a change nobody made.
    m_filledCondition = ui->tbCondition->currentIndex();
    m_filledTraceType = ui->tbTraceType->currentIndex();
    ui->tbComment->setText(information.comment);
}

// Selecting -1 empties the edit text, so the code text must be set after it. With no entry
// selected GetFiberTypeIndex returns -1, which takeInformation treats as a code to keep.
void Parameters::SetUnlistedFiberType(int code)
{
    ui->tbFiberType->setEditable(true);
    ui->tbFiberType->setCurrentIndex(-1);
    ui->tbFiberType->setEditText(QStringLiteral("[G.%1]").arg(code));
}

// Keeps the device facts in members, because the range and pulse slots and the index getters need
// them later to find the first pulse and resolution of a range.
void Parameters::SetDeviceChoices(const ParametersFields::DeviceChoices &choices)
{
    const int deviceType = choices.deviceType;
    const bool extendedRange = choices.extendedRange;
    const int samplingVariant = choices.samplingVariant;
    const int rangeIndex = choices.rangeIndex;
    ui->tabWidget->setCurrentWidget(ui->tParameters);
    m_deviceType = deviceType;
    m_extendedRange = extendedRange ? 1 : 0;
    m_samplingVariant = static_cast<quint8>(samplingVariant);
    m_highResSupported = choices.highResSupported ? 1 : 0;
    WidgetFillers::fillMeasurementCombos(deviceType, extendedRange, samplingVariant,
                                         choices.deviceWavelengths, choices.moduleKind, ui->tbWavelength,
                                         ui->tbRange, ui->tbPulse, ui->tbResolution, ui->tbAT, rangeIndex);

    const bool enabled = !choices.measuring;
    // While a measurement runs the boxes are greyed; the wavelength box is also greyed for module
    // kinds below 2.
    setChoiceBox(ui->tbWavelength, enabled && choices.moduleKind >= 2, choices.wavelengthIndex);
    setChoiceBox(ui->tbRange, enabled, rangeIndex);
    // The stored index counts through the full pulse list, the box only from the range's first
    // pulse. If that first index is 2, stored pulse 5 sits at position 3, and GetPulseIndex later
    // adds the 2 again.
    setChoiceBox(ui->tbPulse, enabled,
                 choices.pulseIndex - myutils::firstPulseIndex(deviceType, extendedRange, rangeIndex));
    if (DeviceCapabilities::of(deviceType).resolutionByRange)
        showRangeResolution(rangeIndex);
    else
        setChoiceBox(ui->tbResolution, enabled,
                     choices.resolutionIndex - myutils::firstResolutionIndex(deviceType, extendedRange,
                                                                             samplingVariant, rangeIndex));
    setChoiceBox(ui->tbAT, enabled, choices.averagingIndex);

    // Without the feature the buttons are hidden, yet GetHighResolution still answers; a caller
    // has to ask first whether it is supported, as takeMeasurementChoices does.
    if (choices.highResSupported) {
        checkPair(ui->rbHighResolutionOn, ui->rbHighResolutionOff, choices.highResChosen);
    } else {
        ui->lHighResolution->hide();
        ui->gbHighResolution->hide();
    }
}

void Parameters::SetResolutionText(const QString &text)
{
    showFixedText(ui->tbResolution, text);
}

// Has to follow SetDeviceChoices, whose setChoiceBox would make the box a plain list again and
// drop the text. The index selected there stays behind the text and is still what
// GetWavelengthIndex returns.
void Parameters::SetWavelengthText(const QString &text)
{
    showFixedText(ui->tbWavelength, text);
}

// Turns the free text into a closed list. The name set by SetInformation is lost with the clear,
// so GetOperator afterwards returns the entry at current.
void Parameters::SetOperators(int current, const QStringList &names)
{
    ui->bEditOperators->show();
    ui->tbOperator->setEditable(false);
    ui->tbOperator->clear();
    ui->tbOperator->addItems(names);
    ui->tbOperator->setCurrentIndex(current);
}

// For a trace that is no measurement. The device members keep their initial zeros, and readWindow
// does not ask for the choice indices then.
void Parameters::SetChoiceTexts(const QString &wavelength, const QString &range, const QString &pulse,
                                const QString &resolution, const QString &averaging)
{
    showFixedText(ui->tbWavelength, wavelength);
    showFixedText(ui->tbRange, range);
    showFixedText(ui->tbPulse, pulse);
    showFixedText(ui->tbResolution, resolution);
    showFixedText(ui->tbAT, averaging);
}

void Parameters::SetMeasurementTexts(const ParametersFields::MeasurementTexts &texts)
{
    const bool twoIndices = !texts.secondGroupIndex.isEmpty();
    m_lastGood[LossThresholdField] = texts.lossThreshold;
    m_lastGood[ReflectanceThresholdField] = texts.reflectanceThreshold;
    m_lastGood[EndOfFiberThresholdField] = texts.endOfFiberThreshold;
    m_lastGood[BackscatterField] = texts.backscatter;
    m_lastGood[GroupIndexField] = texts.groupIndex;
    if (twoIndices)
        m_lastGood[SecondGroupIndexField] = texts.secondGroupIndex;

    ui->tbNAV->setText(texts.averages);
    ui->tbGI->setText(texts.groupIndex);
    const QString caption = tr("Group index");
    if (twoIndices) {
        ui->lGI2->show();
        ui->tbGI2->show();
        ui->lGI->setText(QStringLiteral("%1 (%2)").arg(caption, texts.wavelengthLabels.value(0)));
        ui->lGI2->setText(QStringLiteral("%1 (%2)").arg(caption, texts.wavelengthLabels.value(1)));
        ui->tbGI2->setText(texts.secondGroupIndex);
    } else {
        ui->lGI2->hide();
        ui->tbGI2->hide();
        ui->lGI->setText(caption);
    }
    ui->tbLT->setText(texts.lossThreshold);
    ui->tbRT->setText(texts.reflectanceThreshold);
    ui->tbET->setText(texts.endOfFiberThreshold);
    ui->tbBC->setText(texts.backscatter);

    ui->tbSN->setText(texts.supplierName);
    ui->tbMFID->setText(texts.mainframeId);
    ui->tbOTDR->setText(texts.mainframeSerial);
    ui->tbOMID->setText(texts.moduleId);
    ui->tbOMSN->setText(texts.moduleSerial);
    ui->tbSR->setText(texts.softwareRevision);
    ui->tbOT->setText(texts.other);

    // The starting texts are read from the fields after setText, because a mask can alter what was
    // set; comparing with the original texts would make such a field look edited.
    for (int field = 0; field < NumberFieldCount; ++field)
        m_filledTexts[field] = numberEdit(NumberField(field))->text();
}

// Without settings the template fields stay as the form made them. The title is remembered as
// well, since checkTemplateTitle returns to it when a new one is unusable.
void Parameters::SetTemplateSettings(ProgramSettings *settings, bool isMeasurement)
{
    if (settings) {
        const TemplateFlags flags = settings->templateFlags();
        checkPair(ui->rbAutosaveOn, ui->rbAutosaveOff, flags.test(TemplateFlags::Autosave));
        checkPair(ui->rbTmplWaveOn, ui->rbTmplWaveOff, flags.test(TemplateFlags::Wavelength));
        checkPair(ui->rbTmplRangeOn, ui->rbTmplRangeOff, flags.test(TemplateFlags::Range));
        checkPair(ui->rbTmplPulseOn, ui->rbTmplPulseOff, flags.test(TemplateFlags::Pulse));
        checkPair(ui->rbTmplResolutionOn, ui->rbTmplResolutionOff, flags.test(TemplateFlags::Resolution));
        checkPair(ui->rbTmplAverageOn, ui->rbTmplAverageOff, flags.test(TemplateFlags::Averaging));
        m_titleText = settings->templateTitle();
        ui->tbTmplTitle->setText(m_titleText);
        ui->tbAutosaveFolder->setText(settings->autosaveFolder());
    }
    // Must be set before the preview is built, which does nothing for a trace that is no
    // measurement.
    m_isMeasurement = isMeasurement;
    ui->tbTmplFullName->setEnabled(isMeasurement);
    updateFullNamePreview();
}

// --- reading back -----------------------------------------------------------------------------------

QString Parameters::GetCable() const
{
    return ui->tbCable->currentText();
}

QString Parameters::GetFiber() const
{
    return ui->tbFiber->currentText();
}

QString Parameters::GetOriginatingLocation() const
{
    return ui->tbOL->currentText();
}

QString Parameters::GetTerminatingLocation() const
{
    return ui->tbTL->currentText();
}

QString Parameters::GetOperator() const
{
    return ui->tbOperator->currentText();
}

QString Parameters::GetComment() const
{
    return ui->tbComment->text();
}

int Parameters::GetFiberTypeIndex() const
{
    return ui->tbFiberType->currentIndex();
}

int Parameters::GetConditionIndex() const
{
    return ui->tbCondition->currentIndex();
}

int Parameters::GetTraceTypeIndex() const
{
    return ui->tbTraceType->currentIndex();
}

// Compares positions, not visits: picking another entry and returning to the first one counts as
// unchanged.
bool Parameters::IsConditionChanged() const
{
    return ui->tbCondition->currentIndex() != m_filledCondition;
}

bool Parameters::IsTraceTypeChanged() const
{
    return ui->tbTraceType->currentIndex() != m_filledTraceType;
}

QString Parameters::GetGroupIndex() const
{
    return ui->tbGI->text();
}

QString Parameters::GetSecondGroupIndex() const
{
    return ui->tbGI2->text();
}

QString Parameters::GetLossThreshold() const
{
    return ui->tbLT->text();
}

QString Parameters::GetReflectanceThreshold() const
{
    return ui->tbRT->text();
}

QString Parameters::GetEndOfFiberThreshold() const
{
    return ui->tbET->text();
}

QString Parameters::GetBackscatterCoefficient() const
{
    return ui->tbBC->text();
}

// The null test also guards the array: for NumberFieldCount numberEdit returns null and
// m_filledTexts[6] is not touched.
bool Parameters::IsNumberEdited(NumberField field) const
{
    QLineEdit *edit = numberEdit(field);
    return edit && edit->text() != m_filledTexts[field];
}

int Parameters::GetWavelengthIndex() const
{
    return ui->tbWavelength->currentIndex();
}

int Parameters::GetRangeIndex() const
{
    return ui->tbRange->currentIndex();
}

int Parameters::GetPulseIndex() const
{
    const int position = ui->tbPulse->currentIndex();
    // An empty box must stay -1: shifted by a first index of 2 it would pass for pulse 1.
    return position < 0 ? -1 : position + firstPulseAtRange();
}

// Undoes the shift made in SetDeviceChoices, using the range selected now and not the one at
// filling, since the box was refilled if the user changed the range.
int Parameters::GetResolutionIndex() const
{
    const int position = ui->tbResolution->currentIndex();
    if (position < 0)
        return -1;
    return position + myutils::firstResolutionIndex(m_deviceType, m_extendedRange != 0, m_samplingVariant,
                                                    ui->tbRange->currentIndex());
}

int Parameters::GetAveragingIndex() const
{
    return ui->tbAT->currentIndex();
}

bool Parameters::GetHighResolution() const
{
    return ui->rbHighResolutionOn->isChecked();
}

QString Parameters::GetTemplateTitle() const
{
    return ui->tbTmplTitle->text();
}

QString Parameters::GetAutosaveFolder() const
{
    return ui->tbAutosaveFolder->text();
}

bool Parameters::IsAutosaveOn() const
{
    return ui->rbAutosaveOn->isChecked();
}

bool Parameters::IsTemplateWavelengthOn() const
{
    return ui->rbTmplWaveOn->isChecked();
}

bool Parameters::IsTemplateRangeOn() const
{
    return ui->rbTmplRangeOn->isChecked();
}

bool Parameters::IsTemplatePulseOn() const
{
    return ui->rbTmplPulseOn->isChecked();
}

bool Parameters::IsTemplateResolutionOn() const
{
    return ui->rbTmplResolutionOn->isChecked();
}

bool Parameters::IsTemplateAveragingOn() const
{
    return ui->rbTmplAverageOn->isChecked();
}

int Parameters::GetOperatorIndex() const
{
    return ui->tbOperator->currentIndex();
}

QStringList Parameters::GetOperators() const
{
    QStringList names;
    for (int i = 0; i < ui->tbOperator->count(); ++i)
        names.append(ui->tbOperator->itemText(i));
    return names;
}

QString Parameters::usableTemplateTitle(const QString &text)
{
    // The title becomes a subfolder of the autosave folder: "." and ".." would name the
    // folder itself or its parent.
    const QString title = myutils::sanitizeFileName(text);
    // The trimmed copy serves the test alone: " .. " is refused, while an accepted title is
    // returned as sanitizeFileName left it.
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QString();
    return title;
}

// --- closing --------------------------------------------------------------------------------------

void Parameters::closeEvent(QCloseEvent *event)
{
    // A second close() before the deferred deletion would send another close event.
    if (!m_closingSent) {
        // Set before the signal goes out, so a receiver that calls close() again cannot start a
        // second round.
        m_closingSent = true;
        // The operators editor has no parent and would stay open after this window is gone.
        if (m_operatorsEditor)
            m_operatorsEditor->close();
        emit Closing(this);
    }
    event->accept();
}

void Parameters::keyPressEvent(QKeyEvent *event)
{
    // The window is no QDialog: Escape, which its fields pass on, is Cancel here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_bCancel_clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Parameters::showEvent(QShowEvent *event)
{
    // The form's size suits the narrowest fonts; with wider ones every tab title and every
    // choice text still fits.
    if (!m_sizedToContents) {
        // Done for the first show alone, so later shows keep the user's size. expandedTo takes the
        // larger of each dimension: 600 x 400 with a hint of 640 x 380 becomes 640 x 400.
        m_sizedToContents = true;
        resize(size().expandedTo(sizeHint()));
    }
    QWidget::showEvent(event);
}

// The order matters: the checks may put texts back, and close() runs closeEvent, and with it
// Closing, before it returns. The receiver must by then see corrected fields and m_accepted
// already true.
void Parameters::on_bOk_clicked()
{
    checkAllFields();
    m_accepted = true;
    close();
}

void Parameters::on_bCancel_clicked()
{
    close();
}

// --- choices ----------------------------------------------------------------------------------------

int Parameters::firstPulseAtRange() const
{
    return myutils::firstPulseIndex(m_deviceType, m_extendedRange != 0, ui->tbRange->currentIndex());
}

// High resolution follows the pulse: on for index 0 of the full list, off for any other. A range
// whose first pulse is 2 therefore switches it off even at box position 0, whatever the user had
// set.
void Parameters::updateHighResolution(int pulseIndex)
{
    if (m_highResSupported)
        checkPair(ui->rbHighResolutionOn, ui->rbHighResolutionOff, pulseIndex == 0);
}

void Parameters::showRangeResolution(int rangeIndex)
{
    // The box keeps the table's entries (its index is what the trace keeps); it shows the one the
    // instrument takes.
    const int index = myutils::rangeResolutionIndex(m_samplingVariant, rangeIndex);
    showFixedText(ui->tbResolution, myutils::resolutionChoices(m_samplingVariant).value(index));
}

// activated comes from the user's choices, not from setCurrentIndex, so filling the window does
// not run this.
void Parameters::on_tbRange_activated(int index)
{
    WidgetFillers::fillPulseAndResolution(m_deviceType, m_extendedRange != 0, m_samplingVariant, ui->tbPulse,
                                          ui->tbResolution, index);
    if (DeviceCapabilities::of(m_deviceType).resolutionByRange)
        showRangeResolution(index);
    // The pulse is read after the refill: the earlier position belonged to the old range's list.
    updateHighResolution(ui->tbPulse->currentIndex() + firstPulseAtRange());
}

void Parameters::on_tbPulse_activated(int index)
{
    updateHighResolution(index + firstPulseAtRange());
}

// --- number fields ------------------------------------------------------------------------------------

QLineEdit *Parameters::numberEdit(NumberField field) const
{
    switch (field) {
    case LossThresholdField:
        return ui->tbLT;
    case ReflectanceThresholdField:
        return ui->tbRT;
    case EndOfFiberThresholdField:
        return ui->tbET;
    case BackscatterField:
        return ui->tbBC;
    case GroupIndexField:
        return ui->tbGI;
    case SecondGroupIndexField:
        return ui->tbGI2;
    case NumberFieldCount:
        break;
    }
    return nullptr;
}

void Parameters::checkNumberField(NumberField field)
{
    QLineEdit *edit = numberEdit(field);
    // An untouched field keeps what it showed, even a value that lies outside the bounds.
    if (!edit || edit->text() == m_filledTexts[field])
        return;
    // An entry outside the bounds goes back to the last good text: with 1.46800 accepted, a group
    // index of 1.80000 exceeds 1.7 and is replaced by 1.46800.
    WidgetFillers::validateLineEdit(edit, fieldBounds[field].minimum, fieldBounds[field].maximum,
                                    m_lastGood[field]);
}

void Parameters::checkAllFields()
{
    for (int field = 0; field < NumberFieldCount; ++field)
        checkNumberField(NumberField(field));
    checkTemplateTitle();
}

// Enter ends editing without a focus loss, so these slots are needed besides the focus-out
// connections; both lead to the same check.
void Parameters::on_tbLT_editingFinished()
{
    checkNumberField(LossThresholdField);
}

void Parameters::on_tbRT_editingFinished()
{
    checkNumberField(ReflectanceThresholdField);
}

void Parameters::on_tbET_editingFinished()
{
    checkNumberField(EndOfFiberThresholdField);
}

void Parameters::on_tbBC_editingFinished()
{
    checkNumberField(BackscatterField);
}

void Parameters::on_tbGI_editingFinished()
{
    checkNumberField(GroupIndexField);
}

void Parameters::on_tbGI2_editingFinished()
{
    checkNumberField(SecondGroupIndexField);
}

// --- template --------------------------------------------------------------------------------------------

void Parameters::checkTemplateTitle()
{
    // An unusable title such as ".." brings back the last accepted one. A usable title is written
    // back sanitised, so the field shows what GetTemplateTitle returns.
    const QString title = usableTemplateTitle(ui->tbTmplTitle->text());
    if (!title.isEmpty())
        m_titleText = title;
    ui->tbTmplTitle->setText(m_titleText);
}

void Parameters::updateFullNamePreview()
{
    if (!m_isMeasurement)
        return;
    // The pieces follow in a fixed order. With the title "Line" and just wavelength and range on,
    // the untranslated preview is "LineXXXXNMXXKM".
    QString name = ui->tbTmplTitle->text();
    if (ui->rbTmplWaveOn->isChecked())
        name += tr("XXXXNM");
    if (ui->rbTmplRangeOn->isChecked())
        name += tr("XXKM");
    if (ui->rbTmplPulseOn->isChecked())
        name += tr("XXNS");
    if (ui->rbTmplResolutionOn->isChecked())
        name += tr("XM");
    if (ui->rbTmplAverageOn->isChecked())
        name += tr("XXS");
    ui->tbTmplFullName->setText(name);
}

void Parameters::on_tbTmplTitle_editingFinished()
{
    checkTemplateTitle();
    updateFullNamePreview();
}

void Parameters::on_bTmplFolder_clicked()
{
    const QString folder = UserDialogs::instance().existingDirectory(this, tr("Select autosave directory"),
                                                                     ui->tbAutosaveFolder->text());
    if (!folder.isEmpty())
        ui->tbAutosaveFolder->setText(folder);
}

// clicked is emitted only by the button the user presses, not by the one that goes off with it, so
// both buttons of a pair need a slot.
void Parameters::on_rbTmplWaveOn_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplWaveOff_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplRangeOn_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplRangeOff_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplPulseOn_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplPulseOff_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplResolutionOn_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplResolutionOff_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplAverageOn_clicked()
{
    updateFullNamePreview();
}

void Parameters::on_rbTmplAverageOff_clicked()
{
    updateFullNamePreview();
}

// --- operators ------------------------------------------------------------------------------------------

void Parameters::on_bEditOperators_clicked()
{
    // One editor at a time. The guarded pointer turns null when the editor is destroyed, and the
    // button then opens a new one.
    if (m_operatorsEditor) {
        m_operatorsEditor->raise();
        return;
    }
    auto *editor = new OperatorsWidget(GetOperators(), ui->tbOperator->currentIndex(), nullptr);
    connect(editor, &OperatorsWidget::Closing, this, &Parameters::OnOperatorsWidgetClose);
    m_operatorsEditor = editor;
    editor->show();
}

void Parameters::OnOperatorsWidgetClose(OperatorsWidget *editor)
{
    if (!editor || !editor->accepted)
        return;
    // Only the box changes here; the settings take the new list and position when readWindow runs.
    // The row is selected last, as it counts in the new entries.
    ui->tbOperator->clear();
    ui->tbOperator->addItems(editor->operatorNames());
    ui->tbOperator->setCurrentIndex(editor->currentRow());
}
