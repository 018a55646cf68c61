#pragma once

class QStyle;

namespace TarelBarcode::UI::Styles {

// The application's widget style: Fusion, with check and radio rings that stay visible on the
// dark and high-contrast skins (Fusion darkens the window colour for them, black on black).
QStyle* CreateAppStyle();

}  // namespace TarelBarcode::UI::Styles
