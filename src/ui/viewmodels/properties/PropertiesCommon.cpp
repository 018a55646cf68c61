// The fields every kind shares: general, position, size, rotation, anchor point, source.
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "core/editing/LabelEditing.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"
#include "ui/viewmodels/common/Rounding.h"
#include "ui/viewmodels/editors/VariableEditorViewModel.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LabelObject;
using Core::ObjectKind;

namespace {

int32_t FoldAngle(int64_t degrees)
{
    return static_cast<int32_t>(((degrees % 360) + 360) % 360);
}

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Moving keeps a group's children with it.
void MoveObject(LabelObject& object, int32_t dx, int32_t dy)
{
    Core::LabelLayout::MoveBy(object, dx, dy);
}

}  // namespace

QString PropertiesViewModel::ResolvedNow(const Core::ValueSource& source) const
{
    if (!document_) return QString();
    return Core::ValueResolver::Resolve(source, *document_, Core::PrintJob{}, 0).Text;
}

void PropertiesViewModel::LoadSource(LabelObject& object)
{
    const Core::ValueSource* source = VariableEditorViewModel::SourceOf(&object);
    if (!source || !document_) return;
    int index = 0;
    QString sample;
    if (source->Kind == Core::ValueSourceKind::Variable) {
        const auto& variables = document_->Variables;
        for (size_t i = 0; i < variables.size(); ++i)
            if (source->VariableName && variables[i]->Name.compare(*source->VariableName, Qt::CaseInsensitive) == 0) {
                index = static_cast<int>(i) + 1;
                break;
            }
        sample = ResolvedNow(*source);
    }
    SetSourceIndex(index);
    if (SetProperty(variableSample_, sample)) Notify(&PropertiesViewModel::VariableSampleChanged);
}

void PropertiesViewModel::LoadCommon(LabelObject& object)
{
    SetName(object.Name);
    SetX(Mm(object.X));
    SetY(Mm(object.Y));
    SetWidth(Mm(object.Width));
    SetHeight(Mm(object.Height));
    SetLineAngle(Decimal(FoldAngle(object.Rotation)));
    SetLocked(object.Locked);
    SetNotPrintable(object.NotPrintable);
}

void (PropertiesViewModel::*PropertiesViewModel::AnchorSignal(int index))()
{
    static constexpr std::array<void (PropertiesViewModel::*)(), 9> table = {
        &PropertiesViewModel::IsAnchor0Changed, &PropertiesViewModel::IsAnchor1Changed,
        &PropertiesViewModel::IsAnchor2Changed, &PropertiesViewModel::IsAnchor3Changed,
        &PropertiesViewModel::IsAnchor4Changed, &PropertiesViewModel::IsAnchor5Changed,
        &PropertiesViewModel::IsAnchor6Changed, &PropertiesViewModel::IsAnchor7Changed,
        &PropertiesViewModel::IsAnchor8Changed};
    return table.at(static_cast<size_t>(index));
}

void PropertiesViewModel::NotifyAnchors()
{
    for (int index = 0; index < 9; ++index) Notify(AnchorSignal(index));
}

// ---- General

void PropertiesViewModel::SetName(const QString& value)
{
    if (!SetProperty(name_, value)) return;
    Apply("Name", [this, value](LabelObject& object) {
        QString cleaned = value;
        cleaned.remove(QLatin1Char(' '));
        if (cleaned.isEmpty() || !document_) return false;
        for (const LabelObject* other : Core::LabelEditing::Flatten(document_->Objects))
            if (other != &object && other->Name.compare(cleaned, Qt::CaseInsensitive) == 0) return false;
        object.Name = cleaned;
        return true;
    });
    Notify(&PropertiesViewModel::NameChanged);
}

void PropertiesViewModel::SetDescription(const QString& value)
{
    if (!SetProperty(description_, value)) return;
    Apply("Description", [value](LabelObject& object) {
        std::optional<QString> stored;
        if (!value.trimmed().isEmpty()) stored = value;
        if (object.Description == stored) return false;
        object.Description = stored;
        return true;
    });
    Notify(&PropertiesViewModel::DescriptionChanged);
}

void PropertiesViewModel::SetIsVisible(bool value)
{
    if (!SetProperty(isVisible_, value)) return;
    Apply("IsVisible", [value](LabelObject& object) {
        object.Visible = value;
        return true;
    });
    Notify(&PropertiesViewModel::IsVisibleChanged);
}

void PropertiesViewModel::SetLocked(bool value)
{
    if (!SetProperty(locked_, value)) return;
    Apply(
        "Locked",
        [value](LabelObject& object) {
            object.Locked = value;
            return true;
        },
        true);
    // The applied lock changes what may be edited.
    if (!loading_ && shown_) Notify(&PropertiesViewModel::IsEditableChanged);
    Notify(&PropertiesViewModel::LockedChanged);
}

void PropertiesViewModel::SetNotPrintable(bool value)
{
    if (!SetProperty(notPrintable_, value)) return;
    Apply("NotPrintable", [value](LabelObject& object) {
        object.NotPrintable = value;
        return true;
    });
    Notify(&PropertiesViewModel::NotPrintableChanged);
}

