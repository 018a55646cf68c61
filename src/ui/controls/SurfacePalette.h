#pragma once

#include "ui/styles/SkinPalette.h"

#include <QColor>
#include <QObject>

namespace TarelBarcode::UI::Controls {

// The skin colours the custom-painted controls read each time they draw.
struct SurfacePalette {
    QColor Canvas{0xC5, 0xCE, 0xDB};
    QColor Paper{0xEE, 0xF1, 0xF5};
    QColor Ruler{0xE6, 0xEB, 0xF2};
    QColor RulerInk{0x56, 0x62, 0x7A};
    QColor Line{0xCD, 0xD5, 0xE1};
    QColor Window{0xFF, 0xFF, 0xFF};
    bool operator==(const SurfacePalette&) const = default;

    // The surface's share of a skin.
    static SurfacePalette Of(const Styles::SkinPalette& skin);
};

// Where the controls take the current skin's colours from. Once FollowTheme has run, every
// skin the theme applies reaches Apply; until then the light default stands.
class SurfaceSkin : public QObject {
    Q_OBJECT
public:
    static SurfaceSkin& Instance();
    const SurfacePalette& Palette() const { return palette_; }
    void Apply(const SurfacePalette& palette);
    // Takes the theme's current skin now and every skin applied later. Once is enough; more
    // calls change nothing.
    static void FollowTheme();

signals:
    void Changed();

private:
    SurfaceSkin() = default;
    SurfacePalette palette_;
};

}  // namespace TarelBarcode::UI::Controls
