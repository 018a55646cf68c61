#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "core/editing/ObjectSizes.h"
#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LabelObject;
using Core::ObjectKind;
using Localization::Texts;

PropertiesViewModel::PropertiesViewModel(std::function<void(const QString&)> changed, QObject* parent)
    : ObservableObject(parent)
{
    handlers_.Changed = std::move(changed);
    RefreshTexts();
}

PropertiesViewModel::~PropertiesViewModel() = default;

void PropertiesViewModel::SetHandlers(PropertiesPanelHandlers handlers)
{
    handlers_ = std::move(handlers);
}

int32_t PropertiesViewModel::Dpi() const
{
    return document_ ? document_->Printer.Dpi : 203;
}

// ---- Showing and loading

void PropertiesViewModel::Show(Core::LabelDocument& document, const std::vector<LabelObject*>& selection)
{
    document_ = &document;
    if (document.Setup.DisplayUnit != unit_) SetUnit(document.Setup.DisplayUnit);
    shown_ = selection.size() == 1 ? selection.front() : nullptr;
    selectionCount_ = static_cast<int32_t>(selection.size());
    Refresh();
}

void PropertiesViewModel::NotifyKindFlags()
{
    for (auto changed : {&PropertiesViewModel::IsEmptyChanged, &PropertiesViewModel::IsManyChanged,
                         &PropertiesViewModel::ManyTextChanged, &PropertiesViewModel::IsTextChanged,
                         &PropertiesViewModel::IsBarcodeChanged, &PropertiesViewModel::IsImageChanged,
                         &PropertiesViewModel::IsNotTextChanged, &PropertiesViewModel::IsShapeChanged,
                         &PropertiesViewModel::IsRectangleChanged, &PropertiesViewModel::IsLineChanged,
                         &PropertiesViewModel::HasSizeChanged, &PropertiesViewModel::HasHeightChanged,
                         &PropertiesViewModel::CanRotateChanged, &PropertiesViewModel::AngleIncrementChanged,
                         &PropertiesViewModel::IsEditableChanged, &PropertiesViewModel::TypeNameChanged})
        Notify(changed);
    text_.NotifyFontKind();
}

void PropertiesViewModel::Refresh()
{
    LoadingScope loading(*this);
    NotifyKindFlags();

    QStringList options{Texts::Current()[QStringLiteral("PropFixedValue")]};
    if (document_)
        for (const auto& variable : document_->Variables) options.push_back(variable->Name);
    sourceOptions_ = std::move(options);
    Notify(&PropertiesViewModel::SourceOptionsChanged);

    if (!shown_) return;
    LabelObject& object = *shown_;
    LoadSource(object);
    LoadCommon(object);
    LoadTextTabs(object);

    switch (object.Kind()) {
    case ObjectKind::Text:
        text_.Load(static_cast<Core::TextObject&>(object));
        break;
    case ObjectKind::Image:
        image_.Load(static_cast<Core::ImageObject&>(object));
        break;
    case ObjectKind::Barcode:
        barcode_.Load(static_cast<Core::BarcodeObject&>(object));
        break;
    case ObjectKind::Rectangle:
    case ObjectKind::Ellipse:
        shape_.Load(static_cast<const Core::ShapeObject&>(object));
        break;
    case ObjectKind::Line:
        line_.Load(static_cast<const Core::LineObject&>(object));
        break;
    case ObjectKind::Inverse:
    case ObjectKind::Group:
        break;
    }
}

void PropertiesViewModel::NotifyUnitTexts()
{
    for (auto changed : {&PropertiesViewModel::UnitChanged, &PropertiesViewModel::UnitSuffixChanged,
                         &PropertiesViewModel::UnitStepChanged, &PropertiesViewModel::UnitFormatChanged,
                         &PropertiesViewModel::LabelXChanged, &PropertiesViewModel::LabelYChanged,
                         &PropertiesViewModel::LabelWidthChanged, &PropertiesViewModel::LabelHeightChanged,
                         &PropertiesViewModel::LabelBarHeightChanged, &PropertiesViewModel::LabelThicknessChanged,
                         &PropertiesViewModel::LabelCornerRadiusChanged})
        Notify(changed);
}

void PropertiesViewModel::RefreshTexts()
{
    {
        LoadingScope loading(*this);
        text_.RefreshTexts();
        barcode_.RefreshTexts();
        image_.RefreshTexts();
    }
    // The captions with units are words too: a view that shows them follows the switch.
    NotifyUnitTexts();
    Refresh();
}

void PropertiesViewModel::LoadTextTabs(LabelObject& object)
{
    SetDescription(object.Description.value_or(QString()));
    SetIsVisible(object.Visible);
    SetAnchorIndex(static_cast<int>(object.Anchor));
    NotifyAnchors();
    Notify(&PropertiesViewModel::RotationSliderChanged);
    if (auto* text = Core::ObjectAs<Core::TextObject>(&object)) text_.LoadTabs(*text);
}

void PropertiesViewModel::OnFontChanged(const QObject* context, std::function<void()> observer)
{
    connect(this, &PropertiesViewModel::IsTextChanged, context, observer);
    using Text = TextPropertiesViewModel;
    for (auto changed :
         {&Text::IsSystemFontTextChanged, &Text::FontChoicesChanged, &Text::FontChoiceChanged, &Text::FontSizeChanged,
          &Text::BoldChanged, &Text::ItalicChanged, &Text::UnderlineChanged, &Text::PrinterFontsOnlyChanged})
        connect(&text_, changed, context, observer);
}

// ---- Applying edits