// ---- Position and size

void PropertiesViewModel::SetX(const OptionalDecimal& value)
{
    if (!SetProperty(x_, value)) return;
    Apply("X", [this, value](LabelObject& object) {
        if (!value) return false;
        const int32_t dx = Saturated(int64_t{Um(value)} - object.X);
        if (dx == 0) return false;
        MoveObject(object, dx, 0);
        return true;
    });
    Notify(&PropertiesViewModel::XChanged);
}

void PropertiesViewModel::SetY(const OptionalDecimal& value)
{
    if (!SetProperty(y_, value)) return;
    Apply("Y", [this, value](LabelObject& object) {
        if (!value) return false;
        const int32_t dy = Saturated(int64_t{Um(value)} - object.Y);
        if (dy == 0) return false;
        MoveObject(object, 0, dy);
        return true;
    });
    Notify(&PropertiesViewModel::YChanged);
}

void PropertiesViewModel::SetWidth(const OptionalDecimal& value)
{
    if (!SetProperty(width_, value)) return;
    Apply("Width",
          [this, value](LabelObject& object) { return SetSize(value, [&object](int32_t um) { object.Width = um; }); });
    Notify(&PropertiesViewModel::WidthChanged);
}

void PropertiesViewModel::SetHeight(const OptionalDecimal& value)
{
    if (!SetProperty(height_, value)) return;
    Apply("Height",
          [this, value](LabelObject& object) { return SetSize(value, [&object](int32_t um) { object.Height = um; }); });
    Notify(&PropertiesViewModel::HeightChanged);
}

// ---- Rotation

void PropertiesViewModel::SetLineAngle(const OptionalDecimal& value)
{
    if (!SetProperty(lineAngle_, value)) return;
    Apply("LineAngle", [value](LabelObject& object) {
        if (object.Kind() == ObjectKind::Group || !value) return false;
        object.Rotation = FoldAngle(NearestInt32(*value));
        return true;
    });
    Notify(&PropertiesViewModel::LineAngleChanged);
    Notify(&PropertiesViewModel::RotationSliderChanged);
}

double PropertiesViewModel::RotationSlider() const
{
    return lineAngle_ ? PropertiesNumbers::ToDouble(*lineAngle_) : 0.0;
}

void PropertiesViewModel::SetRotationSlider(double value)
{
    const Decimal snapped(int64_t{NearestInt32(value / 90.0)} * 90);
    if (lineAngle_ && *lineAngle_ == snapped) return;
    SetLineAngle(snapped);
}

// ---- Anchor point

void PropertiesViewModel::SetAnchorIndex(int value)
{
    if (!SetProperty(anchorIndex_, value)) return;
    NotifyAnchors();
    Apply("AnchorIndex", [value](LabelObject& object) {
        if (value < 0 || value > 8 || value == static_cast<int>(object.Anchor)) return false;
        const auto from = Core::LabelLayout::AnchorFactors(object.Anchor);
        const auto to = Core::LabelLayout::AnchorFactors(static_cast<Core::AnchorPoint>(value));
        const double dx = (to.Horizontal - from.Horizontal) * object.Width;
        const double dy = (to.Vertical - from.Vertical) * object.Height;
        const double theta = object.Rotation * std::numbers::pi / 180.0;
        const int32_t mx = NearestInt32(std::cos(theta) * dx - std::sin(theta) * dy);
        const int32_t my = NearestInt32(std::sin(theta) * dx + std::cos(theta) * dy);
        object.X = Saturated(int64_t{object.X} + mx);
        object.Y = Saturated(int64_t{object.Y} + my);
        object.Anchor = static_cast<Core::AnchorPoint>(value);
        return true;
    });
}

void PropertiesViewModel::SetIsAnchor(int index, bool value)
{
    if (value) SetAnchorIndex(index);
}

// ---- Source

void PropertiesViewModel::SetSourceIndex(int value)
{
    if (!SetProperty(sourceIndex_, value)) return;
    Apply("SourceIndex", [this, value](LabelObject& object) {
        Core::ValueSource* source = VariableEditorViewModel::SourceOf(&object);
        if (!source || !document_ || value < 0 || value > static_cast<int>(document_->Variables.size())) return false;
        if (value > 0) {
            const QString& name = document_->Variables[static_cast<size_t>(value - 1)]->Name;
            if (source->Kind == Core::ValueSourceKind::Variable && source->VariableName == name) return false;
            source->Kind = Core::ValueSourceKind::Variable;
            source->VariableName = name;
            return true;
        }
        if (source->Kind == Core::ValueSourceKind::Fixed) return false;
        source->FixedValue = ResolvedNow(*source);
        source->Kind = Core::ValueSourceKind::Fixed;
        source->VariableName.reset();
        return true;
    });
    Notify(&PropertiesViewModel::SourceIndexChanged);
    Notify(&PropertiesViewModel::IsFixedSourceChanged);
    Notify(&PropertiesViewModel::IsVariableSourceChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
