#pragma once

#include "ui/styles/SkinPalette.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

#include <utility>
#include <vector>

namespace TarelBarcode::UI::Styles {

enum class ThemeVariant { Light, Dark };

// Contrast of two opaque colours as the web accessibility guidelines define it (1 to 21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr double MinimumTextContrast = 4.5;

// One named colour that applying a skin publishes; views and the style sheet refer to it by key.
struct SkinResource {
    QString Key;
    QColor Value;
};

// The skins of the application. Applying one publishes its colours under fixed keys, gives the
// application the matching palette and style sheet, and announces Changed, so open windows restyle
// at once. Everything here belongs to the user-interface thread.
class Skins : public QObject {
    Q_OBJECT
public:
    // The object that carries Changed; connecting to it is safe from any thread.
    static Skins& Notifier();

    static const std::vector<AppSkin>& All();
    static const SkinPalette& Palette(AppSkin skin);  // a skin without a palette gives TarelLight's
    static AppSkin Current();
    static const SkinPalette& CurrentPalette() { return Palette(Current()); }
    static ThemeVariant RequestedVariant();

    // Makes the skin current (TarelLight when it has no palette). Without a running application
    // that is all; otherwise it publishes the resources, palette and style sheet and raises Changed once.
    static void Apply(AppSkin skin);
    // Adds the touch sheet after the application's sheet (tablets), now and with every skin applied later.
    static void UseTouchStyles(bool on);
    static bool TouchStyles();

    // a blended toward b by t (0 gives a, 1 gives b), channels rounded half to even; always opaque.
    static QColor Mix(const QColor& a, const QColor& b, double t);

    // The published entries of a palette, in the order they are written.
    static std::vector<SkinResource> Resources(const SkinPalette& palette);
    // The current value under a key; an invalid colour before the first Apply or for an unknown key.
    static QColor Resource(const QString& key);

    // The Fusion palette of a skin.
    static QPalette ToQPalette(const SkinPalette& palette);

signals:
    void Changed();

private:
    Skins() = default;
};

}  // namespace TarelBarcode::UI::Styles
