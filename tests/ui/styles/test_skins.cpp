#include "StylesApp.h"

#include "ui/localization/Texts.h"
#include "ui/styles/SkinOption.h"
#include "ui/styles/Skins.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

using namespace TarelBarcode::UI::Styles;
using TarelBarcode::Core::EnumName;
using TarelBarcode::Core::IsDefined;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;

namespace {

QColor Hex(const char* rgb)
{
    return QColor(QString::fromLatin1(rgb));
}

class SkinsTest : public ::testing::Test {
protected:
    void SetUp() override { StylesApp(); }
    void TearDown() override
    {
        Skins::Apply(AppSkin::TarelLight);
        Texts::Current().Use(AppLanguage::Spanish);
    }
};

TEST(SkinsWithoutApplication, ApplyOnlyMakesTheSkinCurrent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test alone, so no application exists there.
    EXPECT_EXIT(
        {
            QSignalSpy changed(&Skins::Notifier(), &Skins::Changed);
            Skins::Apply(AppSkin::Forest);
            const bool ok = Skins::Current() == AppSkin::Forest && changed.count() == 0
                && !Skins::Resource(QStringLiteral("TarelInkBrush")).isValid()
                && Skins::RequestedVariant() == ThemeVariant::Light;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SkinPalettes, EveryPaletteIsOpaqueAndItsDarkFlagMatchesItsWindow)
{
    for (AppSkin skin : Skins::All()) {
        const SkinPalette& p = Skins::Palette(skin);
        SCOPED_TRACE(EnumName(skin).toStdString());
        const QColor colours[] = {p.Window, p.Panel, p.Ribbon,   p.Surface, p.Line,     p.Ink,
                                  p.Muted,  p.Brand, p.Accent,   p.Gold,    p.OnAccent, p.Canvas,
                                  p.Paper,  p.Ruler, p.RulerInk, p.Code,    p.CodeInk};
        for (const QColor& c : colours) EXPECT_EQ(c.alpha(), 255);
        EXPECT_EQ(p.IsDark, RelativeLuminance(p.Window) < 0.5);
        // Ink is the main text everywhere: it has to read on the window, panel, ribbon and surface.
        for (const QColor& back : {p.Window, p.Panel, p.Ribbon, p.Surface}) EXPECT_GE(ContrastRatio(p.Ink, back), 7.0);
        EXPECT_GE(ContrastRatio(p.CodeInk, p.Code), 7.0);
    }
}

TEST(SkinPalettes, TextFormListsEveryMemberAlphaFirst)
{
    const QString text = Skins::Palette(AppSkin::TarelLight).ToString();
    EXPECT_EQ(
        text,
        "SkinPalette { IsDark = False, Window = #ffffffff, Panel = #fffbfcfe, Ribbon = #fff8fafc, Surface = #ffe6ebf2, "
        "Line = #ffcdd5e1, Ink = #ff1a2335, Muted = #ff5d6a82, Brand = #ff0f1e3d, Accent = #ff22c3e6, Gold = "
        "#fff2b33d, "
        "OnAccent = #ff0f1e3d, Canvas = #ffc5cedb, Paper = #ffeef1f5, Ruler = #ffe6ebf2, RulerInk = #ff56627a, "
        "Code = #ff0f1e3d, CodeInk = #ffdce6f5 }");
    EXPECT_EQ(Skins::Palette(AppSkin::Forest), Skins::Palette(AppSkin::Forest));
    EXPECT_FALSE(Skins::Palette(AppSkin::Forest) == Skins::Palette(AppSkin::Ocean));
}

TEST(SkinsMix, RoundsHalvesToEvenAndIsAlwaysOpaque)
{
    struct Case {
        const char* name;
        QColor a, b;
        double t;
        QColor expected;
    };
    const Case cases[] = {
        {"t = 0 is a, made opaque", QColor(10, 20, 30, 40), QColor(200, 210, 220, 90), 0.0, QColor(10, 20, 30)},
        {"t = 1 is b, made opaque", QColor(10, 20, 30, 40), QColor(200, 210, 220, 90), 1.0, QColor(200, 210, 220)},
        {"half-transparent inputs", QColor(0, 0, 0, 128), QColor(255, 255, 255, 128), 0.5, QColor(128, 128, 128)},
        {"250.5 rounds down to even", Hex("#22C3E6"), Hex("#FFFFFF"), 0.82, Hex("#D7F4FA")},
        {"247.5 rounds up to even", Hex("#22C3E6"), Hex("#FFFFFF"), 0.7, Hex("#BDEDF8")},
        {"195.5 and 136.5 toward black", Hex("#22C3E6"), Hex("#000000"), 0.3, Hex("#1888A1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor mixed = Skins::Mix(c.a, c.b, c.t);
        EXPECT_EQ(mixed.rgba(), c.expected.rgba()) << mixed.name(QColor::HexArgb).toStdString();
    }
}

TEST_F(SkinsTest, ApplyPublishesTheDerivedColoursOfEachSkin)
{
    struct Case {
        const char* name;
        AppSkin skin;
        std::vector<std::pair<const char*, const char*>> expected;
        ThemeVariant variant;
    };
    const Case cases[] = {
        {"light skin",
         AppSkin::TarelLight,
         {{"TarelHoverBrush", "#D7F4FA"},
          {"TarelSelectedBrush", "#BDEDF8"},
          {"SystemAccentColorLight1", "#4ECFEB"},
          {"SystemAccentColorLight2", "#7ADBF0"},
          {"SystemAccentColorLight3", "#A7E7F5"},
          {"SystemAccentColorDark1", "#1DA6C4"},
          {"SystemAccentColorDark2", "#1888A1"},
          {"SystemAccentColorDark3", "#136B7F"},
          {"TarelInkBrush", "#1A2335"},
          {"TarelNightColor", "#0F1E3D"}},
         ThemeVariant::Light},
        {"night mixes toward its dark window",
         AppSkin::TarelNight,
         {{"TarelHoverBrush", "#0F3551"},
          {"TarelSelectedBrush", "#124A67"},
          {"SystemAccentColorLight1", "#4ECFEB"},
          {"SystemAccentColorDark3", "#136B7F"}},
         ThemeVariant::Dark},
        {"high contrast",
         AppSkin::HighContrast,
         {{"TarelCyanBrush", "#FFD400"},
          {"TarelGoldBrush", "#FFD400"},
          {"TarelHoverBrush", "#2E2600"},
          {"TarelSelectedBrush", "#4D4000"}},
         ThemeVariant::Dark},
        {"a number beyond the skins", static_cast<AppSkin>(12), {{"TarelHoverBrush", "#D7F4FA"}}, ThemeVariant::Light},
        {"a negative number", static_cast<AppSkin>(-1), {{"TarelSelectedBrush", "#BDEDF8"}}, ThemeVariant::Light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Skins::Apply(AppSkin::Graphite);
        Skins::Apply(c.skin);
        EXPECT_EQ(Skins::Current(), IsDefined(c.skin) ? c.skin : AppSkin::TarelLight);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Skins::Resource(QString::fromLatin1(key)), Hex(value)) << key;
        EXPECT_EQ(Skins::RequestedVariant(), c.variant);
        EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), Skins::CurrentPalette().Ink);
    }
}

TEST_F(SkinsTest, ResourcesAreWrittenUnderTheirKeysInOrder)
{
    const auto resources = Skins::Resources(Skins::Palette(AppSkin::TarelLight));
    const char* keys[] = {"TarelNightColor",
                          "TarelGoldColor",
                          "TarelWindowBrush",
                          "TarelPanelBrush",
                          "TarelRibbonBrush",
                          "TarelSurfaceBrush",
                          "TarelLineBrush",
                          "TarelInkBrush",
                          "TarelMutedBrush",
                          "TarelNightBrush",
                          "TarelCyanBrush",
                          "TarelGoldBrush",
                          "TarelOnAccentBrush",
                          "TarelCodeBrush",
                          "TarelCodeInkBrush",
                          "TarelHoverBrush",
                          "TarelSelectedBrush",
                          "SystemAccentColor",
                          "SystemAccentColorLight1",
                          "SystemAccentColorLight2",
                          "SystemAccentColorLight3",
                          "SystemAccentColorDark1",
                          "SystemAccentColorDark2",
                          "SystemAccentColorDark3",
                          "AccentButtonForeground",
                          "AccentButtonForegroundPointerOver",
                          "AccentButtonForegroundPressed"};
    ASSERT_GE(resources.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(resources[i].Key, QString::fromLatin1(keys[i])) << i;
}

TEST_F(SkinsTest, ChangedFiresOncePerApply)
{
    QSignalSpy changed(&Skins::Notifier(), &Skins::Changed);
    Skins::Apply(AppSkin::Ocean);
    EXPECT_EQ(changed.count(), 1);
    Skins::Apply(AppSkin::Ocean);  // the same skin again still publishes and announces
    EXPECT_EQ(changed.count(), 2);
    Skins::Apply(static_cast<AppSkin>(40));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(SkinsTest, AccentFillKeepsOnAccentTextLegibleAndIsTheAccentWhereItAlreadyIs)
{
    for (AppSkin skin : Skins::All()) {
        SCOPED_TRACE(EnumName(skin).toStdString());
        Skins::Apply(skin);
        const SkinPalette& p = Skins::CurrentPalette();
        const QColor fill = Skins::Resource(QStringLiteral("TarelAccentFill"));
        EXPECT_GE(ContrastRatio(p.OnAccent, fill), MinimumTextContrast);
        if (ContrastRatio(p.OnAccent, p.Accent) >= MinimumTextContrast) {
            EXPECT_EQ(fill, p.Accent);
        }
    }
}

// Each text colour a skin publishes reads on every background it is drawn on: secondary text
// on the panels, the ink on a selected row, an error's red and a warning's amber on the panels,
// the default star's gold on a selected row too; the gold stays the skin's own where that reads.
TEST_F(SkinsTest, TheTextColoursOfEverySkinReadWhereTheyAreDrawn)
{
    auto resource = [](const char* key) { return Skins::Resource(QString::fromLatin1(key)); };
    for (AppSkin skin : Skins::All()) {
        SCOPED_TRACE(EnumName(skin).toStdString());
        Skins::Apply(skin);
        const SkinPalette& p = Skins::CurrentPalette();
        const QColor selected = resource("TarelSelectedBrush");
        const struct {
            const char* ink;
            std::vector<QColor> backgrounds;
        } cases[] = {
            {"TarelMutedBrush", {p.Window, p.Panel, p.Surface}},
            {"TarelInkBrush", {selected}},
            {"TarelErrorInk", {p.Window, p.Panel, p.Ribbon, p.Surface}},
            {"TarelWarningInk", {p.Window, p.Panel, p.Ribbon, p.Surface}},
            {"TarelGoldInk", {p.Window, p.Panel, p.Surface, selected}},
        };
        for (const auto& c : cases)
            for (const QColor& back : c.backgrounds)
                EXPECT_GE(ContrastRatio(resource(c.ink), back), MinimumTextContrast)
                    << c.ink << " " << resource(c.ink).name().toStdString() << " on " << back.name().toStdString();
        if (ContrastRatio(p.Gold, p.Window) >= MinimumTextContrast
            && ContrastRatio(p.Gold, selected) >= MinimumTextContrast) {
            EXPECT_EQ(resource("TarelGoldInk"), p.Gold);
        }
        // The hue stays: the red stays reddest, the amber stays warm.
        const QColor error = resource("TarelErrorInk"), warning = resource("TarelWarningInk");
        EXPECT_GT(error.red(), std::max(error.green(), error.blue()) + 40) << error.name().toStdString();
        EXPECT_GT(warning.red(), warning.blue() + 40) << warning.name().toStdString();
    }
}

TEST_F(SkinsTest, SkinOptionSwatchesAndNameFollowTheLanguage)
{
    SkinOption light(AppSkin::TarelLight);
    EXPECT_EQ(light.WindowSwatch(), Hex("#E6EBF2"));
    EXPECT_EQ(light.BrandSwatch(), Hex("#0F1E3D"));
    EXPECT_EQ(light.AccentSwatch(), Hex("#22C3E6"));

    SkinOption night(AppSkin::TarelNight);
    EXPECT_EQ(night.Name(), QString::fromUtf8("Tarel noche"));
    QSignalSpy nameChanged(&night, &SkinOption::NameChanged);
    Texts::Current().Use(AppLanguage::English);
    EXPECT_GE(nameChanged.count(), 1);
    EXPECT_EQ(night.Name(), "Tarel night");
    EXPECT_EQ(SkinOption(AppSkin::HighContrast).Name(), "High contrast");
}

}  // namespace
