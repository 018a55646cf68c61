#include "core/languages/JobCompiler.h"
#include "core/model/Variables.h"
#include "support/PictureChecks.h"
#include "ui/controls/PrintPreview.h"
#include "ui/localization/Texts.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;
using TarelBarcode::UI::Localization::Texts;

namespace {

bool Near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A label with a solid black block in its design's top-left corner, 10 × 5 mm.
LabelDocument Label(int32_t width, int32_t height)
{
    LabelDocument d;
    d.Setup.Width = width;
    d.Setup.Height = height;
    auto block = std::make_unique<RectangleObject>();
    block->Name = QStringLiteral("Block");
    block->Width = 10000;
    block->Height = 5000;
    block->Fill = FillStyle::Solid;
    d.Objects.push_back(std::move(block));
    return d;
}

PrintJob Quantity(int32_t quantity)
{
    PrintJobSettings s;
    s.Quantity = quantity;
    return PrintJob(s);
}

// Counter text so that labels differ from cell to cell.
void AddCounter(LabelDocument& d)
{
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("N");
    d.Variables.push_back(std::move(counter));
    auto text = std::make_unique<TextObject>();
    text->X = 20000;
    text->Y = 20000;
    text->Source.Kind = ValueSourceKind::Variable;
    text->Source.VariableName = QStringLiteral("N");
    d.Objects.push_back(std::move(text));
}

struct Fixture : ::testing::Test {
    PrintPreview preview;
    void SetUp() override { Texts::Current().Use(UI::Localization::AppLanguage::Spanish); }
    QImage Shot(int w, int h)
    {
        preview.resize(w, h);
        return preview.grab().toImage();
    }
};

}  // namespace

TEST(PrintPreviewZoom, StepsInAndOutAreSnappedRoundedAndClamped)
{
    const double in[] = {1.25, 1.562, 1.953, 2.441, 3.051, 3.814, 4.768, 5.96, 6, 6};
    double zoom = 1;
    for (double expected : in) {
        zoom = PrintPreview::Step(zoom, true);
        EXPECT_DOUBLE_EQ(zoom, expected);
    }
    const double out[] = {0.8, 0.64, 0.512, 0.5, 0.5};
    zoom = 1;
    for (double expected : out) {
        zoom = PrintPreview::Step(zoom, false);
        EXPECT_DOUBLE_EQ(zoom, expected);
    }
    EXPECT_DOUBLE_EQ(PrintPreview::Step(0.8, true), 1.0);  // 1.0 after ×1.25
    EXPECT_DOUBLE_EQ(PrintPreview::Step(0.83, true), 1.0);  // 1.0375
    EXPECT_DOUBLE_EQ(PrintPreview::Step(1.3, false), 1.0);  // 1.04
    EXPECT_DOUBLE_EQ(PrintPreview::Step(0.85, true), 1.062);  // 1.0625 is past the snap, and ties go even
}

TEST(PrintPreviewGeometry, StripScaleFitsTheWidthWithinItsLimits)
{
    LabelDocument d = Label(100000, 50000);
    EXPECT_NEAR(PrintPreview::StripScale(d, 600), 510.0 / 105000, 1e-12);
    EXPECT_DOUBLE_EQ(PrintPreview::StripScale(d, 50), 0.0005);
    EXPECT_DOUBLE_EQ(PrintPreview::StripScale(d, 5000), 0.007);
}

