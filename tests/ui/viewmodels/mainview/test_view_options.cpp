#include "PartFixture.h"

#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using UI::ViewModels::ViewOptionsViewModel;

namespace {

class ViewOptionsTest : public LabelPartTest {
protected:
    void SetUp() override
    {
        LabelPartTest::SetUp();
        QObject::connect(&view, &ViewOptionsViewModel::FitRequested, [this] { ++fits; });
    }

    ViewOptionsViewModel view{label, codePanel, properties, settings, SettingsPath()};
    int fits = 0;
};

Decimal D(const char* text)
{
    return *Decimal::Parse(QString::fromLatin1(text));
}

TEST_F(ViewOptionsTest, TypedZoomIsParsedInvariantAndClamped)
{
    struct Case {
        const char* typed;
        double zoom;
    };
    const Case cases[] = {{"75%", 0.75}, {"200 %", 2.0}, {" 1e2 ", 1.0}, {"10", 0.25}, {"1000", 8.0},
                          {"12,5", 1.0}, {"0", 1.0},     {"-5", 1.0},    {"abc", 1.0}, {"", 1.0}};
    for (const Case& c : cases) {
        view.SetZoom(1.0);
        int entryNotices = 0;
        auto connection = QObject::connect(&view, &ViewOptionsViewModel::ZoomEntryChanged, [&] { ++entryNotices; });
        view.SetZoomEntry(c.typed);
        QObject::disconnect(connection);
        EXPECT_DOUBLE_EQ(view.Zoom(), c.zoom) << c.typed;
        EXPECT_GE(entryNotices, 1) << c.typed;
    }
    view.SetZoomEntry("75%");
    EXPECT_EQ(view.ZoomEntry(), "75%");
    EXPECT_EQ(view.ZoomPresets().size(), 10);
}

TEST_F(ViewOptionsTest, RotationSnapAndMarkersAreSavedSettings)
{
    view.SetViewRotation(7);
    EXPECT_EQ(view.ViewRotation(), 3);
    view.RotateView();
    EXPECT_EQ(view.ViewRotation(), 0);
    view.SetViewRotation(-1);
    EXPECT_EQ(view.ViewRotation(), 3);
    view.SetSnapToGrid(true);
    view.SetSnapToGrid(false);
    EXPECT_TRUE(view.SnapToGrid());
    view.SetShowObjectNames(false);
    const UI::Services::AppSettings saved = UI::Services::AppSettingsStore::Load(SettingsPath());
    EXPECT_EQ(saved.ViewRotation, 3);
    EXPECT_EQ(saved.ViewSnap, Core::SnapMode::Grid);
    EXPECT_FALSE(saved.ViewShowNames);
    EXPECT_FALSE(label.CanUndo()) << "view options are no part of the label";
}

TEST_F(ViewOptionsTest, GridValuesAreExactMillimetresWithHalvesToEven)
{
    EXPECT_EQ(view.GridSizeX(), D("2"));
    view.SetGridSizeX(D("3.5"));
    EXPECT_EQ(view.GridSizeY(), D("3.5")) << "one spacing serves both axes until Y is set";
    struct Case {
        const char* name;
        void (ViewOptionsViewModel::*set)(std::optional<Decimal>);
        const char* mm;
        int32_t stored;
        int32_t Core::DesignStyle::*field;
    };
    const Case cases[] = {
        {"below the minimum", &ViewOptionsViewModel::SetGridSizeY, "0.1", 250, nullptr},
        {"rounded", &ViewOptionsViewModel::SetGridSizeX, "12.3456", 12346, &Core::DesignStyle::GridSpacing},
        {"half to even, down", &ViewOptionsViewModel::SetGridOffsetX, "0.0005", 0, &Core::DesignStyle::GridOffsetX},
        {"half to even, up", &ViewOptionsViewModel::SetGridOffsetY, "0.0015", 2, &Core::DesignStyle::GridOffsetY},
        {"negative offset", &ViewOptionsViewModel::SetGridOffsetX, "-3", 0, &Core::DesignStyle::GridOffsetX},
    };
    for (const Case& c : cases) {
        (view.*c.set)(D(c.mm));
        const Core::DesignStyle& style = label.Document().Style;
        const int32_t stored = c.field ? style.*c.field : style.GridSpacingY.value_or(-1);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
    EXPECT_EQ(label.History().UndoCount(), 1) << "consecutive grid edits are one step";
    const auto before = label.Document().Style;
    view.SetGridSizeX(std::nullopt);
    EXPECT_EQ(label.Document().Style, before);
}

TEST_F(ViewOptionsTest, LengthsShowInTheDisplayUnit)
{
    EXPECT_EQ(view.LabelSizeText(), QString::fromUtf8("100 × 50 mm"));
    view.SetCursorPosition(QPointF(12500, 5000));
    EXPECT_EQ(view.CursorText(), QString::fromUtf8("X 12.50 mm (100 dots) · Y 5.00 mm (40 dots)"));
    view.SetDisplayUnit(Core::LengthUnit::Inch);
    EXPECT_EQ(view.LabelSizeText(), QString::fromUtf8("3.937 × 1.969 in"));
    EXPECT_EQ(view.FormatLength(12500), "0.492 in");
    EXPECT_EQ(label.History().UndoCount(), 1);
    view.SetDisplayUnit(Core::LengthUnit::Inch);
    EXPECT_EQ(label.History().UndoCount(), 1);
    EXPECT_EQ(settings.Unit, Core::LengthUnit::Inch);
    view.SetDisplayUnit(Core::LengthUnit::Point);
    EXPECT_EQ(view.UnitSuffix(), "mm");
    view.SetCursorPosition(std::nullopt);
    EXPECT_EQ(view.CursorText(), "");
}

TEST_F(ViewOptionsTest, GraphicObjectsComeFromTheGraphicWarnings)
{
    using Core::PrintWarning;
    using Core::WarningCode;
    int notices = 0;
    QObject::connect(&view, &ViewOptionsViewModel::GraphicObjectsChanged, [&] { ++notices; });
    codePanel.SetWarnings(
        {PrintWarning::Of(WarningCode::GraphicImage, "Logo"),
         PrintWarning::Of(WarningCode::GraphicSystemFont, "Titulo"), PrintWarning::Of(WarningCode::GraphicRotation),
         PrintWarning::Of(WarningCode::BarcodeDataEmpty, "Codigo"),
         PrintWarning::Of(WarningCode::GraphicTextAbove, "Ean"), PrintWarning::Of(WarningCode::GraphicNoCommand, "Gs1"),
         PrintWarning::Of(WarningCode::GraphicControlCharacters, "Tab")});
    EXPECT_EQ(view.GraphicObjects(), (QSet<QString>{"Logo", "Titulo", "Ean", "Gs1", "Tab"}));
    EXPECT_EQ(notices, 1);
}

TEST_F(ViewOptionsTest, ZoomRequestsGoToTheSurface)
{
    std::vector<double> factors;
    QObject::connect(&view, &ViewOptionsViewModel::ZoomRequested, [&](double f) { factors.push_back(f); });
    view.ZoomInCommand()->Execute();
    view.ZoomOutCommand()->Execute();
    view.FitCommand()->Execute();
    EXPECT_EQ(factors, (std::vector<double>{1.25, 0.8}));
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(view.ZoomPercentText(), "150%");
}

}  // namespace
