#pragma once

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
};

// Where the controls take the current skin's colours from. The theme hands every applied
// skin to Apply; until then the light default stands.
class SurfaceSkin : public QObject {
    Q_OBJECT
public:
    static SurfaceSkin& Instance();
    const SurfacePalette& Palette() const { return palette_; }
    void Apply(const SurfacePalette& palette);

signals:
    void Changed();

private:
    SurfaceSkin() = default;
    SurfacePalette palette_;
};

}  // namespace TarelBarcode::UI::Controls
