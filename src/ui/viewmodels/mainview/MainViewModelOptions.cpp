/*
 * Holds the options the user switches: splash screen, skin, panels, compact layout and language.
 * The setters stop when the value is unchanged, so a control that writes its own value back causes
 * neither a save nor a signal. Splash, skin and language are saved to the settings at once, while
 * the panel and layout flags live just in members.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "ui/localization/Texts.h"
#include "ui/services/AppSettings.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::AppLanguage;
using Localization::Texts;

// ---- Settings-backed options

bool MainViewModel::ShowSplashOnStartup() const
{
    return settings_.ShowSplash;
}

void MainViewModel::SetShowSplashOnStartup(bool show)
{
    if (show == settings_.ShowSplash) return;
    settings_.ShowSplash = show;
    SaveSettings();
    Notify(&MainViewModel::ShowSplashOnStartupChanged);
}

void MainViewModel::SetSelectedSkin(Services::AppSkin skin)
{
    if (skin == selectedSkin_) return;
    selectedSkin_ = skin;
    skins_->Apply(skin);
    settings_.Skin = skin;
    SaveSettings();
    Notify(&MainViewModel::SelectedSkinChanged);
}

// ---- Panels

void MainViewModel::SetIsToolboxVisible(bool visible)
{
    if (!SetProperty(isToolboxVisible_, visible, &MainViewModel::IsToolboxVisibleChanged)) return;
    Notify(&MainViewModel::ShowToolboxChanged);
}

void MainViewModel::SetIsPropertiesVisible(bool visible)
{
    if (!SetProperty(isPropertiesVisible_, visible, &MainViewModel::IsPropertiesVisibleChanged)) return;
    Notify(&MainViewModel::ShowPropertiesChanged);
}

// Three derived properties depend on this flag, so their signals are sent along with its own.
void MainViewModel::SetIsCompact(bool compact)
{
    if (!SetProperty(isCompact_, compact, &MainViewModel::IsCompactChanged)) return;
    Notify(&MainViewModel::ShowToolboxChanged);
    Notify(&MainViewModel::ShowPropertiesChanged);
    Notify(&MainViewModel::ShowPanelEdgesChanged);
}

// One short side is enough: a tablet at 800 by 480 is compact because of its height, while one at
// exactly 720 by 500 is not. Anything but a tablet is not compact at any size.
bool MainViewModel::IsCompactSize(bool tablet, double width, double height)
{
    return tablet && (width < 720 || height < 500);
}

// ---- Language

bool MainViewModel::IsSpanish() const
{
    return Texts::Current().Language() == AppLanguage::Spanish;
}

void MainViewModel::UseLanguage(const QString& code)
{
    // The comparison is exact, so any code other than "en", an empty one or "EN" included, selects
    // Spanish.
    const AppLanguage language = code == QLatin1String("en") ? AppLanguage::English : AppLanguage::Spanish;
    if (!Texts::Current().Use(language)) return;
    settings_.Language = language;
    SaveSettings();
}

void MainViewModel::OnLanguageChanged()
{
    Notify(&MainViewModel::WindowTitleChanged);
    codePanel_->Recompile();
    properties_->RefreshTexts();
    // The selection itself has not changed; handing it in again reruns what a selection change
    // does, now with the new texts.
    const Core::ObjectRefs current = label_->Selection();
    label_->OnSelectionChanged(current);
}

}  // namespace TarelBarcode::UI::ViewModels
