#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/model/LabelDocument.h"
#include "core/model/Units.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/properties/FontProperties.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

#include <QString>
#include <QStringList>

#include <functional>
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

enum class DataChoiceKind { Header = 0, Fixed = 1, Variable = 2, New = 3 };

// One row of the data-source picker of a text.
struct DataChoice {
    DataChoiceKind Kind = DataChoiceKind::Header;
    QString Text;
    QString IconKey;  // empty for headers
    std::optional<QString> Key;  // the variable's name, or the kind of a new variable
    bool IsHeader() const { return Kind == DataChoiceKind::Header; }
    bool operator==(const DataChoice&) const = default;
};

// The object properties panel: the fields of the one selected object, grouped by kind. Every
// accepted edit is written into the object at once and reported as "<Id>:<property>", so the
// owner records it as an undo step and refreshes the panel, which reloads every field under its
// loading flag. Edits while loading, with none or several objects selected, or on a locked object
// (but for Locked itself) are dropped. User-interface thread only.
class PropertiesViewModel : public ObservableObject, public IPropertiesPanel, public IFontProperties {
    Q_OBJECT
public:
    explicit PropertiesViewModel(std::function<void(const QString&)> changed = {}, QObject* parent = nullptr);
    ~PropertiesViewModel() override;

    // IPropertiesPanel
    void SetHandlers(PropertiesPanelHandlers handlers) override;
    void Show(Core::LabelDocument& document, const std::vector<Core::LabelObject*>& selection) override;
    void Refresh() override;
    void RefreshTexts() override;

    // ---- Mechanism
    // Applies one edit to the shown object; the closure returns whether it wrote anything.
    void Apply(const char* property, const std::function<bool(Core::LabelObject&)>& change,
               bool evenWhenLocked = false);
    bool IsLoading() const { return loading_; }
    Core::LabelObject* SelectedObject() const { return shown_; }
    Core::LabelDocument* Document() const { return document_; }
    int32_t SelectionCount() const { return selectionCount_; }
    int32_t Dpi() const;

    bool IsEmpty() const { return !shown_ && selectionCount_ == 0; }
    bool IsMany() const { return selectionCount_ > 1; }
    QString ManyText() const;
    bool IsText() const override;
    bool IsBarcode() const;
    bool IsImage() const;
    bool IsNotText() const { return shown_ && !IsText(); }
    bool IsShape() const;
    bool IsRectangle() const;
    bool IsLine() const;
    bool HasSize() const;
    bool HasHeight() const { return HasSize() && !IsLine(); }
    bool CanRotate() const;
    Core::Decimal AngleIncrement() const { return IsLine() ? Core::Decimal(15) : Core::Decimal(90); }
    bool IsEditable() const { return shown_ && !shown_->Locked; }
    QString TypeName() const;

    Core::LengthUnit Unit() const { return unit_; }
    void SetUnit(Core::LengthUnit unit);
    QString UnitSuffix() const;
    Core::Decimal UnitStep() const;
    QString UnitFormat() const;
    int UnitDecimals() const { return unit_ == Core::LengthUnit::Inch ? 3 : 2; }
    QString Measure(const QString& key) const;
    QString LabelX() const { return Measure(QStringLiteral("PropX")); }
    QString LabelY() const { return Measure(QStringLiteral("PropY")); }
    QString LabelWidth() const { return Measure(QStringLiteral("PropWidth")); }
    QString LabelLength() const { return Measure(QStringLiteral("PropLength")); }
    QString LabelHeight() const { return Measure(QStringLiteral("PropHeight")); }
    QString LabelBarHeight() const { return Measure(QStringLiteral("PropBarHeight")); }
    QString LabelThickness() const { return Measure(QStringLiteral("PropThickness")); }
    QString LabelCornerRadius() const { return Measure(QStringLiteral("PropCornerRadius")); }

    // A model length as a field shows it, and a field's value as micrometres (present values only).
    Core::Decimal Mm(int32_t micrometres) const;
    int32_t Um(const OptionalDecimal& value) const;
    bool SetSize(const OptionalDecimal& value, const std::function<void(int32_t)>& store);

    // The barcode's details of kind T, made with defaults (replacing another kind) when missing.
    template <class T>
    static T& Details(Core::BarcodeObject& barcode)
    {
        if (!barcode.Details || barcode.Details->Kind() != T::StaticKind)
            barcode.Details = Core::ClonePtr<Core::BarcodeDetails>(std::make_unique<T>());
        return static_cast<T&>(*barcode.Details);
    }

