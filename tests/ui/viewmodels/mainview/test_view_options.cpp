#include "ViewModelFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using UI::ViewModels::MainViewModel;
using UI::ViewModels::ViewOptionsViewModel;

namespace {

using ViewOptionsTest = MainViewModelTest;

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
        vm->ViewOptions().SetZoom(1.0);
        int entryNotices = 0;
        auto connection =
            QObject::connect(&vm->ViewOptions(), &ViewOptionsViewModel::ZoomEntryChanged, [&] { ++entryNotices; });
        vm->ViewOptions().SetZoomEntry(c.typed);
        QObject::disconnect(connection);
        EXPECT_DOUBLE_EQ(vm->ViewOptions().Zoom(), c.zoom) << c.typed;
        EXPECT_GE(entryNotices, 1) << c.typed;
    }
    vm->ViewOptions().SetZoomEntry("75%");
    EXPECT_EQ(vm->ViewOptions().ZoomEntry(), "75%");
    EXPECT_EQ(vm->ViewOptions().ZoomPresets().size(), 10);
}

TEST_F(ViewOptionsTest, RotationSnapAndMarkersAreSavedSettings)
{
    vm->ViewOptions().SetViewRotation(7);
    EXPECT_EQ(vm->ViewOptions().ViewRotation(), 3);
    vm->ViewOptions().RotateView();
    EXPECT_EQ(vm->ViewOptions().ViewRotation(), 0);
    vm->ViewOptions().SetViewRotation(-1);
    EXPECT_EQ(vm->ViewOptions().ViewRotation(), 3);
    vm->ViewOptions().SetSnapToGrid(true);
    vm->ViewOptions().SetSnapToGrid(false);
    EXPECT_TRUE(vm->ViewOptions().SnapToGrid());
    vm->ViewOptions().SetShowObjectNames(false);
    vm->SetShowSplashOnStartup(false);
    const UI::Services::AppSettings saved = UI::Services::AppSettingsStore::Load(SettingsPath());
    EXPECT_EQ(saved.ViewRotation, 3);
    EXPECT_EQ(saved.ViewSnap, Core::SnapMode::Grid);
    EXPECT_FALSE(saved.ViewShowNames);
    EXPECT_FALSE(saved.ShowSplash);
    EXPECT_FALSE(vm->CanUndo()) << "view options are no part of the label";
}

TEST_F(ViewOptionsTest, GridValuesAreExactMillimetresWithHalvesToEven)
{
    EXPECT_EQ(vm->ViewOptions().GridSizeX(), D("2"));
    vm->ViewOptions().SetGridSizeX(D("3.5"));
    EXPECT_EQ(vm->ViewOptions().GridSizeY(), D("3.5")) << "one spacing serves both axes until Y is set";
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
        (vm->ViewOptions().*c.set)(D(c.mm));
        const Core::DesignStyle& style = vm->Document().Style;
        const int32_t stored = c.field ? style.*c.field : style.GridSpacingY.value_or(-1);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
    EXPECT_EQ(vm->History().UndoCount(), 1) << "consecutive grid edits are one step";
    const auto before = vm->Document().Style;
    vm->ViewOptions().SetGridSizeX(std::nullopt);
    EXPECT_EQ(vm->Document().Style, before);
}

TEST_F(ViewOptionsTest, CompactLayoutHidesBothPanelsAndRestoresThem)
{
    struct Case {
        bool tablet;
        double w, h;
        bool compact;
    };
    for (const Case& c : {Case{true, 719, 800, true}, Case{true, 1000, 499, true}, Case{true, 720, 500, false},
                          Case{false, 300, 300, false}})
        EXPECT_EQ(MainViewModel::IsCompactSize(c.tablet, c.w, c.h), c.compact) << c.w << "x" << c.h;
    vm->SetIsPropertiesVisible(false);
    vm->SetIsCompact(true);
    EXPECT_FALSE(vm->ShowToolbox());
    vm->SetIsCompact(false);
    EXPECT_TRUE(vm->ShowToolbox());
    EXPECT_FALSE(vm->ShowProperties());
}

