#pragma once

#include "core/barcodes/SymbologyInfo.h"
#include "core/model/LabelObjects.h"
#include "ui/viewmodels/properties/PropertiesPart.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// One row of the symbology picker: a family caption (no value) or a symbology.
struct SymbologyChoice {
    QString Text;
    std::optional<Core::Symbology> Value;
    bool IsHeader() const { return !Value.has_value(); }
    bool operator==(const SymbologyChoice&) const = default;
};

// The barcode group of the properties panel: common barcode fields, per-symbology details, the
// live check of the data and the symbology picker.
class BarcodePropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    explicit BarcodePropertiesViewModel(PropertiesViewModel& panel);

    // The barcode's details of kind T, made with defaults (replacing another kind) when missing.
    template <class T>
    static T& Details(Core::BarcodeObject& barcode)
    {
        if (!barcode.Details || barcode.Details->Kind() != T::StaticKind)
            barcode.Details = Core::ClonePtr<Core::BarcodeDetails>(std::make_unique<T>());
        return static_cast<T&>(*barcode.Details);
    }

    // ---- Option lists
    const QStringList& HumanReadableOptions() const { return humanReadableOptions_; }
    const QStringList& CheckModeOptions() const { return checkModeOptions_; }
    const QStringList& Code128SubsetOptions() const { return code128SubsetOptions_; }
    const QStringList& QrCorrectionOptions() const { return qrCorrectionOptions_; }
    const QStringList& QrModelOptions() const { return qrModelOptions_; }
    const QStringList& DataMatrixShapeOptions() const { return dataMatrixShapeOptions_; }
    const QStringList& Pdf417SecurityOptions() const { return pdf417SecurityOptions_; }
    const QStringList& MaxiCodeModeOptions() const { return maxiCodeModeOptions_; }

    // ---- Fields
    const Core::SymbologyInfo* Info() const;
    const QString& BarcodeValue() const { return barcodeValue_; }
    void SetBarcodeValue(const QString& value);
    const QString& BarcodeProblem() const { return barcodeProblem_; }
    bool HasBarcodeProblem() const { return !barcodeProblem_.isEmpty(); }
    const OptionalDecimal& ModuleDots() const { return moduleDots_; }
    void SetModuleDots(const OptionalDecimal& value);
    const OptionalDecimal& BarHeight() const { return barHeight_; }
    void SetBarHeight(const OptionalDecimal& value);
    const OptionalDecimal& Ratio() const { return ratio_; }
    void SetRatio(const OptionalDecimal& value);
    int HumanReadableIndex() const { return humanReadableIndex_; }
    void SetHumanReadableIndex(int value);
    bool IncludeCheckDigit() const { return includeCheckDigit_; }
    void SetIncludeCheckDigit(bool value);
    int CheckModeIndex() const { return checkModeIndex_; }
    void SetCheckModeIndex(int value);
    bool BearerBars() const { return bearerBars_; }
    void SetBearerBars(bool value);
    const OptionalDecimal& BearerMultiplier() const { return bearerMultiplier_; }
    void SetBearerMultiplier(const OptionalDecimal& value);
    bool BearerFrame() const { return bearerFrame_; }
    void SetBearerFrame(bool value);
    int Code128SubsetIndex() const { return code128SubsetIndex_; }
    void SetCode128SubsetIndex(int value);
    int QrCorrectionIndex() const { return qrCorrectionIndex_; }
    void SetQrCorrectionIndex(int value);
    int QrModelIndex() const { return qrModelIndex_; }
    void SetQrModelIndex(int value);
    int DataMatrixShapeIndex() const { return dataMatrixShapeIndex_; }
    void SetDataMatrixShapeIndex(int value);
    int Pdf417SecurityIndex() const { return pdf417SecurityIndex_; }
    void SetPdf417SecurityIndex(int value);
    const OptionalDecimal& Pdf417Columns() const { return pdf417Columns_; }
    void SetPdf417Columns(const OptionalDecimal& value);
    bool Pdf417Truncated() const { return pdf417Truncated_; }
    void SetPdf417Truncated(bool value);
    const OptionalDecimal& RowHeightModules() const { return rowHeightModules_; }
    void SetRowHeightModules(const OptionalDecimal& value);
    const OptionalDecimal& MicroPdf417Mode() const { return microPdf417Mode_; }
    void SetMicroPdf417Mode(const OptionalDecimal& value);
    const OptionalDecimal& AztecCorrection() const { return aztecCorrection_; }
    void SetAztecCorrection(const OptionalDecimal& value);
    int MaxiCodeModeIndex() const { return maxiCodeModeIndex_; }
    void SetMaxiCodeModeIndex(int value);
    const OptionalDecimal& DataBarSegments() const { return dataBarSegments_; }
    void SetDataBarSegments(const OptionalDecimal& value);

    // ---- Capability flags
    QString SymbologyName() const;
    bool HasModule() const;
    bool HasBarHeight() const;
    bool HasRatio() const;
    bool HasHumanReadable() const;
    bool HasCheckDigitOption() const;
    bool HasCheckMode() const;
    bool HasBearer() const;
    bool IsCode128() const;
    bool IsQr() const;
    bool IsDataMatrix() const;
    bool IsPdf417() const;
    bool IsMicroPdf417() const;
    bool HasRowHeight() const;
    bool IsAztec() const;
    bool IsMaxiCode() const;
    bool IsDataBarStacked() const;
    bool IsGs1Data() const;
    bool IsApproximatePreview() const;

    void RefreshTexts();
    void Load(Core::BarcodeObject& barcode);
    void UpdateBarcodeProblem(const Core::BarcodeObject& barcode);

    // ---- Symbology picker
    const QString& SymbologySearch() const { return symbologySearch_; }
    void SetSymbologySearch(const QString& value);
    const std::vector<SymbologyChoice>& SymbologyChoices() const { return symbologyChoices_; }
    void FilterSymbologies();
    void PickSymbology(const std::optional<SymbologyChoice>& choice);

