#include "core/editing/LabelEditing.h"
#include "core/editing/LabelValidator.h"
#include "core/model/Units.h"
#include "rendering/PrintedMeasure.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

// Font 0 at 80 dots, its em and width at 203 dpi.
std::unique_ptr<TextObject> PrinterText(const QString& value, int32_t x)
{
    auto text = std::make_unique<TextObject>();
    text->Name = QStringLiteral("Pieza");
    text->Source = ValueSource::Fixed(value);
    text->Font.SizePoints = 80 * 72.0 / 203.0;
    text->X = UnitConverter::FromDots(x, 203);
    text->Y = UnitConverter::FromDots(20, 203);
    return text;
}

}  // namespace

// The design surface lays a printer font's glyphs at the printer's advances: the ink of the last
// glyph starts the advances of all before it after the first one's.
TEST(PrinterFontSurface, GlyphsStandWhereThePrinterPutsTheCharacters)
{
    LabelDocument document;
    const auto text = PrinterText(QStringLiteral("ISE-PNO-0302 I"), 10);
    QImage image(800, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(203.0 / 25400.0, 203.0 / 25400.0);  // one pixel a dot
    SurfaceDrawing::DrawText(painter, document, *text, QRectF(text->X, text->Y, 60000, 10000), DrawContext());
    painter.end();
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    int first = 0;
    while (first < image.width() && !inked(first)) ++first;
    int last = image.width() - 1;
    while (last >= 0 && !inked(last)) --last;
    while (last >= 0 && inked(last)) --last;
    // I, SE-PNO-0302 and a space: 278 + 6434 + 250 thousandths of 80 dots.
    EXPECT_NEAR(last + 1 - first, (278 + 6434 + 250) * 0.08, 1.5);
}

// The label check knows a printer-font line by its printed length: 515 dots from 305 run 20 past
// a label of 800.
TEST(PrinterFontSurface, TheLabelCheckSeesALineRunPastTheLabel)
{
    LabelDocument document;
    document.Objects.emplace_back(PrinterText(QStringLiteral("SE-PNO-0302"), 305));
    LabelEditing::SyncStoredSizes(document, Rendering::PrintedMeasure());
    const auto findings = LabelValidator::Validate(document, 203);
    const auto outside = std::find_if(findings.begin(), findings.end(),
                                      [](const PrintWarning& w) { return w.Code == WarningCode::ObjectPartlyOutside; });
    ASSERT_NE(outside, findings.end());
    EXPECT_EQ(outside->Argument, QStringLiteral("2.5"));  // mm past the edge
}
