#pragma once

#include "windows/ParametersFields.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class OperatorsWidget;
class ProgramSettings;
class QLineEdit;

namespace Ui
{
class Parameters;
}

// The window in which the user sees and edits the parameters of one trace: general
// information, measurement choices, analysis thresholds, instrument texts and the autosave
// template. ParametersExchange fills it from a trace and reads it back into the trace; the
// window itself never writes into a trace or the settings.
//
// Made without a parent for one opening, application-modal, shown without blocking. Every way
// of closing it emits Closing exactly once; the receiver reads the window in that slot (direct
// connection) and only when IsAccepted(). The window deletes itself after Closing (deferred
// deletion), so the receiver must neither delete it nor keep the pointer. GUI thread only.
class Parameters : public QWidget
{
    Q_OBJECT

public:
    /// The number fields whose texts the trace reads back.
    enum NumberField {
        LossThresholdField,
        ReflectanceThresholdField,
        EndOfFiberThresholdField,
        BackscatterField,
        GroupIndexField,
        SecondGroupIndexField,
        NumberFieldCount
    };

    explicit Parameters(ProgramSettings *settings, QWidget *parent = nullptr);
    ~Parameters() override;

    // --- filling (the trace calls these once, before the window is shown) -------------------
    void SetInformation(const ParametersFields::Information &information);
    /// Shows a fibre-type code that has no entry ("[G.<code>]"); no entry is selected.
    void SetUnlistedFiberType(int code);
    void SetDeviceChoices(const ParametersFields::DeviceChoices &choices);
    /// The resolution or wavelength that the instrument fixes itself, shown greyed instead of a
    /// choice. SetDeviceChoices shows the resolution of instruments that sample by the range.
    void SetResolutionText(const QString &text);
    void SetWavelengthText(const QString &text);
    void SetOperators(int current, const QStringList &names);
    /// The fixed choice texts of a trace from a file.
    void SetChoiceTexts(const QString &wavelength, const QString &range, const QString &pulse,
                        const QString &resolution, const QString &averaging);
    void SetMeasurementTexts(const ParametersFields::MeasurementTexts &texts);
    void SetTemplateSettings(ProgramSettings *settings, bool isMeasurement);

    // --- reading back ----------------------------------------------------------------------
    QString GetCable() const;
    QString GetFiber() const;
    QString GetOriginatingLocation() const;
    QString GetTerminatingLocation() const;
    QString GetOperator() const;
    QString GetComment() const;
    /// Current entries; -1 when none is chosen.
    int GetFiberTypeIndex() const;
    int GetConditionIndex() const;
    int GetTraceTypeIndex() const;
    /// Whether the user chose another condition or trace type than the one shown at filling.
    bool IsConditionChanged() const;
    bool IsTraceTypeChanged() const;

    QString GetGroupIndex() const;
    QString GetSecondGroupIndex() const;
    QString GetLossThreshold() const;
    QString GetReflectanceThreshold() const;
    QString GetEndOfFiberThreshold() const;
    QString GetBackscatterCoefficient() const;
    /// Whether the field's text differs from the one it showed after filling. A value that did
    /// not fit the field's mask (a group index of 2.0, a backscatter of 100.0 dB) is shown cut;
    /// the trace takes the field back only when the user changed it.
    bool IsNumberEdited(NumberField field) const;

    /// Choice indices of the full lists; -1 when the box has no current entry.
    int GetWavelengthIndex() const;
    int GetRangeIndex() const;
    int GetPulseIndex() const;
    int GetResolutionIndex() const;
    int GetAveragingIndex() const;
    bool GetHighResolution() const;

    bool IsAccepted() const { return m_accepted; }

    QString GetTemplateTitle() const;
    QString GetAutosaveFolder() const;
    bool IsAutosaveOn() const;
    bool IsTemplateWavelengthOn() const;
    bool IsTemplateRangeOn() const;
    bool IsTemplatePulseOn() const;
    bool IsTemplateResolutionOn() const;
    bool IsTemplateAveragingOn() const;
    int GetOperatorIndex() const;
    QStringList GetOperators() const;

    /// The template title as a folder and file-name part: sanitised, and empty when it cannot
    /// be used (nothing left, "." or "..").
    static QString usableTemplateTitle(const QString &text);

signals:
    void Closing(Parameters *window);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_bOk_clicked();
    void on_bCancel_clicked();
    void on_tbRange_activated(int index);
    void on_tbPulse_activated(int index);
    void on_tbLT_editingFinished();
    void on_tbRT_editingFinished();
    void on_tbET_editingFinished();
    void on_tbBC_editingFinished();
    void on_tbGI_editingFinished();
    void on_tbGI2_editingFinished();
    void on_bTmplFolder_clicked();
    void on_tbTmplTitle_editingFinished();
    void on_bEditOperators_clicked();
    void on_rbTmplWaveOn_clicked();
    void on_rbTmplWaveOff_clicked();
    void on_rbTmplRangeOn_clicked();
    void on_rbTmplRangeOff_clicked();
    void on_rbTmplPulseOn_clicked();
    void on_rbTmplPulseOff_clicked();
    void on_rbTmplResolutionOn_clicked();
    void on_rbTmplResolutionOff_clicked();
    void on_rbTmplAverageOn_clicked();
    void on_rbTmplAverageOff_clicked();
    void OnOperatorsWidgetClose(OperatorsWidget *editor);

private:
    QLineEdit *numberEdit(NumberField field) const;
    /// Puts the field back to its last good text unless it holds a number within its bounds.
    void checkNumberField(NumberField field);
    void checkAllFields();
    void checkTemplateTitle();
    void updateFullNamePreview();
    void updateHighResolution(int pulseIndex);
    /// An instrument that samples by the range: the resolution box shows the range's resolution.
    void showRangeResolution(int rangeIndex);
    int firstPulseAtRange() const;

    std::unique_ptr<Ui::Parameters> ui;
    qint32 m_deviceType = 0;
    quint8 m_extendedRange = 0;
    quint8 m_samplingVariant = 0;
    quint8 m_highResSupported = 0;
    std::array<QString, NumberFieldCount> m_lastGood;    ///< last accepted text of each number field
    std::array<QString, NumberFieldCount> m_filledTexts; ///< each field's text right after filling
    int m_filledCondition = -1;
    int m_filledTraceType = -1;
    bool m_accepted = false;
    bool m_isMeasurement = false;
    bool m_closingSent = false;
    bool m_sizedToContents = false;
    QString m_titleText; ///< the template title as last accepted
    QPointer<OperatorsWidget> m_operatorsEditor;
};
