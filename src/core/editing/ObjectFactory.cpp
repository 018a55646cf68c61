#include "core/editing/ObjectFactory.h"

namespace TarelBarcode::Core {

namespace {

std::unique_ptr<LabelObject> Make(NewObjectKind kind, const QString& text)
{
    switch (kind) {
    case NewObjectKind::Text: {
        auto object = std::make_unique<TextObject>();
        object->Font = FontRef{};
        object->Font.IsPrinterFont = true;
        object->Font.PrinterFontId = QStringLiteral("0");
        object->Font.SizePoints = 12.0;
        object->Source = ValueSource::Fixed(text);
        return object;
    }
    case NewObjectKind::Barcode: {
        auto object = std::make_unique<BarcodeObject>();
        object->Source = ValueSource::Fixed(QStringLiteral("123456789012"));
        object->XDimension = 250;
        object->BarHeight = 10000;
        return object;
    }
    case NewObjectKind::Image: {
        auto object = std::make_unique<ImageObject>();
        object->Width = 20000;
        object->Height = 20000;
        object->Dithering = DitheringMode::AutoThreshold;
        object->Threshold = 128;
        object->ResizeMode = ImageResizeMode::Proportional;
        return object;
    }
    case NewObjectKind::Rectangle: {
        auto object = std::make_unique<RectangleObject>();
        object->Width = 25000;
        object->Height = 12000;
        return object;
    }
    case NewObjectKind::Line: {
        auto object = std::make_unique<LineObject>();
        object->Width = 25000;
        object->Thickness = 500;
        object->Style = StrokeStyle::Solid;
        object->Color = QStringLiteral("#000000");
        return object;
    }
    case NewObjectKind::Ellipse: {
        auto object = std::make_unique<EllipseObject>();
        object->Width = 20000;
        object->Height = 12000;
        return object;
    }
    case NewObjectKind::Inverse:
        break;
    }
    auto object = std::make_unique<InverseObject>();
    object->Width = 20000;
    object->Height = 500;
    return object;
}

}  // namespace

std::unique_ptr<LabelObject> ObjectFactory::Create(NewObjectKind kind, int32_t x, int32_t y, const QString& name,
                                                   const QString& text)
{
    auto object = Make(kind, text);
    object->Name = name;
    object->X = x;
    object->Y = y;
    return object;
}

}  // namespace TarelBarcode::Core