    // ---- General, position, size, rotation, anchor, source, outline
    const QString& Name() const { return name_; }
    void SetName(const QString& value);
    const QString& Description() const { return description_; }
    void SetDescription(const QString& value);
    bool IsVisible() const { return isVisible_; }
    void SetIsVisible(bool value);
    bool Locked() const { return locked_; }
    void SetLocked(bool value);
    bool NotPrintable() const { return notPrintable_; }
    void SetNotPrintable(bool value);
    const OptionalDecimal& X() const { return x_; }
    void SetX(const OptionalDecimal& value);
    const OptionalDecimal& Y() const { return y_; }
    void SetY(const OptionalDecimal& value);
    const OptionalDecimal& Width() const { return width_; }
    void SetWidth(const OptionalDecimal& value);
    const OptionalDecimal& Height() const { return height_; }
    void SetHeight(const OptionalDecimal& value);
    const OptionalDecimal& LineAngle() const { return lineAngle_; }
    void SetLineAngle(const OptionalDecimal& value);
    double RotationSlider() const;
    void SetRotationSlider(double value);
    int AnchorIndex() const { return anchorIndex_; }
    void SetAnchorIndex(int value);
    bool IsAnchor(int index) const { return anchorIndex_ == index; }
    void SetIsAnchor(int index, bool value);
    // The change signal of IsAnchor(index), for index 0 to 8.
    static void (PropertiesViewModel::*AnchorSignal(int index))();
    const QStringList& SourceOptions() const { return sourceOptions_; }
    int SourceIndex() const { return sourceIndex_; }
    void SetSourceIndex(int value);
    bool IsFixedSource() const { return sourceIndex_ <= 0; }
    bool IsVariableSource() const { return sourceIndex_ > 0; }
    const QString& VariableSample() const { return variableSample_; }
    const OptionalDecimal& Thickness() const { return thickness_; }
    void SetThickness(const OptionalDecimal& value);
    bool Filled() const { return filled_; }
    void SetFilled(bool value);
    const OptionalDecimal& CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(const OptionalDecimal& value);

    // ---- Option lists
    const QStringList& AlignmentOptions() const { return alignmentOptions_; }
    const QStringList& HumanReadableOptions() const { return humanReadableOptions_; }
    const QStringList& CheckModeOptions() const { return checkModeOptions_; }
    const QStringList& Code128SubsetOptions() const { return code128SubsetOptions_; }
    const QStringList& QrCorrectionOptions() const { return qrCorrectionOptions_; }
    const QStringList& QrModelOptions() const { return qrModelOptions_; }
    const QStringList& DataMatrixShapeOptions() const { return dataMatrixShapeOptions_; }
    const QStringList& Pdf417SecurityOptions() const { return pdf417SecurityOptions_; }
    const QStringList& MaxiCodeModeOptions() const { return maxiCodeModeOptions_; }
    const QStringList& DitheringOptions() const { return ditheringOptions_; }
    const QStringList& ImageResizeOptions() const { return imageResizeOptions_; }
    const std::vector<int32_t>& FontSizes() const { return PropertiesTables::FontSizes(); }

    // ---- Barcode group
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

    void RefreshBarcodeTexts();
    void LoadBarcode(Core::BarcodeObject& barcode);
    void UpdateBarcodeProblem(const Core::BarcodeObject& barcode);

    // ---- Symbology picker
    const QString& SymbologySearch() const { return symbologySearch_; }
    void SetSymbologySearch(const QString& value);
    const std::vector<SymbologyChoice>& SymbologyChoices() const { return symbologyChoices_; }
    void FilterSymbologies();
    void PickSymbology(const std::optional<SymbologyChoice>& choice);