signals:
    void AztecCorrectionChanged();
    void BarHeightChanged();
    void BarcodeProblemChanged();
    void BarcodeValueChanged();
    void BearerBarsChanged();
    void BearerFrameChanged();
    void BearerMultiplierChanged();
    void CheckModeIndexChanged();
    void CheckModeOptionsChanged();
    void Code128SubsetIndexChanged();
    void Code128SubsetOptionsChanged();
    void DataBarSegmentsChanged();
    void DataMatrixShapeIndexChanged();
    void DataMatrixShapeOptionsChanged();
    void HasBarHeightChanged();
    void HasBarcodeProblemChanged();
    void HasBearerChanged();
    void HasCheckDigitOptionChanged();
    void HasCheckModeChanged();
    void HasHumanReadableChanged();
    void HasModuleChanged();
    void HasRatioChanged();
    void HasRowHeightChanged();
    void HumanReadableIndexChanged();
    void HumanReadableOptionsChanged();
    void IncludeCheckDigitChanged();
    void IsApproximatePreviewChanged();
    void IsAztecChanged();
    void IsCode128Changed();
    void IsDataBarStackedChanged();
    void IsDataMatrixChanged();
    void IsGs1DataChanged();
    void IsMaxiCodeChanged();
    void IsMicroPdf417Changed();
    void IsPdf417Changed();
    void IsQrChanged();
    void MaxiCodeModeIndexChanged();
    void MicroPdf417ModeChanged();
    void ModuleDotsChanged();
    void Pdf417ColumnsChanged();
    void Pdf417SecurityIndexChanged();
    void Pdf417SecurityOptionsChanged();
    void Pdf417TruncatedChanged();
    void QrCorrectionIndexChanged();
    void QrCorrectionOptionsChanged();
    void QrModelIndexChanged();
    void RatioChanged();
    void RowHeightModulesChanged();
    void SymbologyChoicesChanged();
    void SymbologyNameChanged();
    void SymbologySearchChanged();

private:
    void ApplyBarcode(const char* property, const std::function<bool(Core::BarcodeObject&)>& rule);
    void SetBarcodeProblem(const QString& value);

    QStringList humanReadableOptions_, checkModeOptions_, code128SubsetOptions_, qrCorrectionOptions_, qrModelOptions_,
        dataMatrixShapeOptions_, pdf417SecurityOptions_, maxiCodeModeOptions_;

    QString barcodeValue_, barcodeProblem_;
    OptionalDecimal moduleDots_, barHeight_, ratio_, bearerMultiplier_, pdf417Columns_, rowHeightModules_,
        microPdf417Mode_, aztecCorrection_, dataBarSegments_;
    int humanReadableIndex_ = 0, checkModeIndex_ = 0, code128SubsetIndex_ = 0, qrCorrectionIndex_ = 0,
        qrModelIndex_ = 0, dataMatrixShapeIndex_ = 0, pdf417SecurityIndex_ = 0, maxiCodeModeIndex_ = 0;
    bool includeCheckDigit_ = false, bearerBars_ = false, bearerFrame_ = false, pdf417Truncated_ = false;

    QString symbologySearch_;
    std::vector<SymbologyChoice> symbologyChoices_;
};

}  // namespace TarelBarcode::UI::ViewModels
