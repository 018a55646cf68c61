#include "ViewModelFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::ViewModels::MainViewModel;

namespace {

using WindowStateTest = MainViewModelTest;

TEST_F(WindowStateTest, ShowingTheSplashIsASavedSetting)
{
    vm->SetShowSplashOnStartup(false);
    EXPECT_FALSE(UI::Services::AppSettingsStore::Load(SettingsPath()).ShowSplash);
}

TEST_F(WindowStateTest, CompactLayoutHidesBothPanelsAndRestoresThem)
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

TEST_F(WindowStateTest, LanguageSwitchSavesOnlyARealChange)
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

}  // namespace