    // ---- Text and font group
    const QString& TextValue() const { return textValue_; }
    void SetTextValue(const QString& value);
    const OptionalDecimal& FontSize() const override { return fontSize_; }
    void SetFontSize(const OptionalDecimal& value) override;
    int AlignmentIndex() const { return alignmentIndex_; }
    void SetAlignmentIndex(int value);
    bool AlignLeft() const { return alignmentIndex_ == 0; }
    bool AlignCenter() const { return alignmentIndex_ == 1; }
    bool AlignRight() const { return alignmentIndex_ == 2; }
    void SetAlignLeft(bool value);
    void SetAlignCenter(bool value);
    void SetAlignRight(bool value);
    bool Inverse() const { return inverse_; }
    void SetInverse(bool value);
    const QStringList& FontChoices() const override { return fontChoices_; }
    const std::optional<QString>& FontChoice() const override { return fontChoice_; }
    void SetFontChoice(const std::optional<QString>& value) override;
    bool PrinterFontsOnly() const override { return printerFontsOnly_; }
    void SetPrinterFontsOnly(bool value) override;
    const QString& FontSearch() const { return fontSearch_; }
    void SetFontSearch(const QString& value);
    const QStringList& FilteredFonts() const { return filteredFonts_; }
    const std::optional<QString>& SelectedFont() const { return selectedFont_; }
    void SetSelectedFont(const std::optional<QString>& value);
    const std::optional<int32_t>& SelectedFontSize() const { return selectedFontSize_; }
    void SetSelectedFontSize(const std::optional<int32_t>& value);
    bool Bold() const override { return bold_; }
    void SetBold(bool value) override;
    bool Italic() const override { return italic_; }
    void SetItalic(bool value) override;
    bool Underline() const override { return underline_; }
    void SetUnderline(bool value) override;
    bool Strikeout() const { return strikeout_; }
    void SetStrikeout(bool value);
    const OptionalDecimal& WidthScale() const { return widthScale_; }
    void SetWidthScale(const OptionalDecimal& value);
    const OptionalDecimal& LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(const OptionalDecimal& value);
    const OptionalDecimal& CharacterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(const OptionalDecimal& value);
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool value);
    bool IsSystemFontText() const override;
    bool IsPrinterFontText() const;
    void OnFontChanged(const QObject* context, std::function<void()> observer) override;
    // The printer's own font as the font list names it in the current language.
    static QString PrinterEntry();

    void LoadTextTabs(Core::LabelObject& object);
    void LoadFont(Core::TextObject& text);
    void RebuildFontChoices(const std::optional<QString>& keep);
    void FilterFonts();
    void SyncSelectedFont();
    // Runs the action on a text with a PC font; false, changing nothing, for anything else.
    static bool SetStyle(Core::LabelObject& object, const std::function<void(Core::TextObject&)>& action);

    // ---- Image group
    const QString& ImageFileName() const { return imageFileName_; }
    int DitheringIndex() const { return ditheringIndex_; }
    void SetDitheringIndex(int value);
    bool IsThresholdDithering() const { return ditheringIndex_ == 4; }
    const OptionalDecimal& ImageThreshold() const { return imageThreshold_; }
    void SetImageThreshold(const OptionalDecimal& value);
    int ImageResizeIndex() const { return imageResizeIndex_; }
    void SetImageResizeIndex(int value);
    const OptionalDecimal& ImageBrightness() const { return imageBrightness_; }
    void SetImageBrightness(const OptionalDecimal& value);
    const OptionalDecimal& ImageContrast() const { return imageContrast_; }
    void SetImageContrast(const OptionalDecimal& value);
    bool ImageInvert() const { return imageInvert_; }
    void SetImageInvert(bool value);
    // The image as the printer gets it, one dot a pixel; the view draws it black on white.
    const std::optional<Core::MonoBitmap>& ImagePreview() const { return imagePreview_; }

    void LoadImage(Core::ImageObject& image);
    void ChangeImage();
    void RefreshMediaTexts();

    // ---- Data picker and control characters
    const QString& DataSearch() const { return dataSearch_; }
    void SetDataSearch(const QString& value);
    const std::vector<DataChoice>& DataChoices() const { return dataChoices_; }
    const std::optional<DataChoice>& CurrentData() const { return currentData_; }
    void BuildDataChoices();
    void PickData(const DataChoice& choice);
    static QString VariableIcon(const Core::Variable* variable);

    // Stored text to display text (control characters as "<GS>" tokens) and back.
    static QString ToDisplay(const QString& text);
    static QString FromDisplay(const QString& text);
    static const std::vector<SpecialCharacter>& SpecialCharacters() { return PropertiesTables::SpecialCharacters(); }

