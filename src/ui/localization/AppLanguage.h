#pragma once

#include "core/model/EnumNames.h"

namespace TarelBarcode::UI::Localization {

// The language of the user interface; also the value kept in the settings.
TAREL_ENUM(AppLanguage, Spanish, English)

}  // namespace TarelBarcode::UI::Localization