TEST(PrintPreviewGeometry, DesignToCellTurnsLandscapeClockwiseAndFlips)
{
    LabelSetup setup;
    setup.Width = 60000;
    setup.Height = 40000;
    struct Case {
        const char* name;
        LabelOrientation orientation;
        bool flipped;
        QPointF in, out;
    } cases[] = {
        {"portrait", LabelOrientation::Portrait, false, {1000, 2000}, {1000, 2000}},
        {"landscape top left to top right", LabelOrientation::Landscape, false, {0, 0}, {40000, 0}},
        {"landscape", LabelOrientation::Landscape, false, {1000, 2000}, {38000, 1000}},
        {"portrait flipped", LabelOrientation::Portrait, true, {1000, 2000}, {59000, 38000}},
        {"landscape flipped", LabelOrientation::Landscape, true, {1000, 2000}, {2000, 59000}},
    };
    for (const Case& c : cases) {
        setup.Orientation = c.orientation;
        setup.Rotated180 = c.flipped;
        EXPECT_EQ(PrintPreview::DesignToCell(setup).map(c.in), c.out) << c.name;
    }
}

TEST_F(Fixture, AThousandSingleLabelsShowFiftyPagesAndSayHowMany)
{
    LabelDocument d = Label(100000, 50000);
    preview.SetDocument(&d);
    EXPECT_EQ(preview.StripCount(), 0);  // no job yet
    preview.SetJob(Quantity(1000));
    EXPECT_EQ(preview.StripCount(), 50);
    const QStringList captions = preview.StripCaptions();
    ASSERT_EQ(captions.size(), 50);
    EXPECT_EQ(captions.front(), QStringLiteral("1"));
    EXPECT_EQ(captions.back(), QStringLiteral("50"));
    Texts::Current().Use(UI::Localization::AppLanguage::English);
    EXPECT_EQ(preview.StripFooter(), QStringLiteral("First 50 of 1000 labels"));
    preview.SetJob(Quantity(3));
    EXPECT_EQ(preview.StripFooter(), QStringLiteral("3 labels in total"));
}

TEST_F(Fixture, ATwoColumnRollCountsRowsAndLeavesTheLastCellBlank)
{
    LabelDocument d = Label(40000, 30000);
    d.Setup.Grid.Columns = 2;
    d.Setup.Grid.HorizontalGap = 2000;
    AddCounter(d);
    preview.SetDocument(&d);
    preview.SetJob(Quantity(3));
    preview.SetIsStrip(true);
    EXPECT_EQ(preview.StripCaptions(), (QStringList{QStringLiteral("fila 1"), QStringLiteral("fila 2")}));
    EXPECT_EQ(preview.StripFooter(), QStringLiteral("2 filas en total"));

    const QImage shot = Shot(400, 600);
    const double a = PrintPreview::StripScale(d, 400);
    // The block's middle in each cell of the second row: the first holds label 3, the second is empty.
    const double rowTop = 2500 + 30000 + 3000;
    auto probe = [&](double cellX) {
        return shot.pixelColor(static_cast<int>(72 + a * (2500 + cellX + 5000)),
                               static_cast<int>(18 + a * rowTop + a * 2500));
    };
    EXPECT_TRUE(Near(probe(0), Qt::black)) << probe(0).name().toStdString();
    EXPECT_TRUE(Near(probe(42000), Qt::white)) << probe(42000).name().toStdString();
}

TEST_F(Fixture, ADataJobCaptionsEachPageWithItsFirstRecord)
{
    LabelDocument d = Label(50000, 30000);
    d.DataSource = DataSourceBinding{};
    PrintJobSettings s;
    s.Records = std::vector<PrintRecord>(3);
    preview.SetDocument(&d);
    preview.SetJob(PrintJob(s));
    const QStringList captions = preview.StripCaptions();
    ASSERT_EQ(captions.size(), 3);
    EXPECT_EQ(captions[0], QStringLiteral("1\nreg. 1"));
    EXPECT_EQ(captions[2], QStringLiteral("3\nreg. 3"));
}