signals:
    void AlignCenterChanged();
    void AlignLeftChanged();
    void AlignRightChanged();
    void AlignmentIndexChanged();
    void AlignmentOptionsChanged();
    void AnchorIndexChanged();
    void AngleIncrementChanged();
    void AztecCorrectionChanged();
    void BarHeightChanged();
    void BarcodeProblemChanged();
    void BarcodeValueChanged();
    void BearerBarsChanged();
    void BearerFrameChanged();
    void BearerMultiplierChanged();
    void BoldChanged();
    void CanRotateChanged();
    void CharacterSpacingChanged();
    void CheckModeIndexChanged();
    void CheckModeOptionsChanged();
    void Code128SubsetIndexChanged();
    void Code128SubsetOptionsChanged();
    void CornerRadiusChanged();
    void CurrentDataChanged();
    void DataBarSegmentsChanged();
    void DataChoicesChanged();
    void DataMatrixShapeIndexChanged();
    void DataMatrixShapeOptionsChanged();
    void DataSearchChanged();
    void DescriptionChanged();
    void DitheringIndexChanged();
    void DitheringOptionsChanged();
    void FilledChanged();
    void FilteredFontsChanged();
    void FontChoiceChanged();
    void FontChoicesChanged();
    void FontSearchChanged();
    void FontSizeChanged();
    void HasBarHeightChanged();
    void HasBarcodeProblemChanged();
    void HasBearerChanged();
    void HasCheckDigitOptionChanged();
    void HasCheckModeChanged();
    void HasHeightChanged();
    void HasHumanReadableChanged();
    void HasModuleChanged();
    void HasRatioChanged();
    void HasRowHeightChanged();
    void HasSizeChanged();
    void HeightChanged();
    void HumanReadableIndexChanged();
    void HumanReadableOptionsChanged();
    void ImageBrightnessChanged();
    void ImageContrastChanged();
    void ImageFileNameChanged();
    void ImageInvertChanged();
    void ImagePreviewChanged();
    void ImageResizeIndexChanged();
    void ImageResizeOptionsChanged();
    void ImageThresholdChanged();
    void IncludeCheckDigitChanged();
    void InverseChanged();
    void IsAnchor0Changed();
    void IsAnchor1Changed();
    void IsAnchor2Changed();
    void IsAnchor3Changed();
    void IsAnchor4Changed();
    void IsAnchor5Changed();
    void IsAnchor6Changed();
    void IsAnchor7Changed();
    void IsAnchor8Changed();
    void IsApproximatePreviewChanged();
    void IsAztecChanged();
    void IsBarcodeChanged();
    void IsCode128Changed();
    void IsDataBarStackedChanged();
    void IsDataMatrixChanged();
    void IsEditableChanged();
    void IsEmptyChanged();
    void IsFixedSourceChanged();
    void IsGs1DataChanged();
    void IsImageChanged();
    void IsLineChanged();
    void IsManyChanged();
    void IsMaxiCodeChanged();
    void IsMicroPdf417Changed();
    void IsNotTextChanged();
    void IsPdf417Changed();
    void IsPrinterFontTextChanged();
    void IsQrChanged();
    void IsRectangleChanged();
    void IsShapeChanged();
    void IsSystemFontTextChanged();
    void IsTextChanged();
    void IsThresholdDitheringChanged();
    void IsVariableSourceChanged();
    void IsVisibleChanged();
    void ItalicChanged();
    void LabelBarHeightChanged();
    void LabelCornerRadiusChanged();
    void LabelHeightChanged();
    void LabelLengthChanged();
    void LabelThicknessChanged();
    void LabelWidthChanged();
    void LabelXChanged();
    void LabelYChanged();
    void LineAngleChanged();
    void LineSpacingChanged();
    void LockedChanged();
    void ManyTextChanged();
    void MaxiCodeModeIndexChanged();
    void MicroPdf417ModeChanged();
    void ModuleDotsChanged();
    void NameChanged();
    void NotPrintableChanged();
    void Pdf417ColumnsChanged();
    void Pdf417SecurityIndexChanged();
    void Pdf417SecurityOptionsChanged();
    void Pdf417TruncatedChanged();
    void PrinterFontsOnlyChanged();
    void QrCorrectionIndexChanged();
    void QrCorrectionOptionsChanged();
    void QrModelIndexChanged();
    void RatioChanged();
    void RightToLeftChanged();
    void RotationSliderChanged();
    void RowHeightModulesChanged();
    void SelectedFontChanged();
    void SelectedFontSizeChanged();
    void SelectionCountChanged();
    void SourceIndexChanged();
    void SourceOptionsChanged();
    void StrikeoutChanged();
    void SymbologyChoicesChanged();
    void SymbologyNameChanged();
    void SymbologySearchChanged();
    void TextValueChanged();
    void ThicknessChanged();
    void TypeNameChanged();
    void UnderlineChanged();
    void UnitChanged();
    void UnitFormatChanged();
    void UnitStepChanged();
    void UnitSuffixChanged();
    void VariableSampleChanged();
    void WidthChanged();
    void WidthScaleChanged();
    void XChanged();
    void YChanged();

