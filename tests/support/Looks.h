#pragma once

// The languages and skins every picture of a screen is checked in, and the smaller window size.

#include "core/model/EnumNames.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"

#include <QApplication>
#include <QSize>
#include <QString>

#include <vector>

// A language and a skin a screen's pictures are checked in, with the pictures' name ending.
struct Look {
    TarelBarcode::UI::Localization::AppLanguage Language;
    TarelBarcode::UI::Styles::AppSkin Skin;
    QString Suffix;  // "-en", "-TarelNight-es"
};

// English and Spanish in the light, night and high-contrast skins.
inline std::vector<Look> EveryLook()
{
    using TarelBarcode::UI::Localization::AppLanguage;
    using TarelBarcode::UI::Styles::AppSkin;
    std::vector<Look> looks;
    for (const AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight, AppSkin::HighContrast})
        for (const AppLanguage language : {AppLanguage::English, AppLanguage::Spanish})
            looks.push_back(
                {language, skin,
                 (skin == AppSkin::TarelLight ? QString() : QLatin1Char('-') + TarelBarcode::Core::EnumName(skin))
                     + (language == AppLanguage::English ? QStringLiteral("-en") : QStringLiteral("-es"))});
    return looks;
}

// The look applied to the application until the scope ends; then the skin and the language the
// test had before.
class UseLook {
public:
    explicit UseLook(const Look& look)
        : language_(TarelBarcode::UI::Localization::Texts::Current().Language()),
          skin_(TarelBarcode::UI::Styles::Skins::Current())
    {
        TarelBarcode::UI::Styles::Skins::Apply(look.Skin);
        TarelBarcode::UI::Localization::Texts::Current().Use(look.Language);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    ~UseLook()
    {
        TarelBarcode::UI::Styles::Skins::Apply(skin_);
        TarelBarcode::UI::Localization::Texts::Current().Use(language_);
    }
    UseLook(const UseLook&) = delete;
    UseLook& operator=(const UseLook&) = delete;

private:
    TarelBarcode::UI::Localization::AppLanguage language_;
    TarelBarcode::UI::Styles::AppSkin skin_;
};

// The single view's size, the smallest window the program is made for; a screen shown there
// fills it.
inline constexpr QSize SmallWindow{1100, 720};
