#include "ZplTestSupport.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

class TurnedLines : public ::testing::Test {
protected:
    // A 25 mm line, 1.5 mm thick, starting at (x, 30 mm) in the direction given.
    static LabelDocument Line(int32_t x, int32_t rotation)
    {
        LabelDocument d;
        d.Setup.Width = 100000;
        d.Setup.Height = 50000;
        auto& l = Add<LineObject>(d, x, 30000, 25000, 0);
        l.Thickness = 1500;
        l.Rotation = rotation;
        return d;
    }

    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
};

}  // namespace

// Turned half round, a line from 35 mm runs back to 10 mm: it covers what the level line from
// 10 mm covers, so every language prints the two alike.
TEST_F(TurnedLines, ALineAt180DegreesPrintsAsTheLevelLineFromItsOtherEnd)
{
    const LabelDocument back = Line(35000, 180);
    const LabelDocument level = Line(10000, 0);
    for (const auto* language : PrinterLanguages::All()) {
        SCOPED_TRACE(language->Id().toStdString());
        const CompileResult turned = JobCompiler::Compile(*language, back, Job(), options);
        const CompileResult plain = JobCompiler::Compile(*language, level, Job(), options);
        EXPECT_FALSE(plain.Data.isEmpty());
        EXPECT_TRUE(turned.Data == plain.Data) << turned.Text.toStdString() << "\n---\n" << plain.Text.toStdString();
        EXPECT_EQ(turned.Warnings, plain.Warnings);
    }

    GraphicProblem problem = GraphicProblem::None;
    const auto turned = options.Renderer->Render(*back.Objects.front(), back, std::nullopt, 203, problem);
    const auto plain = options.Renderer->Render(*level.Objects.front(), level, std::nullopt, 203, problem);
    ASSERT_TRUE(turned && plain);
    EXPECT_EQ(turned->OffsetX + 280, plain->OffsetX + 80) << "the drawing starts 25 mm before the line";
    EXPECT_EQ(turned->OffsetY, plain->OffsetY);
    EXPECT_EQ(*turned->Bitmap, *plain->Bitmap);
}
