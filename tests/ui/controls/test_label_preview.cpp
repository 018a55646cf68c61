#include "support/PictureChecks.h"
#include "ui/controls/LabelPreview.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using TarelBarcode::UI::Controls::LabelPreview;
using TarelBarcode::UI::ViewModels::LabelPreviewModel;

namespace {

QImage Drawn(const LabelPreviewModel& model, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LabelPreview::Draw(painter, model, w, h);
    return image;
}

LabelPreviewModel Portrait50x100()
{
    LabelPreviewModel m;
    m.LabelWidth = 50000;
    m.LabelHeight = 100000;
    m.Background = QStringLiteral("#FFF8E7");
    return m;
}

// 216 × 300 with one 50 × 100 mm label: page 130 × 260 at x 43, arrow at x 183.
TEST(LabelPreviewTest, OneLabelIsCentredWithTheFeedArrowBesideIt)
{
    const QImage image = Drawn(Portrait50x100(), 216, 300);
    EXPECT_EQ(image.pixelColor(108, 8 + 130).name(), QStringLiteral("#fff8e7")) << "label fill in the middle";
    EXPECT_EQ(image.pixelColor(30, 150).alpha(), 0) << "left of the page";
    EXPECT_GT(image.pixelColor(183, 150).alpha(), 0) << "the arrow";
    EXPECT_EQ(image.pixelColor(200, 150).alpha(), 0);
    TarelBarcode::Testing::SaveChecked(image, QStringLiteral("artefacts/label-preview-one.png"));
}

TEST(LabelPreviewTest, ABadColourDrawsWhiteAndTinyControlsDrawNothing)
{
    LabelPreviewModel m = Portrait50x100();
    m.Background.clear();
    EXPECT_EQ(Drawn(m, 216, 300).pixelColor(108, 138).name(), QStringLiteral("#ffffff"));
    const QImage tiny = Drawn(m, 19, 300);
    for (int y = 0; y < tiny.height(); y += 10)
        for (int x = 0; x < tiny.width(); ++x) ASSERT_EQ(tiny.pixelColor(x, y).alpha(), 0);
}

// The caption names the arrow: a page as wide as the control moves left so that it shows.
TEST(LabelPreviewTest, AWidePageLeavesRoomForTheFeedArrow)
{
    LabelPreviewModel m;
    m.LabelWidth = 100000;
    m.LabelHeight = 10000;
    m.Columns = 2;
    m.HorizontalGap = 3000;
    m.Margins = TarelBarcode::Core::Margins(2000, 2000, 2000, 2000);
    m.Background = QStringLiteral("#FFFFFF");
    const QImage image = Drawn(m, 216, 300);
    int arrow = 0;
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.pixelColor(214, y).alpha(), 0) << y;
        if (image.pixelColor(198, y).alpha() > 0) ++arrow;
    }
    EXPECT_GE(arrow, 20) << "no feed arrow beside the page";
    EXPECT_EQ(image.pixelColor(192, 20).alpha(), 0) << "the page runs into the arrow";
    TarelBarcode::Testing::SaveChecked(image, QStringLiteral("artefacts/label-preview-wide.png"));
}

}  // namespace
