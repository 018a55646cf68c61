#pragma once

namespace TarelBarcode::UI::Platform {

// Qt's own texts (the file dialogs' labels and buttons, the standard buttons) in the program's
// language, from the toolkit's translation files; English needs none.
class ToolkitTranslations {
public:
    // Loads the translation of the current language now and again after each switch; once the
    // application exists. Calling it again changes nothing.
    static void FollowLanguage();
    // The language's translation is loaded and installed.
    static bool IsLoaded();
};

}  // namespace TarelBarcode::UI::Platform
