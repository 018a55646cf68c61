#pragma once

#include "ui/viewmodels/mainview/Panels.h"

#include <memory>

namespace TarelBarcode::UI::ViewModels {

// Stand-ins while a host gives no panel of its own: they show nothing.
std::unique_ptr<ICodePanel> QuietCodePanel();
std::unique_ptr<IPropertiesPanel> QuietPropertiesPanel();
// The skins of the settings, applied nowhere.
std::unique_ptr<ISkins> SettingsSkins(Services::AppSkin current);

}  // namespace TarelBarcode::UI::ViewModels