private:
    // Sets the loading flag and puts back what it was, also when a step throws.
    class LoadingScope {
    public:
        explicit LoadingScope(PropertiesViewModel& vm) : vm_(vm), saved_(vm.loading_) { vm.loading_ = true; }
        ~LoadingScope() { vm_.loading_ = saved_; }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        PropertiesViewModel& vm_;
        bool saved_;
    };

    // Stores a changed value; false for an equal one.
    template <class T, class U>
    static bool Store(T& field, const U& value)
    {
        if (field == value) return false;
        field = value;
        return true;
    }
    void NotifyKindFlags();
    void NotifyUnitTexts();
    void NotifyAnchors();
    void ApplyBarcode(const char* property, const std::function<bool(Core::BarcodeObject&)>& rule);
    void ApplyText(const char* property, const std::function<bool(Core::TextObject&)>& rule);
    void ApplyImage(const char* property, const std::function<bool(Core::ImageObject&)>& rule);
    void LoadCommon(Core::LabelObject& object);
    void LoadSource(Core::LabelObject& object);
    QString ResolvedNow(const Core::ValueSource& source) const;
    void OnFontChoiceChanged();
    void SetBarcodeProblem(const QString& value);

    PropertiesPanelHandlers handlers_;
    Core::LabelDocument* document_ = nullptr;
    Core::LabelObject* shown_ = nullptr;
    int32_t selectionCount_ = 0;
    bool loading_ = false;
    Core::LengthUnit unit_ = Core::LengthUnit::Millimeter;

    QString name_, description_;
    bool isVisible_ = true, locked_ = false, notPrintable_ = false;
    OptionalDecimal x_, y_, width_, height_, lineAngle_;
    int anchorIndex_ = 0;
    QStringList sourceOptions_;
    int sourceIndex_ = 0;
    QString variableSample_;
    OptionalDecimal thickness_, cornerRadius_;
    bool filled_ = false;

    QStringList alignmentOptions_, humanReadableOptions_, checkModeOptions_, code128SubsetOptions_,
        qrCorrectionOptions_, qrModelOptions_, dataMatrixShapeOptions_, pdf417SecurityOptions_, maxiCodeModeOptions_,
        ditheringOptions_, imageResizeOptions_;

    QString barcodeValue_, barcodeProblem_;
    OptionalDecimal moduleDots_, barHeight_, ratio_, bearerMultiplier_, pdf417Columns_, rowHeightModules_,
        microPdf417Mode_, aztecCorrection_, dataBarSegments_;
    int humanReadableIndex_ = 0, checkModeIndex_ = 0, code128SubsetIndex_ = 0, qrCorrectionIndex_ = 0,
        qrModelIndex_ = 0, dataMatrixShapeIndex_ = 0, pdf417SecurityIndex_ = 0, maxiCodeModeIndex_ = 0;
    bool includeCheckDigit_ = false, bearerBars_ = false, bearerFrame_ = false, pdf417Truncated_ = false;

    QString symbologySearch_;
    std::vector<SymbologyChoice> symbologyChoices_;

    QString textValue_;
    OptionalDecimal fontSize_, widthScale_, lineSpacing_, characterSpacing_;
    int alignmentIndex_ = 0;
    bool inverse_ = false, printerFontsOnly_ = true, bold_ = false, italic_ = false, underline_ = false,
         strikeout_ = false, rightToLeft_ = false;
    QStringList fontChoices_, filteredFonts_;
    std::optional<QString> fontChoice_, selectedFont_;
    QString fontSearch_;
    std::optional<int32_t> selectedFontSize_;

    QString imageFileName_;
    int ditheringIndex_ = 0, imageResizeIndex_ = 0;
    OptionalDecimal imageThreshold_, imageBrightness_, imageContrast_;
    bool imageInvert_ = false;
    std::optional<Core::MonoBitmap> imagePreview_;

    QString dataSearch_;
    std::vector<DataChoice> dataChoices_;
    std::optional<DataChoice> currentData_;
};

}  // namespace TarelBarcode::UI::ViewModels