TEST_F(Fixture, MediaKindsDrawLinerMarksAndCutLines)
{
    LabelDocument d = Label(100000, 50000);
    d.Setup.CornerRadiusX = 0;
    preview.SetDocument(&d);
    preview.SetJob(Quantity(3));
    preview.SetIsStrip(true);
    const double a = PrintPreview::StripScale(d, 600);
    auto y = [&](double micrometres) { return static_cast<int>(std::floor(18 + a * micrometres)); };
    auto x = [&](double micrometres) { return static_cast<int>(std::floor(72 + a * micrometres)); };
    const double pitch = 50000 + 3000;

    // Black marks: 1.2 × 3 mm at the liner's left edge across each page's bottom, the last one too.
    d.PrintDefaults.Sensing = MediaSensing::BlackMark;
    QImage shot = Shot(600, 900);
    for (int page = 0; page < 3; ++page) {
        const double bottom = 2500 + page * pitch + 50000;
        EXPECT_TRUE(Near(shot.pixelColor(x(600), y(bottom - 1400)), Qt::black)) << page;
        EXPECT_TRUE(Near(shot.pixelColor(x(600), y(bottom + 1400)), Qt::black)) << page;
        EXPECT_TRUE(Near(shot.pixelColor(x(1400), y(bottom)), PrintPreview::BackingColor)) << page;  // 1.2 mm wide
        EXPECT_TRUE(Near(shot.pixelColor(x(600), y(bottom - 1700)), PrintPreview::BackingColor)) << page;  // 3 mm high
    }
    // A corner radius of 0 still shows 1 mm round corners on gap media.
    EXPECT_FALSE(Near(shot.pixelColor(x(102500) - 1, y(2500) + 1), Qt::white, 4));
    EXPECT_TRUE(Near(shot.pixelColor(x(102500) - 8, y(2500) + 8), Qt::white, 4));

    // Continuous: no liner, square corners, a dashed line between pages and none after the last.
    d.PrintDefaults.Sensing = MediaSensing::Continuous;
    preview.updateGeometry();
    shot = Shot(600, 900);
    EXPECT_FALSE(TarelBarcode::Testing::IsBlank(shot));
    if (const auto dir = TarelBarcode::Testing::PictureFolder())
        TarelBarcode::Testing::SaveChecked(shot, *dir + QStringLiteral("/preview-continuous.png"));
    const QColor canvas = shot.pixelColor(2, 2);
    EXPECT_FALSE(Near(canvas, PrintPreview::BackingColor, 4));
    EXPECT_TRUE(Near(shot.pixelColor(x(1200), y(20000)), canvas, 2));
    EXPECT_TRUE(Near(shot.pixelColor(x(102500) - 1, y(2500) + 1), Qt::white, 4));
    // Columns with ink on the row (or the rows next to it) and how often ink starts: a dashed line
    // has many starts, the soft shadow under the last page has none.
    struct Ink {
        int columns = 0;
        int starts = 0;
    };
    auto dashes = [&](double atY) {
        Ink ink;
        bool previous = false;
        for (int px = x(3000); px < x(100000); ++px) {
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy) darkest = std::min(darkest, qGray(shot.pixel(px, y(atY) + dy)));
            const bool inked = darkest < 160;
            ink.columns += inked;
            ink.starts += inked && !previous;
            previous = inked;
        }
        return ink;
    };
    const double continuousPitch = 50000;
    for (int page = 1; page <= 2; ++page) {
        const Ink line = dashes(2500 + page * continuousPitch);
        EXPECT_GT(line.columns, 200) << page;
        EXPECT_GT(line.starts, 30) << page;
    }
    EXPECT_EQ(dashes(2500 + 3 * continuousPitch).columns, 0);
}

