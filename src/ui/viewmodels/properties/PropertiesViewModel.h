#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/Units.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/properties/BarcodePropertiesViewModel.h"
#include "ui/viewmodels/properties/DataPropertiesViewModel.h"
#include "ui/viewmodels/properties/FontProperties.h"
#include "ui/viewmodels/properties/ImagePropertiesViewModel.h"
#include "ui/viewmodels/properties/LinePropertiesViewModel.h"
#include "ui/viewmodels/properties/PropertiesTables.h"
#include "ui/viewmodels/properties/ShapePropertiesViewModel.h"
#include "ui/viewmodels/properties/TextPropertiesViewModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The object properties panel: the fields of the one selected object. The panel keeps the fields
// every kind shares; each kind's group is a view model of its own (Text(), Barcode(), ...) that
// the panel loads and whose edits go through the panel's Apply. Every accepted edit is written
// into the object at once and reported as "<Id>:<property>", so the owner records it as an undo
// step and refreshes the panel, which reloads every field under its loading flag. Edits while
// loading, with none or several objects selected, or on a locked object (but for Locked itself)
// are dropped. User-interface thread only.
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

    Core::LabelObject* SelectedObject() const { return shown_; }
    Core::LabelDocument* Document() const { return document_; }
    int32_t SelectionCount() const { return selectionCount_; }
    int32_t Dpi() const;
    const PropertiesPanelHandlers& Handlers() const { return handlers_; }
    // The source's value as printing would resolve it now.
    QString ResolvedNow(const Core::ValueSource& source) const;

    // The group of each kind of object.
    ImagePropertiesViewModel& Image() { return image_; }
    ShapePropertiesViewModel& Shape() { return shape_; }
    LinePropertiesViewModel& Line() { return line_; }
    DataPropertiesViewModel& Data() { return data_; }
    BarcodePropertiesViewModel& Barcode() { return barcode_; }
    TextPropertiesViewModel& Text() { return text_; }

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

    // ---- General, position, size, rotation, anchor, source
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
    // The fields of a text's other tabs; the shared ones for any object.
    void LoadTextTabs(Core::LabelObject& object);

    // ---- IFontProperties: the text group's font members, for the ribbon
    bool IsSystemFontText() const override { return text_.IsSystemFontText(); }
    const QStringList& FontChoices() const override { return text_.FontChoices(); }
    const std::optional<QString>& FontChoice() const override { return text_.FontChoice(); }
    void SetFontChoice(const std::optional<QString>& value) override { text_.SetFontChoice(value); }
    const OptionalDecimal& FontSize() const override { return text_.FontSize(); }
    void SetFontSize(const OptionalDecimal& value) override { text_.SetFontSize(value); }
    bool Bold() const override { return text_.Bold(); }
    void SetBold(bool value) override { text_.SetBold(value); }
    bool Italic() const override { return text_.Italic(); }
    void SetItalic(bool value) override { text_.SetItalic(value); }
    bool Underline() const override { return text_.Underline(); }
    void SetUnderline(bool value) override { text_.SetUnderline(value); }
    bool PrinterFontsOnly() const override { return text_.PrinterFontsOnly(); }
    void SetPrinterFontsOnly(bool value) override { text_.SetPrinterFontsOnly(value); }
    void OnFontChanged(const QObject* context, std::function<void()> observer) override;

    // ---- Control characters
    // Stored text to display text (control characters as "<GS>" tokens) and back.
    static QString ToDisplay(const QString& text);
    static QString FromDisplay(const QString& text);
    static const std::vector<SpecialCharacter>& SpecialCharacters() { return PropertiesTables::SpecialCharacters(); }

signals:
    void AngleIncrementChanged();
    void CanRotateChanged();
    void DescriptionChanged();
    void HasHeightChanged();
    void HasSizeChanged();
    void HeightChanged();
    void IsAnchor0Changed();
    void IsAnchor1Changed();
    void IsAnchor2Changed();
    void IsAnchor3Changed();
    void IsAnchor4Changed();
    void IsAnchor5Changed();
    void IsAnchor6Changed();
    void IsAnchor7Changed();
    void IsAnchor8Changed();
    void IsBarcodeChanged();
    void IsEditableChanged();
    void IsEmptyChanged();
    void IsFixedSourceChanged();
    void IsImageChanged();
    void IsLineChanged();
    void IsManyChanged();
    void IsNotTextChanged();
    void IsRectangleChanged();
    void IsShapeChanged();
    void IsTextChanged();
    void IsVariableSourceChanged();
    void IsVisibleChanged();
    void LabelBarHeightChanged();
    void LabelCornerRadiusChanged();
    void LabelHeightChanged();
    void LabelThicknessChanged();
    void LabelWidthChanged();
    void LabelXChanged();
    void LabelYChanged();
    void LineAngleChanged();
    void LockedChanged();
    void ManyTextChanged();
    void NameChanged();
    void NotPrintableChanged();
    void RotationSliderChanged();
    void SourceIndexChanged();
    void SourceOptionsChanged();
    void TypeNameChanged();
    void UnitChanged();
    void UnitFormatChanged();
    void UnitStepChanged();
    void UnitSuffixChanged();
    void VariableSampleChanged();
    void WidthChanged();
    void XChanged();
    void YChanged();

private:
    void NotifyKindFlags();
    void NotifyUnitTexts();
    void NotifyAnchors();
    void LoadCommon(Core::LabelObject& object);
    void LoadSource(Core::LabelObject& object);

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

    ImagePropertiesViewModel image_{*this};
    ShapePropertiesViewModel shape_{*this};
    LinePropertiesViewModel line_{*this};
    DataPropertiesViewModel data_{*this};
    BarcodePropertiesViewModel barcode_{*this};
    TextPropertiesViewModel text_{*this};
};

}  // namespace TarelBarcode::UI::ViewModels