void PropertiesViewModel::Apply(const char* property, const std::function<bool(LabelObject&)>& change,
                                bool evenWhenLocked)
{
    if (loading_ || !shown_) return;
    if (shown_->Locked && !evenWhenLocked) return;
    LabelObject& object = *shown_;
    const QString key = object.Id + QLatin1Char(':') + QLatin1String(property);
    if (!change(object)) return;
    if (handlers_.Changed) handlers_.Changed(key);
}

bool PropertiesViewModel::SetSize(const OptionalDecimal& value, const std::function<void(int32_t)>& store)
{
    if (!HasSize() || !value || *value <= Decimal(0)) return false;
    store(std::max(Um(value), 250));
    return true;
}

// ---- Kind flags

QString PropertiesViewModel::ManyText() const
{
    return Texts::Current().Format(QStringLiteral("PropManyObjects"), static_cast<qlonglong>(selectionCount_));
}

bool PropertiesViewModel::IsText() const
{
    return shown_ && shown_->Kind() == ObjectKind::Text;
}

bool PropertiesViewModel::IsBarcode() const
{
    return shown_ && shown_->Kind() == ObjectKind::Barcode;
}

bool PropertiesViewModel::IsImage() const
{
    return shown_ && shown_->Kind() == ObjectKind::Image;
}

bool PropertiesViewModel::IsShape() const
{
    return Core::AsShape(shown_) != nullptr;
}

bool PropertiesViewModel::IsRectangle() const
{
    return shown_ && shown_->Kind() == ObjectKind::Rectangle;
}

bool PropertiesViewModel::IsLine() const
{
    return shown_ && shown_->Kind() == ObjectKind::Line;
}

bool PropertiesViewModel::HasSize() const
{
    return shown_ && Core::SizeOf(shown_->Kind()).Fields;
}

bool PropertiesViewModel::CanRotate() const
{
    return !shown_ || shown_->Kind() != ObjectKind::Group;
}

QString PropertiesViewModel::TypeName() const
{
    if (!shown_) return QString();
    const char* key = "TypeText";
    switch (shown_->Kind()) {
    case ObjectKind::Text:
        key = "TypeText";
        break;
    case ObjectKind::Barcode:
        key = "TypeBarcode";
        break;
    case ObjectKind::Image:
        key = "TypeImage";
        break;
    case ObjectKind::Rectangle:
        key = "TypeRectangle";
        break;
    case ObjectKind::Line:
        key = "TypeLine";
        break;
    case ObjectKind::Ellipse:
        key = "TypeEllipse";
        break;
    case ObjectKind::Inverse:
        key = "TypeInverse";
        break;
    case ObjectKind::Group:
        key = "TypeGroup";
        break;
    }
    return Texts::Current()[QLatin1String(key)];
}

// ---- Display unit

void PropertiesViewModel::SetUnit(Core::LengthUnit unit)
{
    unit_ =
        unit == Core::LengthUnit::Centimeter || unit == Core::LengthUnit::Inch ? unit : Core::LengthUnit::Millimeter;
    NotifyUnitTexts();
}

QString PropertiesViewModel::UnitSuffix() const
{
    switch (unit_) {
    case Core::LengthUnit::Centimeter:
        return QStringLiteral("cm");
    case Core::LengthUnit::Inch:
        return QStringLiteral("in");
    default:
        return QStringLiteral("mm");
    }
}

Decimal PropertiesViewModel::UnitStep() const
{
    switch (unit_) {
    case Core::LengthUnit::Centimeter:
        return *Decimal::FromParts(false, 5, 2);
    case Core::LengthUnit::Inch:
        return *Decimal::FromParts(false, 2, 2);
    default:
        return *Decimal::FromParts(false, 5, 1);
    }
}

QString PropertiesViewModel::UnitFormat() const
{
    return unit_ == Core::LengthUnit::Inch ? QStringLiteral("0.###") : QStringLiteral("0.##");
}

QString PropertiesViewModel::Measure(const QString& key) const
{
    return Texts::Current()[key] + QStringLiteral(" (") + UnitSuffix() + QLatin1Char(')');
}

Decimal PropertiesViewModel::Mm(int32_t micrometres) const
{
    // Exact: micrometres over 1000, 10000 or 25400, then rounded once.
    const int64_t per = unit_ == Core::LengthUnit::Centimeter ? 10000 : unit_ == Core::LengthUnit::Inch ? 25400 : 1000;
    return PropertiesNumbers::RoundHalfEven(Decimal(micrometres) / Decimal(per), UnitDecimals());
}

int32_t PropertiesViewModel::Um(const OptionalDecimal& value) const
{
    if (!value) return 0;
    try {
        return Core::UnitConverter::FromUnit(PropertiesNumbers::ToDouble(*value), unit_, 203);
    } catch (const std::exception&) {
        return value->IsNegative() ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
}

// ---- Control characters

QString PropertiesViewModel::ToDisplay(const QString& text)
{
    const auto& names = PropertiesTables::ControlCharacterNames();
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 32 || code == 10 || code == 13)
            shown.push_back(c);
        else
            shown += QLatin1Char('<') + names[code] + QLatin1Char('>');
    }
    return shown;
}

QString PropertiesViewModel::FromDisplay(const QString& text)
{
    if (!text.contains(QLatin1Char('<'))) return text;
    const auto& names = PropertiesTables::ControlCharacterNames();
    QString stored = text;
    // A replacement never makes "<" or ">", so no pass can create a token for a later one.
    for (int code = 1; code < 32; ++code)
        stored.replace(QLatin1Char('<') + names[static_cast<size_t>(code)] + QLatin1Char('>'), QChar(code),
                       Qt::CaseSensitive);
    return stored;
}

}  // namespace TarelBarcode::UI::ViewModels
