#pragma once

#include "core/model/BarcodeOptions.h"
#include "core/model/ClonePtr.h"
#include "core/model/EnumNames.h"
#include "core/model/ValueSource.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(AnchorPoint, TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight, BottomLeft, BottomCenter,
           BottomRight)
TAREL_ENUM(TextAlignment, Left, Center, Right, Justify)
TAREL_ENUM(PrintOptimization, PreferPrinterElement, AlwaysPrinterElement, AlwaysGraphic)
TAREL_ENUM(DitheringMode, DriverDefault, Ordered, Threshold, FloydSteinberg, AutoThreshold, Atkinson)
TAREL_ENUM(ImageResizeMode, KeepOriginal, Proportional, FitDesignedSize)
TAREL_ENUM(StrokeStyle, None, Solid, Dot, Dash, Clear)
TAREL_ENUM(FillStyle, None, Clear, Solid, DiagonalRight, DiagonalLeft, Vertical, Horizontal, Cross, DiagonalCross,
           Percent25, Percent50, Percent75)

// The closed set of object kinds; consumers switch on it.
TAREL_ENUM(ObjectKind, Text, Barcode, Image, Rectangle, Ellipse, Line, Inverse, Group)

class LabelObject {
public:
    virtual ~LabelObject() = default;
    ObjectKind Kind() const { return kind_; }

    QString Id = NewId();
    QString Name;
    std::optional<QString> Description;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Rotation = 0;
    AnchorPoint Anchor = AnchorPoint::TopLeft;
    bool Locked = false;
    bool NotPrintable = false;
    bool Visible = true;

protected:
    explicit LabelObject(ObjectKind kind) : kind_(kind) {}
    LabelObject(const LabelObject&) = default;
    LabelObject& operator=(const LabelObject&) = default;

private:
    ObjectKind kind_;
};

using ObjectList = std::vector<ClonePtr<LabelObject>>;

std::unique_ptr<LabelObject> CloneOf(const LabelObject& object);

class TextObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Text;
    TextObject() : LabelObject(StaticKind) {}

    ValueSource Source;
    FontRef Font;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    std::optional<QString> Color = QStringLiteral("#000000");
    // The printed width of the characters in per cent of the font's own at this height, independent
    // of the height as the printers' fonts are: 1 to 1,000, fractions kept so the dots come back.
    double WidthScale = 100;
    static constexpr double MinWidthScale = 1, MaxWidthScale = 1000;
    // The scale the text prints at, held within what the model takes.
    double PrintedWidthScale() const
    {
        return WidthScale >= MinWidthScale ? std::min(WidthScale, MaxWidthScale) : MinWidthScale;
    }
    TextAlignment Alignment = TextAlignment::Left;
    int32_t LineSpacing = 0;
    // Above 0 the words wrap within Width into at most this many lines, as a printer's text block
    // does; 0 breaks lines only where the text does.
    int32_t WrapLines = 0;
    // A block that wraps leaves out the lines past its last one, as a printer's text box does,
    // instead of printing them over it.
    bool CutsOverflow = false;
    int32_t CharacterSpacing = 0;
    bool Inverse = false;
    bool RightToLeft = false;
    Core::PrintOptimization PrintOptimization = Core::PrintOptimization::PreferPrinterElement;
};

class BarcodeObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Barcode;
    BarcodeObject() : LabelObject(StaticKind) {}

    ValueSource Source;
    Core::Symbology Symbology = Core::Symbology::Code128;
    int32_t XDimension = 250;
    int32_t BarHeight = 10000;
    double WideToNarrowRatio = 3.0;
    int32_t RowHeight = 0;
    std::optional<QString> Color = QStringLiteral("#000000");
    std::optional<CheckDigitOptions> CheckDigit = CheckDigitOptions{};
    std::optional<HumanReadableOptions> HumanReadable = HumanReadableOptions{};
    std::optional<BearerBarOptions> BearerBar = BearerBarOptions{};
    bool QuietZone = true;
    ClonePtr<BarcodeDetails> Details;
    Core::PrintOptimization PrintOptimization = Core::PrintOptimization::PreferPrinterElement;
};

class ImageObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Image;
    ImageObject() : LabelObject(StaticKind) {}

    ValueSource Source;
    std::optional<QString> ResourceId;
    std::optional<QString> FilePath;
    DitheringMode Dithering = DitheringMode::DriverDefault;
    int32_t Threshold = 128;
    ImageResizeMode ResizeMode = ImageResizeMode::Proportional;
    int32_t Brightness = 0;
    int32_t Contrast = 0;
    bool Invert = false;
};

// Base of rectangles and ellipses.
class ShapeObject : public LabelObject {
public:
    StrokeStyle OutlineStyle = StrokeStyle::Solid;
    int32_t OutlineThickness = 500;
    std::optional<QString> OutlineColor = QStringLiteral("#000000");
    FillStyle Fill = FillStyle::None;
    std::optional<QString> FillColor = QStringLiteral("#000000");
    Core::PrintOptimization PrintOptimization = Core::PrintOptimization::PreferPrinterElement;

protected:
    using LabelObject::LabelObject;
};

class RectangleObject : public ShapeObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Rectangle;
    RectangleObject() : ShapeObject(StaticKind) {}
    int32_t CornerRadius = 0;
};

class EllipseObject : public ShapeObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Ellipse;
    EllipseObject() : ShapeObject(StaticKind) {}
};

// (X, Y) is the start, Width the length, Rotation any angle; Height is unused.
class LineObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Line;
    LineObject() : LabelObject(StaticKind) {}

    int32_t Thickness = 500;
    StrokeStyle Style = StrokeStyle::Solid;
    std::optional<QString> Color = QStringLiteral("#000000");
    Core::PrintOptimization PrintOptimization = Core::PrintOptimization::PreferPrinterElement;
};

// Everything under its box prints reversed.
class InverseObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Inverse;
    InverseObject() : LabelObject(StaticKind) {}
};

// Children keep absolute label coordinates; the group's box is their union.
class GroupObject : public LabelObject {
public:
    static constexpr ObjectKind StaticKind = ObjectKind::Group;
    GroupObject() : LabelObject(StaticKind) {}
    ObjectList Children;
};

// The object as T when it is of that kind, else null.
template <class T>
T* ObjectAs(LabelObject* object)
{
    return object && object->Kind() == T::StaticKind ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* ObjectAs(const LabelObject* object)
{
    return object && object->Kind() == T::StaticKind ? static_cast<const T*>(object) : nullptr;
}
inline ShapeObject* AsShape(LabelObject* object)
{
    return object && (object->Kind() == ObjectKind::Rectangle || object->Kind() == ObjectKind::Ellipse)
        ? static_cast<ShapeObject*>(object)
        : nullptr;
}
inline const ShapeObject* AsShape(const LabelObject* object)
{
    return AsShape(const_cast<LabelObject*>(object));
}

// The value the object prints: a text's or barcode's source, an image's when it names a
// variable (a fixed image source is its file path); null for every other kind.
const ValueSource* PrintedSource(const LabelObject& object);
ValueSource* PrintedSource(LabelObject& object);

// A hatched or shaded fill: no printer's box command draws it, so it prints as a graphic.
bool IsPatterned(FillStyle fill);

}  // namespace TarelBarcode::Core