TEST_F(ViewOptionsTest, LanguageSwitchSavesOnlyARealChange)
{
    vm->UseLanguage("en");
    EXPECT_TRUE(vm->IsEnglish());
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(SettingsPath()).Language, UI::Localization::AppLanguage::English);
    const int textRefreshes = properties->textRefreshes;
    QFile::remove(SettingsPath());
    vm->UseLanguage("en");
    EXPECT_FALSE(QFile::exists(SettingsPath()));
    EXPECT_EQ(properties->textRefreshes, textRefreshes);
    vm->UseLanguage("fr");
    EXPECT_TRUE(vm->IsSpanish());
    EXPECT_EQ(properties->textRefreshes, textRefreshes + 1);
}

TEST_F(ViewOptionsTest, LengthsShowInTheDisplayUnit)
{
    EXPECT_EQ(vm->ViewOptions().LabelSizeText(), QString::fromUtf8("100 × 50 mm"));
    vm->ViewOptions().SetCursorPosition(QPointF(12500, 5000));
    EXPECT_EQ(vm->ViewOptions().CursorText(), QString::fromUtf8("X 12.50 mm (100 dots) · Y 5.00 mm (40 dots)"));
    vm->ViewOptions().SetDisplayUnit(Core::LengthUnit::Inch);
    EXPECT_EQ(vm->ViewOptions().LabelSizeText(), QString::fromUtf8("3.937 × 1.969 in"));
    EXPECT_EQ(vm->ViewOptions().FormatLength(12500), "0.492 in");
    EXPECT_EQ(vm->History().UndoCount(), 1);
    vm->ViewOptions().SetDisplayUnit(Core::LengthUnit::Inch);
    EXPECT_EQ(vm->History().UndoCount(), 1);
    EXPECT_EQ(settings.Unit, Core::LengthUnit::Inch);
    vm->ViewOptions().SetDisplayUnit(Core::LengthUnit::Point);
    EXPECT_EQ(vm->ViewOptions().UnitSuffix(), "mm");
    vm->ViewOptions().SetCursorPosition(std::nullopt);
    EXPECT_EQ(vm->ViewOptions().CursorText(), "");
}

TEST_F(ViewOptionsTest, GraphicObjectsComeFromTheGraphicWarnings)
{
    using Core::PrintWarning;
    using Core::WarningCode;
    int notices = 0;
    QObject::connect(&vm->ViewOptions(), &ViewOptionsViewModel::GraphicObjectsChanged, [&] { ++notices; });
    codePanel->SetWarnings(
        {PrintWarning::Of(WarningCode::GraphicImage, "Logo"),
         PrintWarning::Of(WarningCode::GraphicSystemFont, "Titulo"), PrintWarning::Of(WarningCode::GraphicRotation),
         PrintWarning::Of(WarningCode::BarcodeDataEmpty, "Codigo"),
         PrintWarning::Of(WarningCode::GraphicTextAbove, "Ean"), PrintWarning::Of(WarningCode::GraphicNoCommand, "Gs1"),
         PrintWarning::Of(WarningCode::GraphicControlCharacters, "Tab")});
    EXPECT_EQ(vm->ViewOptions().GraphicObjects(), (QSet<QString>{"Logo", "Titulo", "Ean", "Gs1", "Tab"}));
    EXPECT_EQ(notices, 1);
}

TEST_F(ViewOptionsTest, ZoomRequestsGoToTheSurface)
{
    std::vector<double> factors;
    QObject::connect(&vm->ViewOptions(), &ViewOptionsViewModel::ZoomRequested, [&](double f) { factors.push_back(f); });
    vm->ViewOptions().ZoomInCommand()->Execute();
    vm->ViewOptions().ZoomOutCommand()->Execute();
    vm->ViewOptions().FitCommand()->Execute();
    EXPECT_EQ(factors, (std::vector<double>{1.25, 0.8}));
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(vm->ViewOptions().ZoomPercentText(), "150%");
}

}  // namespace
