#pragma once

#include "core/model/EnumNames.h"

namespace TarelBarcode::UI::Services {

// The skins of the interface, in the order of the skin chooser; the settings keep the chosen one.
TAREL_ENUM(AppSkin, TarelLight, TarelNight, Graphite, Emerald, Sand, Lavender, Ocean, Ruby, Steel, Forest, Amethyst,
           HighContrast)

}  // namespace TarelBarcode::UI::Services
