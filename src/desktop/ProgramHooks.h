#pragma once

#include "ui/views/shell/Startup.h"

namespace TarelBarcode::Desktop {

// What the program plugs into the shell: the main view model over the one renderer, the real
// properties panel and the print page. The program and its whole-program tests start from it.
UI::Views::StartHooks ProgramHooks();
// The application's names, version and widget style, set before anything is shown, and the data
// providers the data service can't name itself.
void PrepareApplication();

}  // namespace TarelBarcode::Desktop
