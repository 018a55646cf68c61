/*
 * Drives a preview view model through single zoom steps, checking the stored factor against its
 * text, then the two limits and the tab that hides zooming.
 */
#include "PreviewPartFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;

namespace {

TEST_F(PreviewPartTest, ZoomStepsAndTheirText)
{
    struct Case {
        const char* name;
        double from;
        bool in;
        double to;
        const char* text;
    };
    // A step multiplies or divides by 1.25, then rounds and limits the result: 5.96 in gives 7.45,
    // held at 6, and 0.512 out gives 0.4096, held at 0.5. 0.781 in gives about 0.976, which snaps
    // to 1.
    const Case cases[] = {
        {"in from fit", 1, true, 1.25, "125%"},
        {"rounded to three decimals", 1.25, true, 1.562, "156%"},
        {"the Ctrl+wheel steps", 1.562, true, 1.953, "195%"},
        {"and the next", 2.441, true, 3.051, "305%"},
        {"in near the top", 4.768, true, 5.96, "596%"},
        {"never above six", 5.96, true, 6, "600%"},
        {"out from fit", 1, false, 0.8, "80%"},
        {"out again", 0.64, false, 0.512, "51%"},
        {"never below a half", 0.512, false, 0.5, "50%"},
        {"back near one becomes fit", 0.781, true, 1, nullptr},
    };
    auto preview = MakePreview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview->SetPreviewZoom(c.from);
        if (c.in)
            preview->ZoomIn();
        else
            preview->ZoomOut();
        EXPECT_DOUBLE_EQ(preview->PreviewZoom(), c.to);
        // A null text stands for the fit caption, shown at exactly 1 in place of "100%".
        EXPECT_EQ(preview->ZoomText(), c.text ? QString::fromLatin1(c.text) : T("PreviewZoomFit"));
    }
    preview->SetPreviewZoom(0.5);
    EXPECT_FALSE(preview->ZoomOutCommand()->CanExecute());
    preview->SetPreviewZoom(6);
    EXPECT_FALSE(preview->ZoomInCommand()->CanExecute());
    preview->SetPreviewTab(2);
    EXPECT_FALSE(preview->ShowsZoom());
}

}  // namespace