TEST_F(Fixture, ALandscapeLabelTurnsInTheStripAndStandsUprightAlone)
{
    LabelDocument d = Label(60000, 40000);
    d.Setup.Orientation = LabelOrientation::Landscape;
    preview.SetDocument(&d);
    preview.SetJob(Quantity(1));

    // Single: as designed, the block in the top-left corner.
    QImage shot = Shot(600, 400);
    const auto fit = preview.SingleScale(d, QSizeF(600, 400));
    const double x0 = std::max(18.0, (600 - fit.Width * fit.Scale) / 2);
    const double y0 = std::max(18.0, (400 - fit.Height * fit.Scale) / 2);
    auto single = [&](double dx, double dy) {
        return shot.pixelColor(static_cast<int>(x0 + (2500 + dx) * fit.Scale),
                               static_cast<int>(y0 + (2500 + dy) * fit.Scale));
    };
    EXPECT_TRUE(Near(single(5000, 2500), Qt::black));
    EXPECT_TRUE(Near(single(55000, 2500), Qt::white));

    // Strip: a quarter turn clockwise puts the design's top edge on the right of the 40 × 60 mm cell.
    preview.SetIsStrip(true);
    shot = Shot(600, 900);
    const double a = PrintPreview::StripScale(d, 600);
    auto strip = [&](double cx, double cy) {
        return shot.pixelColor(static_cast<int>(72 + a * (2500 + cx)), static_cast<int>(18 + a * (2500 + cy)));
    };
    EXPECT_TRUE(Near(strip(37500, 5000), Qt::black));
    EXPECT_TRUE(Near(strip(2500, 5000), Qt::white));
}

TEST_F(Fixture, IndexesBeforeTheJobShowTheFirstLabelAndPastItNothing)
{
    LabelDocument d = Label(50000, 30000);
    preview.SetDocument(&d);
    preview.SetJob(Quantity(2));
    preview.SetIndex(0);
    const QImage first = Shot(400, 300);
    preview.SetIndex(-3);
    EXPECT_EQ(Shot(400, 300), first);
    preview.SetIndex(2);
    const QImage past = Shot(400, 300);
    EXPECT_NE(past, first);
    EXPECT_FALSE(Near(past.pixelColor(200, 150), Qt::white, 4));
    EXPECT_FALSE(Near(past.pixelColor(30, 150), PrintPreview::BackingColor, 4));
}

TEST_F(Fixture, CtrlWheelZoomsAndAPlainWheelScrollsTheArea)
{
    LabelDocument d = Label(100000, 50000);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* inside = new PrintPreview;
    area.setWidget(inside);
    area.resize(500, 400);
    inside->SetDocument(&d);
    inside->SetJob(Quantity(20));
    inside->SetIsStrip(true);
    area.show();
    QApplication::processEvents();
    double followed = 0;
    QObject::connect(inside, &PrintPreview::ZoomChanged, [&](double z) { followed = z; });

    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 100);
        QWheelEvent event(at, inside->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(inside, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel(120, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(inside->Zoom(), 1.25);
    EXPECT_DOUBLE_EQ(followed, 1.25);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(inside->Zoom(), 0.8);

    // Twenty pages are taller than the area: a wheel without Ctrl scrolls it and keeps the zoom.
    QApplication::processEvents();
    EXPECT_GT(inside->height(), area.viewport()->height());
    const int before = area.verticalScrollBar()->value();
    EXPECT_FALSE(wheel(-120, Qt::NoModifier));
    const QPointF at(100, 100);
    QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &event);
    EXPECT_GT(area.verticalScrollBar()->value(), before);
    EXPECT_DOUBLE_EQ(inside->Zoom(), 0.8);

    // Zooming in widens the strip past the viewport.
    inside->SetZoom(2);
    QApplication::processEvents();
    EXPECT_GT(inside->width(), area.viewport()->width());
}

TEST_F(Fixture, OutsideAScrollAreaItFitsFiveHundredTwentyByFourHundred)
{
    LabelDocument d = Label(50000, 30000);
    EXPECT_EQ(preview.sizeHint(), QSize(0, 0));
    preview.SetDocument(&d);
    EXPECT_EQ(preview.sizeHint(), QSize(520, 400));
    EXPECT_EQ(preview.Viewport(), QSizeF(520, 400));
    preview.SetZoom(3);
    const auto fit = preview.SingleScale(d, QSizeF(520, 400));
    EXPECT_EQ(preview.sizeHint().width(), static_cast<int>(std::ceil(fit.Scale * fit.Width + 36)));
}
