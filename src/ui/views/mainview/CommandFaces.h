#pragma once

namespace TarelBarcode::UI::ViewModels {
class MainViewModel;
}

namespace TarelBarcode::UI::Views {

// Gives the main view's commands their faces (text key, icon, key tip), once: the ribbon, the
// surface menu and the window's keys then all show the same action. The icons are the views'
// business, so the table lives here and not beside the commands.
void GiveCommandFaces(ViewModels::MainViewModel& vm);

}  // namespace TarelBarcode::UI::Views
